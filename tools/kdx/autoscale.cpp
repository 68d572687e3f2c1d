/*
 * Rounds a data range out to an axis: RoundStep picks a step from the range's power of ten, and
 * Autoscale moves both ends outward to multiples of it.
 */
#include "tools/kdx/autoscale.h"

#include <cmath>

namespace kdxtool {

double RoundStep(double range) {
  if (!(range > 0)) return 1;
  double power = std::pow(10.0, std::floor(std::log10(range)));
  double perDecade = 20 / (range / power);  // about twenty positions over the range
  double tics;
  if (perDecade > 40) tics = 0.05;
  else if (perDecade > 20) tics = 0.1;
  else if (perDecade > 10) tics = 0.2;
  else if (perDecade > 4) tics = 0.5;
  else if (perDecade > 2) tics = 1;
  else if (perDecade > 0.5) tics = 2;
  else tics = std::ceil(range / power);
  return tics * power;
}

AxisRange Autoscale(int64_t lo, int64_t hi) {
  if (hi < lo) std::swap(lo, hi);
  // For 13 to 287 the range 274 gives 0.5 * 100 = 50, so the axis runs from 0 to 300 with minor
  // steps of 25.
  int64_t step = static_cast<int64_t>(std::llround(RoundStep(static_cast<double>(hi - lo))));
  if (step < 1) step = 1;
  auto floorTo = [&](int64_t v) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; };
  auto ceilTo = [&](int64_t v) { return -floorTo(-v); };
  AxisRange r{floorTo(lo), ceilTo(hi), step, 0};
  if (r.maximum == r.minimum) r.maximum += step;
  if (step % 2 == 0) r.minorStep = step / 2;
  else if (step % 5 == 0) r.minorStep = step / 5;
  return r;
}

}  // namespace kdxtool
