// The chart rectangle, the back wall and the two axis planes drawn in halves.
#pragma once

#include "model/info.h"

namespace kdx {

// The halves of the horizontal-axis plane (left, right) and of the vertical one (bottom, top).
enum PlaneSide : int16_t { PLANE_LEFT, PLANE_RIGHT, PLANE_BOTTOM, PLANE_TOP };

// Always 1: without a brush the chart is drawn on what the target shows, as with
// clearBackground 0.
int16_t FillChartBackground(KDXINFO& info);
int16_t DrawBackPlane(KDXINFO& info);
int16_t DrawHorizontalAxisPlane(KDXINFO& info, PlaneSide side);
int16_t DrawVerticalAxisPlane(KDXINFO& info, PlaneSide side);

// Division values from the origin down to the minimum, then from the origin up to the maximum;
// the origin is visited by both. Held wider than 16 bits, so no sweep wraps around.
template <class Visit>
void SweepDivisions(const KDXAXIS& axis, bool down, bool up, Visit visit) {
  if (axis.majorStep <= 0) return;
  if (down)
    for (int32_t v = axis.origin; v >= axis.minimum; v -= axis.majorStep) visit(static_cast<int16_t>(v));
  if (up)
    for (int32_t v = axis.origin; v <= axis.maximum; v += axis.majorStep) visit(static_cast<int16_t>(v));
}

}  // namespace kdx
