// Axis ranges and steps chosen to round numbers, as plotting programs autoscale, and time
// axes divided at calendar steps.
#pragma once

#include "frontend/labels.h"

#include <cstdint>
#include <optional>

namespace kdxfront {

struct AxisRange {
  int64_t minimum, maximum, majorStep, minorStep;
};

// A step of 1, 2 or 5 times a power of ten giving about five to ten divisions over `range`.
double RoundStep(double range);
// The range [lo, hi] widened to whole major steps; steps are whole numbers, at least 1.
// Values are taken within +-2^53, so nothing overflows.
AxisRange Autoscale(int64_t lo, int64_t hi);
// The same data range with the next rounder step (1, 2, 5 times a power of ten) until
// divisions `lengthMm` / count apart leave `labelMm` for each label.
AxisRange Legible(AxisRange range, int64_t lo, int64_t hi, double lengthMm, double labelMm);

// True when the library can hold and draw the range: both ends 16-bit and the span too.
bool FitsRecord(const AxisRange& range);

// The millimetres a horizontal division label of `chars` characters needs.
double LabelWidthMm(size_t chars);

// A time axis over the moments [t0, t1): from 0 to `range.maximum`, divided at the first
// calendar step (seconds to days, weeks, months, quarters, years) whose labels fit `lengthMm`.
struct TimeAxis {
  TimeScale scale;
  AxisRange range;
};
std::optional<TimeAxis> ChooseTimeAxis(int64_t t0, int64_t t1, bool hasTime, double lengthMm);

// The power of ten (a multiple of 3) the data is better counted in: values of magnitude
// `largest` from a million up, or below a thousandth, get one; else 0.
int ScaleExponent(double largest);

}  // namespace kdxfront
