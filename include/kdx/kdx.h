// KDX: three-dimensional high-low bar charts behind a Windows 3.1 library interface.
//
// This is the one header a host includes. It needs the platform layer's headers on the include
// path (win16.h and win16_layer.h) and links libkdx and libwin16; `pkg-config --cflags --libs kdx`
// or the CMake target KDX::kdx give both.
//
// HOW A HOST USES IT
//   The host keeps its records in global memory and hands KDX far pointers to them, as a
//   Windows 3.1 program does. A far pointer (FARPTR) is 32 bits, selector:offset; GlobalLock
//   gives one for a block, win16::ResolveFar<T> turns one into a checked host pointer, and
//   FarAdd(p, bytes) steps through an array behind it (the offset wraps within its segment):
//
//     HGLOBAL block = GlobalAlloc(GHND, sizeof(KDXHDR));
//     FARPTR header = GlobalLock(block);
//     INITKDXHDR(header);                                  // the library's defaults
//     KDXHDR* h = win16::ResolveFar<KDXHDR>(header);
//     FARPTR bar3 = FarAdd(h->bars, 3 * sizeof(KDXBAR));   // the fourth bar of the array
//
//   To draw, put a DC and the chart's corner into the header and call SHOWKDX. The DC may be
//   a window's (GetDC(hwnd) on a window from CreateWindow), a memory DC with a bitmap selected,
//   a printer DC (CreateDC) or a metafile DC (CreateMetaFile). The layer's display is virtual:
//   no window opens on the Linux desktop, and win16::GetBitmapPixels, GetScreenPixels,
//   WritePng and WriteScreenPng (win16_gdi_layer.h) take the pixels out.
//   A click taken relative to that corner goes to LOCATEKDX; EDITKDX runs the dialogs.
//
// UNITS
//   mm          whole millimetres of the chart (sizes, margins, depths, positions of texts)
//   value units the host's own units of the axis values, bar values and bar positions
//   chart units 1/8 mm, the units of the drawing (never in a record)
//   points      1/72 inch, font sizes
//   device      pixels of the target DC: originX and originY on it; KDXPOS geometry and
//               LOCATEKDX's point from the chart's top-left corner
//   COLORREF    0x00BBGGRR, red in the low byte; RGB(r, g, b) makes one
//   Flags are 16-bit: 0 off, anything else on. Texts are NUL-terminated in fixed arrays whose
//   size counts the NUL.
//
// EXPORTS, by ordinal (GetProcAddress takes the name or MAKEINTRESOURCE(ordinal)):
//   1 WEP            2 SHOWKDX        3 EDITKDX        4 INITKDXHDR     5 INITKDXLEGEND
//   6 INITKDX        7 LOCATEKDX      8 DLGAXIS        9 DLGTITLE      10 DLGKDX
//  11 DLGLEGEND     12 DLGBRUSH      13 DLGHEADER     14 ENUMFONTPROC
//   A host may link libkdx directly (the module is loaded before main) or open it with
//   LoadLibrary("KDX") and call through win16::CallFarProc with the signatures at the end.
//
// FAULTS
//   A far range that is null, freed or past its segment raises a protection fault naming the
//   module and the address; it ends the program unless a win16::FaultTrap turns it into a
//   win16::ProtectionFault exception.
#pragma once

#include "win16.h"
#include "win16_layer.h"  // far records are read through ResolveFar

#include <cstddef>  // offsetof

#pragma pack(push, 1)

// A title, 76 bytes: KDXHDR.mainTitle and KDXHDR.subTitle.
struct KDXTITLE {
  char text[60];
  int16_t x;  // mm from the chart's left edge; negative = centred across the chart
  int16_t y;  // mm from the chart's top edge; negative = placed in the top margin
  COLORREF textColor;
  int16_t hasBackground;  // flag: opaque text on backColor
  COLORREF backColor;
  HFONT font;  // the host's font, never deleted; 0 = Arial Bold 18 pt (main), Arial Italic 14 pt (sub)
};

// An axis, 92 bytes: KDXHDR.axisH and KDXHDR.axisV. Limits: minimum <= origin <= maximum and
// minimum != maximum, or SHOWKDX refuses the chart.
struct KDXAXIS {
  int16_t showLine;  // flag; 0 hides the axis's plane, markers, values and title
  int16_t origin;   // value units: where the other axis crosses this one
  int16_t maximum;  // value units
  int16_t minimum;  // value units
  COLORREF lineColor;  // plane outlines and grid lines
  int16_t depth;  // mm, -1..100; -1 = as deep as the deepest bar
  int16_t majorStep;  // value units, counted from origin both ways; <= 0 = none
  int16_t minorStep;  // value units; <= 0 = none
  int16_t majorMarkerLength;  // mm
  int16_t minorMarkerLength;  // mm
  COLORREF majorMarkerColor;  // also the division values
  COLORREF minorMarkerColor;
  int16_t printValues;  // flag: a value at each major division
  char title[50];
  int16_t titleX;  // mm from the chart's left edge; negative = centred
  int16_t titleY;  // mm from the chart's top edge; negative = centred
  COLORREF titleColor;
  HFONT titleFont;  // the host's font, never deleted; 0 = fontName at 12 points
};

// The chart header, 446 bytes. INITKDXHDR gives the defaults: 150 x 130 mm, axes 0..100.
struct KDXHDR {
  HDC hdc;  // the target: window, memory, printer or metafile DC
  int16_t reserved;  // not read
  int16_t copyToTarget;  // flag: copy the memory bitmap onto hdc at (originX, originY)
  int16_t keepBitmap;  // flag: draw into a memory bitmap and hand it back; 0 on a metafile
  HBITMAP hBitmap;  // output: the kept bitmap, now the host's; else 0
  int16_t useLogPixels;  // flag: resolution from LOGPIXELSX/Y instead of the device's size
  int16_t originX;  // device units of hdc: the chart's top-left corner
  int16_t originY;  // device units
  int16_t widthMM;  // mm, the whole chart
  int16_t heightMM;  // mm
  int16_t barAxis;  // 0: bars along the horizontal axis; anything else: along the vertical
  int16_t viewAngleH;  // degrees, clamped to -60..60
  int16_t viewAngleV;  // degrees, clamped to -60..60
  int16_t marginLeft;  // mm; marginLeft + marginRight < widthMM
  int16_t marginRight;  // mm
  int16_t marginTop;  // mm; marginTop + marginBottom < heightMM
  int16_t marginBottom;  // mm
  int16_t clearBackground;  // flag: fill the chart rectangle with chartBackColor
  COLORREF chartBackColor;
  COLORREF barBackColor;  // the back wall and the two axis planes
  int16_t labelPointSize;  // points, 6..18 in the editor: labels, division values, legend
  char fontName[32];  // face of the label font; axis titles use it at 12 points
  KDXTITLE mainTitle;
  KDXTITLE subTitle;
  KDXAXIS axisH;
  KDXAXIS axisV;
  FARPROC labelCallback;  // KDXLABELPROC for division values; 0 = none
  int16_t barCount;  // 0..200 (KDX_MAX_BARS)
  FARPTR bars;  // KDXBAR[barCount]
  int16_t legendPlace;  // a KDXLEGENDPLACE
  int16_t legendX;  // mm from the chart's left edge, for KDX_LEGEND_AT
  int16_t legendY;  // mm from the chart's top edge, for KDX_LEGEND_AT
  COLORREF legendBoxColor;
  int16_t legendCount;
  FARPTR legends;  // KDXLEGEND[legendCount]
  FARPTR positions;  // output: KDXPOS[positionCount] of the last SHOWKDX; null without bars
  int16_t positionCount;  // output
};

// One bar, 136 bytes. Values are value units of the value axis (axisV when barAxis is 0).
struct KDXBAR {
  int16_t position;  // value units of the position axis: the left (or bottom) edge
  int16_t low;  // low <= high
  int16_t high;
  int16_t open;  // within low..high; used only when openLength > 0
  int16_t close;  // within low..high; used only when closeLength > 0
  int16_t z;  // mm: depth of the front face
  int16_t openLength;  // mm; <= 0 = no open marker and no open label
  int16_t closeLength;  // mm; <= 0 = no close marker and no close label
  int16_t openWidth;  // mm along the value axis
  int16_t closeWidth;  // mm
  LOGBRUSH frontBrush;  // BS_SOLID or BS_HATCHED
  LOGBRUSH sideBrush;  // every face but the front
  COLORREF outlineColor;
  int16_t solid;  // flag: filled faces turned to the viewer; 0 = outlines of every face
  int16_t shadow;  // flag: only the back and front faces
  int16_t width;  // mm; negative = its magnitude in value units of the position axis
  int16_t depth;  // mm
  char description[30];  // empty = none
  int16_t descPlace;  // 0 high end, 1 low end
  COLORREF descTextColor;  // text and callout outline
  int16_t useDescBox;  // flag: a callout box pointing at the bar
  COLORREF descBackColor;
  int16_t labelFlags;  // KDX_LABEL_LOW | KDX_LABEL_HIGH | KDX_LABEL_OPEN | KDX_LABEL_CLOSE
  char lowLabel[10];  // empty = the value as a number
  char highLabel[10];
  char openLabel[10];
  char closeLabel[10];
  COLORREF labelTextColor;
};

// One legend entry, 42 bytes.
struct KDXLEGEND {
  char text[30];
  COLORREF outlineColor;
  LOGBRUSH fillBrush;
};

// One hit-test entry, 21 bytes, of the block SHOWKDX leaves in KDXHDR.positions: a bar face as
// drawn, nearest last.
struct KDXPOS {
  int16_t id;  // the bar's 0-based index, what LOCATEKDX returns
  uint8_t shape;  // a KDXPOSSHAPE; others are skipped
  int16_t pointCount;  // polygon vertices, 1..4
  int16_t geometry[8];  // device units from the chart's corner: x, y pairs, or left, top, right, bottom
};

#pragma pack(pop)

static_assert(sizeof(KDXTITLE) == 76);
static_assert(offsetof(KDXTITLE, x) == 60 && offsetof(KDXTITLE, y) == 62 && offsetof(KDXTITLE, textColor) == 64 &&
              offsetof(KDXTITLE, hasBackground) == 68 && offsetof(KDXTITLE, backColor) == 70 &&
              offsetof(KDXTITLE, font) == 74);

static_assert(sizeof(KDXAXIS) == 92);
static_assert(offsetof(KDXAXIS, origin) == 2 && offsetof(KDXAXIS, maximum) == 4 && offsetof(KDXAXIS, minimum) == 6 &&
              offsetof(KDXAXIS, lineColor) == 8 && offsetof(KDXAXIS, depth) == 12 &&
              offsetof(KDXAXIS, majorStep) == 14 && offsetof(KDXAXIS, minorStep) == 16 &&
              offsetof(KDXAXIS, majorMarkerLength) == 18 && offsetof(KDXAXIS, minorMarkerLength) == 20 &&
              offsetof(KDXAXIS, majorMarkerColor) == 22 && offsetof(KDXAXIS, minorMarkerColor) == 26 &&
              offsetof(KDXAXIS, printValues) == 30 && offsetof(KDXAXIS, title) == 32 &&
              offsetof(KDXAXIS, titleX) == 82 && offsetof(KDXAXIS, titleY) == 84 &&
              offsetof(KDXAXIS, titleColor) == 86 && offsetof(KDXAXIS, titleFont) == 90);

static_assert(sizeof(KDXHDR) == 446);
static_assert(offsetof(KDXHDR, reserved) == 2 && offsetof(KDXHDR, copyToTarget) == 4 &&
              offsetof(KDXHDR, keepBitmap) == 6 && offsetof(KDXHDR, hBitmap) == 8 &&
              offsetof(KDXHDR, useLogPixels) == 10 && offsetof(KDXHDR, originX) == 12 &&
              offsetof(KDXHDR, originY) == 14 && offsetof(KDXHDR, widthMM) == 16 &&
              offsetof(KDXHDR, heightMM) == 18 && offsetof(KDXHDR, barAxis) == 20 &&
              offsetof(KDXHDR, viewAngleH) == 22 && offsetof(KDXHDR, viewAngleV) == 24 &&
              offsetof(KDXHDR, marginLeft) == 26 && offsetof(KDXHDR, marginRight) == 28 &&
              offsetof(KDXHDR, marginTop) == 30 && offsetof(KDXHDR, marginBottom) == 32 &&
              offsetof(KDXHDR, clearBackground) == 34 && offsetof(KDXHDR, chartBackColor) == 36 &&
              offsetof(KDXHDR, barBackColor) == 40 && offsetof(KDXHDR, labelPointSize) == 44 &&
              offsetof(KDXHDR, fontName) == 46 && offsetof(KDXHDR, mainTitle) == 78 &&
              offsetof(KDXHDR, subTitle) == 154 && offsetof(KDXHDR, axisH) == 230 && offsetof(KDXHDR, axisV) == 322 &&
              offsetof(KDXHDR, labelCallback) == 414 && offsetof(KDXHDR, barCount) == 418 &&
              offsetof(KDXHDR, bars) == 420 && offsetof(KDXHDR, legendPlace) == 424 &&
              offsetof(KDXHDR, legendX) == 426 && offsetof(KDXHDR, legendY) == 428 &&
              offsetof(KDXHDR, legendBoxColor) == 430 && offsetof(KDXHDR, legendCount) == 434 &&
              offsetof(KDXHDR, legends) == 436 && offsetof(KDXHDR, positions) == 440 &&
              offsetof(KDXHDR, positionCount) == 444);

static_assert(sizeof(KDXBAR) == 136);
static_assert(offsetof(KDXBAR, low) == 2 && offsetof(KDXBAR, high) == 4 && offsetof(KDXBAR, open) == 6 &&
              offsetof(KDXBAR, close) == 8 && offsetof(KDXBAR, z) == 10 && offsetof(KDXBAR, openLength) == 12 &&
              offsetof(KDXBAR, closeLength) == 14 && offsetof(KDXBAR, openWidth) == 16 &&
              offsetof(KDXBAR, closeWidth) == 18 && offsetof(KDXBAR, frontBrush) == 20 &&
              offsetof(KDXBAR, sideBrush) == 28 && offsetof(KDXBAR, outlineColor) == 36 &&
              offsetof(KDXBAR, solid) == 40 && offsetof(KDXBAR, shadow) == 42 && offsetof(KDXBAR, width) == 44 &&
              offsetof(KDXBAR, depth) == 46 && offsetof(KDXBAR, description) == 48 &&
              offsetof(KDXBAR, descPlace) == 78 && offsetof(KDXBAR, descTextColor) == 80 &&
              offsetof(KDXBAR, useDescBox) == 84 && offsetof(KDXBAR, descBackColor) == 86 &&
              offsetof(KDXBAR, labelFlags) == 90 && offsetof(KDXBAR, lowLabel) == 92 &&
              offsetof(KDXBAR, highLabel) == 102 && offsetof(KDXBAR, openLabel) == 112 &&
              offsetof(KDXBAR, closeLabel) == 122 && offsetof(KDXBAR, labelTextColor) == 132);

static_assert(sizeof(KDXLEGEND) == 42);
static_assert(offsetof(KDXLEGEND, outlineColor) == 30 && offsetof(KDXLEGEND, fillBrush) == 34);

static_assert(sizeof(KDXPOS) == 21 && offsetof(KDXPOS, pointCount) == 3 && offsetof(KDXPOS, geometry) == 5);

enum KDXLIMIT : int16_t { KDX_MAX_BARS = 200 };

enum KDXLEGENDPLACE : int16_t {
  KDX_LEGEND_HIDDEN = 0,
  KDX_LEGEND_TOP = 1,  // places 1..4 sit in a margin and widen it by the label height
  KDX_LEGEND_LEFT = 2,
  KDX_LEGEND_RIGHT = 3,
  KDX_LEGEND_BOTTOM = 4,
  KDX_LEGEND_TOP_LEFT = 5,
  KDX_LEGEND_TOP_RIGHT = 6,
  KDX_LEGEND_BOTTOM_LEFT = 7,
  KDX_LEGEND_BOTTOM_RIGHT = 8,
  KDX_LEGEND_AT = 9,  // at (legendX, legendY)
};

enum KDXLABELFLAG : int16_t { KDX_LABEL_LOW = 1, KDX_LABEL_HIGH = 2, KDX_LABEL_OPEN = 4, KDX_LABEL_CLOSE = 8 };

enum KDXPOSSHAPE : uint8_t { KDXPOS_POLYGON = 0, KDXPOS_ELLIPSE = 1, KDXPOS_RECTANGLE = 3 };

// What SHOWKDX returns. Every failure has shown its message box before the call returns.
enum KDXSHOWSTATUS : int16_t {
  KDX_SHOW_DRAWN = 0,
  KDX_SHOW_BACKGROUND = 2,  // the background could not be filled
  KDX_SHOW_AXES = 3,  // axis limits, margins, back plane or axis titles
  KDX_SHOW_LEGEND = 4,
  KDX_SHOW_TITLES = 5,
  KDX_SHOW_MEMORY = 8,  // memory, device preparation, bar count, bar values or extent, bars
};

// What EDITKDX returns.
enum KDXEDITSTATUS : int16_t {
  KDX_EDIT_NO_DIALOG = -1,  // the main dialog could not be opened; records untouched
  KDX_EDIT_CANCELLED = 0,  // every record restored
  KDX_EDIT_KEPT = 1,  // OK: the host repaints
  KDX_EDIT_NO_MEMORY = 8,  // a save block could not be had; records untouched
};

// What LOCATEKDX returns when no bar lies under the point.
enum KDXLOCATE : int16_t { KDX_NO_BAR = -1 };

enum KDXORDINAL : WORD {
  KDX_ORD_WEP = 1,
  KDX_ORD_SHOWKDX = 2,
  KDX_ORD_EDITKDX = 3,
  KDX_ORD_INITKDXHDR = 4,
  KDX_ORD_INITKDXLEGEND = 5,
  KDX_ORD_INITKDX = 6,
  KDX_ORD_LOCATEKDX = 7,
  KDX_ORD_DLGAXIS = 8,
  KDX_ORD_DLGTITLE = 9,
  KDX_ORD_DLGKDX = 10,
  KDX_ORD_DLGLEGEND = 11,
  KDX_ORD_DLGBRUSH = 12,
  KDX_ORD_DLGHEADER = 13,
  KDX_ORD_ENUMFONTPROC = 14,
};

// The fourteen exports are the library's only symbols; the rest of it is hidden inside.
#pragma GCC visibility push(default)

// Draws the chart into header->hdc: a KDXSHOWSTATUS. Writes only keepBitmap, hBitmap,
// positions and positionCount; frees the position block of the previous call.
int16_t SHOWKDX(FARPTR header);
// The bar under (x, y), device units relative to the chart's corner, in the last drawing:
// its 0-based index, or KDX_NO_BAR. Needs no DC.
int16_t LOCATEKDX(FARPTR header, int16_t x, int16_t y);
// The editor's modal dialogs on every record: a KDXEDITSTATUS. Needs an input driver (a script
// or the viewer); without one the dialog cannot open.
int16_t EDITKDX(FARPTR header);

// The defaults of a header (titles and axes included), a bar, a legend entry; each returns 1.
// INITKDXHDR sets positions to null without freeing a block it held.
int16_t INITKDXHDR(FARPTR header);
int16_t INITKDX(FARPTR bar);
int16_t INITKDXLEGEND(FARPTR legend);

// Called by the layer, not by hosts: unloading, the editor's dialog procedures (they react to
// WM_INITDIALOG and WM_COMMAND only) and the font enumeration of the label font.
int16_t WEP(int16_t reason);
int16_t DLGHEADER(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGAXIS(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGTITLE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGLEGEND(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGBRUSH(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGKDX(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t ENUMFONTPROC(FARPTR logFont, FARPTR textMetric, int16_t fontType, LPARAM data);

#pragma GCC visibility pop

// The signatures to call exports through GetProcAddress with win16::CallFarProc.
using KDXRECORDPROC = int16_t (*)(FARPTR record);  // SHOWKDX, EDITKDX and the initialisers
using LOCATEKDXPROC = int16_t (*)(FARPTR header, int16_t x, int16_t y);
// The host's division-label function: axis 0 horizontal or 1 vertical, the division's value,
// a 20-byte buffer; nonzero when it wrote a label there, 0 to print the number.
using KDXLABELPROC = int16_t (*)(int16_t axis, int16_t value, FARPTR text);
