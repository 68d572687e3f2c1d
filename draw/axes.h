// Division markers and values of both axes, and the axis titles.
#pragma once

#include "model/info.h"

namespace kdx {

// Always 1: a marker or value whose pen or font fails has shown its message, and the rest of
// the chart is still worth drawing, so the stage goes on.
int16_t DrawHorizontalAxis(KDXINFO& info);
int16_t DrawVerticalAxis(KDXINFO& info);
// One division value at the anchor: the given text, or the value as "%d" when text is null.
int16_t DrawDivisionValue(KDXINFO& info, const POINT3D& anchor, int16_t value, const char* text, COLORREF color,
                          int16_t horizontal);
int16_t DrawAxisTitles(KDXINFO& info);

// Marker values: down from one step below the origin (from the origin itself when it is the
// maximum), then up from the origin; held wider than 16 bits so every sweep ends.
template <class Visit>
void SweepMarkers(const KDXAXIS& axis, int16_t step, Visit visit) {
  if (step <= 0) return;
  int32_t start = axis.origin == axis.maximum ? axis.origin : axis.origin - step;
  for (int32_t v = start; v >= axis.minimum; v -= step) visit(static_cast<int16_t>(v));
  for (int32_t v = axis.origin; v <= axis.maximum; v += step) visit(static_cast<int16_t>(v));
}

}  // namespace kdx
