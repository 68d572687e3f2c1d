#include "frontend/autoscale.h"

#include <cmath>

namespace kdxfront {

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

namespace {

AxisRange WithStep(int64_t lo, int64_t hi, int64_t step) {
  auto floorTo = [&](int64_t v) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; };
  auto ceilTo = [&](int64_t v) { return -floorTo(-v); };
  AxisRange r{floorTo(lo), ceilTo(hi), step, 0};
  if (r.maximum == r.minimum) r.maximum += step;
  if (step % 2 == 0) r.minorStep = step / 2;
  else if (step % 5 == 0) r.minorStep = step / 5;
  return r;
}

}  // namespace

AxisRange Autoscale(int64_t lo, int64_t hi) {
  if (hi < lo) std::swap(lo, hi);
  int64_t step = static_cast<int64_t>(std::llround(RoundStep(static_cast<double>(hi - lo))));
  return WithStep(lo, hi, step < 1 ? 1 : step);
}

AxisRange Legible(AxisRange r, int64_t lo, int64_t hi, double lengthMm, double labelMm) {
  if (hi < lo) std::swap(lo, hi);
  for (int i = 0; i < 40; ++i) {
    int64_t divisions = (r.maximum - r.minimum) / r.majorStep;
    if (divisions <= 1 || lengthMm / static_cast<double>(divisions) >= labelMm) break;
    int64_t s = r.majorStep, mantissa = s;
    while (mantissa % 10 == 0) mantissa /= 10;
    // 1 -> 2 -> 5 -> 10: two and a half times from a 2, twice otherwise.
    r = WithStep(lo, hi, mantissa == 2 ? s / 2 * 5 : s * 2);
  }
  return r;
}

}  // namespace kdxfront
