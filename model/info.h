// The information block of one SHOWKDX or EDITKDX call, and the internal records it holds.
#pragma once

#include "kdx/kdx.h"
#include "model/units.h"
#include "win16.h"
#include "win16_layer.h"

#include <cstddef>  // offsetof

namespace kdx {

#pragma pack(push, 1)

// A point of the chart space: chart units (1/8 mm) from the axes' origin, x right, y up, z deeper.
struct POINT3D {
  int16_t x;
  int16_t y;
  int16_t z;
};

// One bar laid out in chart units relative to the axes' origin. The marker fields hold values
// only when the bar's openLength or closeLength is above 0.
struct KDXBARLAYOUT {
  int16_t x;  // left, bottom, front corner of the body
  int16_t y;
  int16_t z;
  int16_t width;
  int16_t height;
  int16_t depth;
  int16_t openX;  // left-bottom corner of the open marker; its front lies at the body's z
  int16_t openY;
  int16_t openWidth;
  int16_t openHeight;
  int16_t closeX;
  int16_t closeY;
  int16_t closeWidth;
  int16_t closeHeight;
  HBRUSH frontBrush;  // 0 when it could not be made: the face is drawn without fill
  HBRUSH sideBrush;
};

// One box of the box table: a marker or a body part of one bar.
struct KDXBOX {
  int16_t x;  // corner with the smallest coordinates, chart units from the axes' origin
  int16_t y;
  int16_t z;
  int16_t width;  // extents, chart units, never negative
  int16_t height;
  int16_t depth;
  int16_t depthClass;  // 1 nearest quadrant .. 4 farthest
  int16_t bar;  // 0-based index into KDXHDR.bars
  int16_t kind;  // a BoxKind
};

// A box's value label type equals its kind; a whole body carries two labels.
enum BoxKind : int16_t {
  BOX_OPEN_MARKER = 0,
  BOX_CLOSE_MARKER = 1,
  BOX_LOWER_PART = 2,
  BOX_UPPER_PART = 3,
  BOX_WHOLE_BODY = 4,
};

// 200 bars, the most a chart may have, times four boxes each: the table cannot overflow.
constexpr int16_t kMaxBars = KDX_MAX_BARS;
constexpr int16_t kMaxBoxes = 800;

// Allocated with AllocGlobal and not cleared: every member is written before it is read.
struct KDXINFO {
  FARPTR header;  // the caller's KDXHDR
  FARPTR layouts;  // KDXBARLAYOUT[barCount]; null with no bars
  int16_t isDisplay;  // TECHNOLOGY is raster display
  int16_t isMetafile;  // TECHNOLOGY is metafile
  HDC drawDC;  // the memory DC, or KDXHDR.hdc itself
  int16_t savedDC;
  HBITMAP oldBitmap;
  int16_t chartWidth;  // chart units
  int16_t chartHeight;
  int16_t freeLeft;  // chart units; only ever lowered once set
  int16_t freeRight;
  int16_t freeTop;
  int16_t freeBottom;
  int16_t resX;  // device pixels per 25 mm
  int16_t resY;
  int16_t logPixelsX;
  int16_t logPixelsY;
  int16_t deepestBar;  // chart units
  int16_t axisOriginX;  // chart units from the chart's left edge
  int16_t axisOriginY;  // chart units from the chart's top edge
  int16_t spanH;  // value units
  int16_t plotWidth;  // chart units
  int16_t spanV;
  int16_t plotHeight;
  int16_t angleH;  // degrees, -60..60
  int16_t angleV;
  int16_t labelTrueType;
  int16_t labelHeight;  // chart units, plus 1
  int16_t labelAscent;  // device pixels of the target
  int16_t charWidths[256];  // device pixels of the target
  FARPTR editAxis;  // KDXAXIS inside the header that the axis dialog edits
  FARPTR editTitle;  // KDXTITLE inside the header that the title dialog edits
  char brushCaption[264];
  LOGBRUSH brushBefore;
  LOGBRUSH brushEdit;
  KDXBOX boxes[kMaxBoxes];
  int16_t drawOrder[kMaxBoxes];  // indices into boxes
  int16_t boxCount;
  int16_t currentPositionId;  // -1: record nothing
  int16_t positionCapacity;  // KDXPOS entries in the position block
};

#pragma pack(pop)

static_assert(sizeof(POINT3D) == 6 && offsetof(POINT3D, z) == 4);
static_assert(sizeof(KDXBARLAYOUT) == 32);
static_assert(offsetof(KDXBARLAYOUT, openX) == 12 && offsetof(KDXBARLAYOUT, closeX) == 20 &&
              offsetof(KDXBARLAYOUT, frontBrush) == 28 && offsetof(KDXBARLAYOUT, sideBrush) == 30);
static_assert(sizeof(KDXBOX) == 18 && offsetof(KDXBOX, depthClass) == 12 && offsetof(KDXBOX, kind) == 16);

static_assert(offsetof(KDXINFO, layouts) == 4 && offsetof(KDXINFO, isDisplay) == 8 &&
              offsetof(KDXINFO, chartWidth) == 18 && offsetof(KDXINFO, freeLeft) == 22 &&
              offsetof(KDXINFO, resX) == 30 && offsetof(KDXINFO, deepestBar) == 38 &&
              offsetof(KDXINFO, axisOriginX) == 40 && offsetof(KDXINFO, spanH) == 44 &&
              offsetof(KDXINFO, angleH) == 52 && offsetof(KDXINFO, labelHeight) == 58 &&
              offsetof(KDXINFO, charWidths) == 62);
static_assert(offsetof(KDXINFO, editAxis) == 574 && offsetof(KDXINFO, editTitle) == 578 &&
              offsetof(KDXINFO, brushCaption) == 582 && offsetof(KDXINFO, brushBefore) == 846 &&
              offsetof(KDXINFO, brushEdit) == 854);
static_assert(offsetof(KDXINFO, boxes) == 862 && offsetof(KDXINFO, drawOrder) == 15262 &&
              offsetof(KDXINFO, boxCount) == 16862 && offsetof(KDXINFO, currentPositionId) == 16864 &&
              offsetof(KDXINFO, positionCapacity) == 16866);
// One selector addresses at most 64 KB, so the block must fit one segment.
static_assert(sizeof(KDXINFO) == 16868 && sizeof(KDXINFO) < 0x10000);

// The records a call works on, resolved through their far pointers (a bad range faults). They
// are read at every face and label, so each is resolved again only when its pointer or size or
// any segment has changed since.
inline KDXHDR& ChartHeader(const KDXINFO& info) {
  static win16::CachedRange header;
  return *static_cast<KDXHDR*>(header.Resolve(info.header, sizeof(KDXHDR)));
}
// The bars from a header already resolved.
inline KDXBAR* ChartBars(const KDXHDR& h) {
  static win16::CachedRange bars;
  return static_cast<KDXBAR*>(bars.Resolve(h.bars, static_cast<DWORD>(sizeof(KDXBAR)) * static_cast<DWORD>(h.barCount)));
}
// Only for a chart with bars: barCount records from KDXHDR.bars.
inline KDXBAR* ChartBars(const KDXINFO& info, int16_t barCount) {
  return win16::ResolveFar<KDXBAR>(ChartHeader(info).bars, static_cast<DWORD>(barCount));
}
inline KDXBARLAYOUT* BarLayouts(const KDXINFO& info, int16_t barCount) {
  static win16::CachedRange layouts;
  return static_cast<KDXBARLAYOUT*>(
      layouts.Resolve(info.layouts, static_cast<DWORD>(sizeof(KDXBARLAYOUT)) * static_cast<DWORD>(barCount)));
}

}  // namespace kdx
