// Axis values as chart units: below both the checks and the layout, which use them.
#pragma once

#include "model/info.h"

namespace kdx {

// v - reference, times plot over span; the difference is widened so it cannot wrap.
int32_t Scale(int16_t v, int16_t reference, int16_t plot, int16_t span);
// The x of a value of the horizontal axis and the y of one of the vertical axis, chart units
// from the axes' origin, in 32 bits and in the 16 bits the layout keeps.
int32_t ScaleH32(const KDXINFO& info, int16_t value);
int32_t ScaleV32(const KDXINFO& info, int16_t value);
int16_t ScaleH(const KDXINFO& info, int16_t value);
int16_t ScaleV(const KDXINFO& info, int16_t value);

// A bar body's corner and extents before they are narrowed to 16 bits.
struct BodyExtent {
  int32_t x, y, width, height;
};
BodyExtent BodyOf(const KDXINFO& info, const KDXBAR& bar, int16_t barAxis);

}  // namespace kdx
