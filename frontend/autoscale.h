// Axis ranges and steps chosen to round numbers, as plotting programs autoscale.
#pragma once

#include <cstdint>

namespace kdxfront {

struct AxisRange {
  int64_t minimum, maximum, majorStep, minorStep;
};

// A step of 1, 2 or 5 times a power of ten giving about five to ten divisions over `range`.
double RoundStep(double range);
// The range [lo, hi] widened to whole major steps; steps are whole numbers, at least 1.
AxisRange Autoscale(int64_t lo, int64_t hi);
// The same data range with the next rounder step (1, 2, 5 times a power of ten) until
// divisions `lengthMm` / count apart leave `labelMm` for each label.
AxisRange Legible(AxisRange range, int64_t lo, int64_t hi, double lengthMm, double labelMm);

}  // namespace kdxfront
