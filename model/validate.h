// The checks that refuse a chart before it is laid out; each shows its message and returns 0.
#pragma once

#include "model/info.h"

namespace kdx {

// At most 200 bars; a negative count is refused too.
int16_t CheckBarCount(const KDXHDR& header);
// The horizontal axis, then the vertical one.
int16_t CheckAxes(const KDXINFO& info);
int16_t CheckHorizontalMargins(const KDXINFO& info);
int16_t CheckVerticalMargins(const KDXINFO& info);
// Low, high, open and close of each bar, before any layout.
int16_t CheckBarValues(const KDXINFO& info);
// Each laid-out body against the axes' ranges; needs the scales.
int16_t CheckBarExtent(const KDXINFO& info);

}  // namespace kdx
