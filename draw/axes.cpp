// Axes: markers hang outward from the axis lines, values at their ends, the host's label
// function called for each printed value, titles centred in the strips left empty.
#include "draw/axes.h"

#include "draw/face.h"
#include "draw/text.h"
#include "library/services.h"
#include "model/layout.h"
#include "model/projection.h"

#include <cstdio>
#include <cstring>

namespace kdx {

namespace {

// Walks each axis with SweepMarkers, drawing markers from the axis line at 0 towards negative
// coordinates and, on the major pass, a value beyond them. A value's text comes from the host's
// function when that supplies one, otherwise from the number, and both routes end in
// DrawDivisionValue. Projecting points also updates the free margins kept in info, and
// DrawAxisTitles fits the titles into those margins, so the axes have to be drawn before their
// titles.
constexpr int16_t kLabelBuffer = 20;  // what the host's label function may fill, NUL included

void Marker(KDXINFO& info, POINT3D a, POINT3D b, COLORREF color) {
  const POINT3D ends[2] = {a, b};
  DrawEdge(info, ends, color);
}

// The host's label for a value into `text` (at most 19 characters), or false for the number.
bool HostLabel(const KDXHDR& h, FARPTR buffer, int16_t axis, int16_t value, char* text) {
  // Without a callback, without a buffer or when the callback returns 0, the caller falls back to
  // the number. A nonzero return with an empty string counts as a label, so nothing is printed for
  // that value.
  if (!h.labelCallback || !buffer) return false;
  if (!win16::CallFarProc<int16_t>(h.labelCallback, axis, value, buffer)) return false;
  const char* written = win16::ResolveFar<const char>(buffer, kLabelBuffer);
  size_t n = strnlen(written, kLabelBuffer - 1);  // a label without its NUL is cut at 19
  std::memcpy(text, written, n);
  text[n] = 0;
  return true;
}

void DivisionValue(KDXINFO& info, FARPTR buffer, int16_t axis, int16_t v, const POINT3D& anchor, COLORREF color,
                   int16_t horizontal) {
  const KDXHDR& h = ChartHeader(info);
  char text[kLabelBuffer];
  // The result is dropped, so a label that fails does not stop the sweep.
  if (HostLabel(h, buffer, axis, v, text)) DrawDivisionValue(info, anchor, v, text, color, horizontal);
  else DrawDivisionValue(info, anchor, v, nullptr, color, horizontal);
}


}  // namespace

int16_t DrawDivisionValue(KDXINFO& info, const POINT3D& anchor, int16_t value, const char* text, COLORREF color,
                          int16_t horizontal) {
  // The projected point is relative to the axis origin with y upwards, while chart positions count
  // y downwards; hence p.y is subtracted below. An origin of 500 and a p.y of -70 give 570.
  POINT p;
  ProjectPoint(info, anchor, p);
  char buffer[kLabelBuffer];
  if (text) {
    // strncpy adds no NUL when the text fills its limit, so the last byte is set by hand.
    std::strncpy(buffer, text, kLabelBuffer - 1);
    buffer[kLabelBuffer - 1] = 0;
  } else {
    std::snprintf(buffer, sizeof buffer, "%d", value);
  }
  KDXTEXT r = LabelTextRequest(info, buffer, kLabelBuffer, static_cast<int16_t>(info.axisOriginX + p.x),
                               static_cast<int16_t>(info.axisOriginY - p.y), color, horizontal);
  return OutputText(info, r);
}

int16_t DrawHorizontalAxis(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  const KDXAXIS& a = h.axisH;
  if (!a.showLine) return 1;
  int16_t major = ChartUnits(a.majorMarkerLength);
  if (a.majorStep > 0) {
    // One buffer serves the whole sweep. If the allocation gives 0, HostLabel declines each value
    // and plain numbers are printed.
    FARPTR buffer = h.labelCallback ? AllocGlobal(kLabelBuffer) : 0;
    SweepMarkers(a, a.majorStep, [&](int16_t v) {
      int16_t x = ScaleH(info, v);
      POINT3D end{x, static_cast<int16_t>(-major), 0};
      Marker(info, {x, 0, 0}, end, a.majorMarkerColor);
      if (a.printValues) DivisionValue(info, buffer, 0, v, end, a.majorMarkerColor, 1);
    });
    FreeGlobal(buffer);
    // Room for one line of values under the markers in the free bottom margin.
    POINT ignored;
    // Called for its effect on the margins; the point itself is not needed. With markers of 40 and
    // a label height of 30 it reaches down to -70, and it does so even when printValues is off.
    ProjectPoint(info, POINT3D{0, static_cast<int16_t>(-major - info.labelHeight), 0}, ignored);
  }
  int16_t minor = ChartUnits(a.minorMarkerLength);
  // Minor markers come second, so where both kinds share a value the minor one is drawn over the
  // major one.
  SweepMarkers(a, a.minorStep, [&](int16_t v) {
    int16_t x = ScaleH(info, v);
    Marker(info, {x, 0, 0}, {x, static_cast<int16_t>(-minor), 0}, a.minorMarkerColor);
  });
  return 1;
}

int16_t DrawVerticalAxis(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  const KDXAXIS& a = h.axisV;
  if (!a.showLine) return 1;
  int16_t major = ChartUnits(a.majorMarkerLength);
  if (a.majorStep > 0) {
    FARPTR buffer = h.labelCallback ? AllocGlobal(kLabelBuffer) : 0;
    SweepMarkers(a, a.majorStep, [&](int16_t v) {
      int16_t y = ScaleV(info, v);
      Marker(info, {0, y, 0}, {static_cast<int16_t>(-major), y, 0}, a.majorMarkerColor);
      // Text on this axis runs vertically and takes one label height of width, so the anchor lies
      // that much further left than the marker's end: -70 for a marker of 40 and a height of 30.
      POINT3D anchor{static_cast<int16_t>(-major - info.labelHeight), y, 0};
      if (a.printValues) DivisionValue(info, buffer, 1, v, anchor, a.majorMarkerColor, 0);
    });
    FreeGlobal(buffer);
  }
  int16_t minor = ChartUnits(a.minorMarkerLength);
  SweepMarkers(a, a.minorStep, [&](int16_t v) {
    int16_t y = ScaleV(info, v);
    Marker(info, {0, y, 0}, {static_cast<int16_t>(-minor), y, 0}, a.minorMarkerColor);
  });
  return 1;
}

namespace {

int16_t AxisTitle(KDXINFO& info, const KDXAXIS& a, int16_t horizontal, int16_t left, int16_t top, int16_t right,
                  int16_t bottom) {
  // An axis without a line has no title either; returning 1 lets the other axis still get its
  // title.
  if (!a.showLine) return 1;
  const KDXHDR& h = ChartHeader(info);
  KDXTEXT r = LabelTextRequest(info, a.title, sizeof a.title, ChartUnits(a.titleX),
                               ChartUnits(a.titleY), a.titleColor, horizontal);
  r.font = a.titleFont;
  r.pointSize = 12;
  // Copies as many bytes as faceName holds, so fontName must be at least that large; a name
  // filling the field loses its last character to the NUL.
  std::memcpy(r.faceName, h.fontName, sizeof r.faceName);
  r.faceName[sizeof r.faceName - 1] = 0;
  r.boxLeft = left;
  r.boxTop = top;
  r.boxRight = right;
  r.boxBottom = bottom;
  return OutputText(info, r);
}

}  // namespace

int16_t DrawAxisTitles(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  int16_t L = info.labelHeight;
  // A legend at the bottom keeps one label height for itself. With a chart height of 1000, a free
  // bottom of 120 and labels of 30, the title's strip runs from 880 to 970.
  int16_t bottom = static_cast<int16_t>(info.chartHeight - (h.legendPlace == KDX_LEGEND_BOTTOM ? L : 0));
  // Unlike the axis functions this one can return 0, and a failed horizontal title means the
  // vertical one is not tried.
  if (!AxisTitle(info, h.axisH, 1, info.freeLeft, static_cast<int16_t>(info.chartHeight - info.freeBottom),
                 static_cast<int16_t>(info.chartWidth - info.freeRight), bottom))
    return 0;
  return AxisTitle(info, h.axisV, 0, static_cast<int16_t>(h.legendPlace == KDX_LEGEND_LEFT ? L : 0), info.freeTop, info.freeLeft,
                   static_cast<int16_t>(info.chartHeight - info.freeBottom));
}

}  // namespace kdx
