// The records a host hands KDX, with their exact 16-bit byte layouts, and KDX's exports.
#pragma once

#include "win16.h"
#include "win16_layer.h"  // far records are read through ResolveFar

#include <cstddef>  // offsetof

#pragma pack(push, 1)

struct KDXTITLE {
  char text[60];
  int16_t x;  // mm from the chart's left edge; negative = centred
  int16_t y;  // mm from the chart's top edge; negative = automatic
  COLORREF textColor;
  int16_t hasBackground;
  COLORREF backColor;
  HFONT font;  // the host's font, never deleted; 0 = KDX makes one
};

struct KDXAXIS {
  int16_t showLine;
  int16_t origin;   // value units
  int16_t maximum;  // value units
  int16_t minimum;  // value units
  COLORREF lineColor;
  int16_t depth;  // mm; -1 = as deep as the deepest bar
  int16_t majorStep;  // value units
  int16_t minorStep;  // value units
  int16_t majorMarkerLength;  // mm
  int16_t minorMarkerLength;  // mm
  COLORREF majorMarkerColor;
  COLORREF minorMarkerColor;
  int16_t printValues;
  char title[50];
  int16_t titleX;  // mm; negative = centred
  int16_t titleY;  // mm; negative = centred
  COLORREF titleColor;
  HFONT titleFont;  // the host's font, never deleted; 0 = KDX makes one
};

struct KDXHDR {
  HDC hdc;
  int16_t reserved;
  int16_t copyToTarget;
  int16_t keepBitmap;
  HBITMAP hBitmap;  // output
  int16_t useLogPixels;
  int16_t originX;  // device units
  int16_t originY;  // device units
  int16_t widthMM;
  int16_t heightMM;
  int16_t barAxis;  // 0: bars along the horizontal axis; anything else: along the vertical
  int16_t viewAngleH;  // degrees
  int16_t viewAngleV;  // degrees
  int16_t marginLeft;  // mm
  int16_t marginRight;
  int16_t marginTop;
  int16_t marginBottom;
  int16_t clearBackground;
  COLORREF chartBackColor;
  COLORREF barBackColor;
  int16_t labelPointSize;
  char fontName[32];
  KDXTITLE mainTitle;
  KDXTITLE subTitle;
  KDXAXIS axisH;
  KDXAXIS axisV;
  FARPROC labelCallback;  // int16_t (int16_t axis, int16_t value, FARPTR text20); null = none
  int16_t barCount;
  FARPTR bars;  // KDXBAR[barCount]
  int16_t legendPlace;
  int16_t legendX;  // mm
  int16_t legendY;  // mm
  COLORREF legendBoxColor;
  int16_t legendCount;
  FARPTR legends;  // KDXLEGEND[legendCount]
  FARPTR positions;  // output: KDXPOS[positionCount]
  int16_t positionCount;  // output
};

struct KDXBAR {
  int16_t position;  // value units of the position axis
  int16_t low;
  int16_t high;
  int16_t open;
  int16_t close;
  int16_t z;  // mm
  int16_t openLength;  // mm
  int16_t closeLength;  // mm
  int16_t openWidth;  // mm
  int16_t closeWidth;  // mm
  LOGBRUSH frontBrush;
  LOGBRUSH sideBrush;
  COLORREF outlineColor;
  int16_t solid;
  int16_t shadow;
  int16_t width;  // mm; negative = value units of the position axis
  int16_t depth;  // mm
  char description[30];
  int16_t descPlace;  // 0 high end, 1 low end
  COLORREF descTextColor;
  int16_t useDescBox;
  COLORREF descBackColor;
  int16_t labelFlags;  // 1 low, 2 high, 4 open, 8 close
  char lowLabel[10];
  char highLabel[10];
  char openLabel[10];
  char closeLabel[10];
  COLORREF labelTextColor;
};

struct KDXLEGEND {
  char text[30];
  COLORREF outlineColor;
  LOGBRUSH fillBrush;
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

// Exports, by ordinal: WEP 1, SHOWKDX 2, EDITKDX 3, INITKDXHDR 4, INITKDXLEGEND 5, INITKDX 6,
// LOCATEKDX 7, DLGAXIS 8, DLGTITLE 9, DLGKDX 10, DLGLEGEND 11, DLGBRUSH 12, DLGHEADER 13,
// ENUMFONTPROC 14. Each takes far pointers to the host's records and returns a 16-bit result.
int16_t INITKDXHDR(FARPTR header);
int16_t INITKDX(FARPTR bar);
int16_t INITKDXLEGEND(FARPTR legend);
int16_t WEP(int16_t reason);
int16_t ENUMFONTPROC(FARPTR logFont, FARPTR textMetric, int16_t fontType, LPARAM data);

// The signatures to call exports through GetProcAddress with win16::CallFarProc.
using KDXRECORDPROC = int16_t (*)(FARPTR record);  // SHOWKDX, EDITKDX and the initialisers
using LOCATEKDXPROC = int16_t (*)(FARPTR header, int16_t x, int16_t y);
using KDXLABELPROC = int16_t (*)(int16_t axis, int16_t value, FARPTR text);  // text: 20 bytes
