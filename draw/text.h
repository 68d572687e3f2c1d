// The one text output operation of a chart, and the label font's text extent.
#pragma once

#include "model/info.h"

namespace kdx {

// A text request. Positions are chart units from the chart's top-left corner, y downward.
struct KDXTEXT {
  HFONT font;  // the caller's font, used unchanged and never deleted; 0 = made from faceName
  char faceName[32];
  int16_t pointSize;
  const char* text;  // read up to its NUL and never past textSize bytes
  int16_t textSize;
  int16_t x;  // left end; negative = centred in the box
  int16_t y;  // top (rotated text: its lower end); negative = centred in the box
  int16_t boxLeft;  // centring box, all four edges inclusive
  int16_t boxTop;
  int16_t boxRight;
  int16_t boxBottom;
  COLORREF textColor;
  COLORREF backColor;  // read only when opaque
  int16_t opaque;
  int16_t* bottomOut;  // receives the bottom of the text in chart units; null = not wanted
  int16_t horizontal;
};

// A request for the label face and size of the header, centred in a box of one point when a
// coordinate is negative.
KDXTEXT LabelTextRequest(const KDXINFO& info, const char* text, int16_t textSize, int16_t x, int16_t y,
                         COLORREF color, int16_t horizontal);

int16_t OutputText(KDXINFO& info, const KDXTEXT& request);

// Where a request's text goes once its font is measured: the TextOut calls in device units and
// the bottom of the text in chart units. A text needs no allocation: a field holds at most 60.
struct KDXTEXTPLAN {
  struct Call {
    int16_t x, y;  // device point: the top-left of the first cell (rotated: its lower-left)
    int16_t first, count;  // bytes of the text
  };
  int16_t rotated;  // 1 rotated by 90 degrees, 0 horizontal or stacked
  int16_t stacked;
  int16_t extentX;  // device units along the page's axes
  int16_t extentY;
  int16_t bottom;  // chart units
  int16_t callCount;
  Call calls[64];
};
// A caller's own font is never rotated.
void PlanText(const KDXINFO& info, const KDXTEXT& request, const TEXTMETRIC& tm, const int16_t* widths,
              KDXTEXTPLAN& plan);
// Length along the writing direction in chart units, from the label font's measured widths.
int16_t LabelTextExtent(const KDXINFO& info, const char* text, int16_t textSize, int16_t horizontal);

// Bytes of a text before its NUL, never more than the field holds.
int16_t TextLength(const char* text, int16_t textSize);

}  // namespace kdx
