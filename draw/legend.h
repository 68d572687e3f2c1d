// The legend: a row, a column of upright texts or a column of horizontal texts.
#pragma once

#include "model/info.h"

namespace kdx {

int16_t DrawLegend(KDXINFO& info);

// Size of the legend in chart units for its placement, from the label font's extents.
struct LegendSize {
  int16_t width;
  int16_t height;
};
LegendSize MeasureLegend(const KDXINFO& info);

}  // namespace kdx
