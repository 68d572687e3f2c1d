/*
 * Turns the extent of the data into axis ranges with round steps. For numbers, Autoscale picks a
 * step and widens the range to it, and Legible then coarsens that range until its labels fit. For
 * time, ChooseTimeAxis tries steps of fixed length first and whole months after them, and
 * expresses the result in axis units counted from 0. The functions keep no state between calls.
 */
#include "frontend/autoscale.h"

#include "frontend/dates.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kdxfront {

// Scales a table of fractions by the range's power of ten. For 30 the power is 10 and perDecade
// 6.7, so tics is 0.5 and the step 5. The negated test sends NaN to 1 along with zero and negative
// ranges.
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

// Whole numbers up to 2^53 are exact in a double, and the difference of two such limits is far
// inside int64_t.
constexpr int64_t kLimit = int64_t{1} << 53;

// Division truncates toward zero, so negatives are rounded by hand: -7 with step 5 gives -10, not
// -5. The step must be positive.
int64_t FloorTo(int64_t v, int64_t step) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; }

// The maximum is rounded up by flooring its negative: 93 with step 20 becomes 100.
AxisRange WithStep(int64_t lo, int64_t hi, int64_t step) {
  AxisRange r{FloorTo(lo, step), -FloorTo(-hi, step), step, 0};
  // A single value lying on a step would otherwise give an axis of zero length.
  if (r.maximum == r.minimum) r.maximum += step;
  if (step % 2 == 0) r.minorStep = step / 2;
  else if (step % 5 == 0) r.minorStep = step / 5;
  return r;
}

}  // namespace

AxisRange Autoscale(int64_t lo, int64_t hi) {
  lo = std::clamp(lo, -kLimit, kLimit);
  hi = std::clamp(hi, -kLimit, kLimit);
  if (hi < lo) std::swap(lo, hi);
  double step = std::round(RoundStep(static_cast<double>(hi) - static_cast<double>(lo)));
  // Short ranges round to a step of 0 (a range of 1 gives 0.2), which WithStep would divide by.
  return WithStep(lo, hi, step < 1 ? 1 : static_cast<int64_t>(std::min(step, static_cast<double>(kLimit))));
}

// Needs the data's own lo and hi, because each round widens them afresh rather than the already
// widened range. With 0..100 by 10 on 60 mm and 10 mm labels, divisions are 6 mm apart; step 20
// makes them 12 mm and ends the loop.
AxisRange Legible(AxisRange r, int64_t lo, int64_t hi, double lengthMm, double labelMm) {
  lo = std::clamp(lo, -kLimit, kLimit);
  hi = std::clamp(hi, -kLimit, kLimit);
  if (hi < lo) std::swap(lo, hi);
  for (int i = 0; i < 40 && r.majorStep < kLimit; ++i) {
    int64_t divisions = (r.maximum - r.minimum) / r.majorStep;
    if (divisions <= 1 || lengthMm / static_cast<double>(divisions) >= labelMm) break;
    int64_t s = r.majorStep, mantissa = s;
    while (mantissa % 10 == 0) mantissa /= 10;
    // 1 -> 2 -> 5 -> 10: two and a half times from a 2, twice otherwise.
    r = WithStep(lo, hi, mantissa == 2 ? s / 2 * 5 : s * 2);
  }
  return r;
}

// The span is tested apart from the ends: -20000..20000 has 16-bit ends but a span of 40000.
bool FitsRecord(const AxisRange& r) {
  return r.minimum >= -32768 && r.maximum <= 32767 && r.maximum - r.minimum <= 32767 && r.majorStep <= 32767;
}

double LabelWidthMm(size_t chars) { return static_cast<double>(chars) * 2.4 + 3; }

namespace {

struct Step {
  int64_t size;  // seconds, or months for a calendar step
  const char* format;
  int64_t minor;
};

// Steps of the clock and the days; weeks start on Monday.
const Step kClockSteps[] = {
    {1, "%H:%M:%S", 0},        {2, "%H:%M:%S", 1},       {5, "%H:%M:%S", 1},       {10, "%H:%M:%S", 5},
    {15, "%H:%M:%S", 5},       {30, "%H:%M:%S", 10},     {60, "%H:%M", 15},        {120, "%H:%M", 60},
    {300, "%H:%M", 60},        {600, "%H:%M", 300},      {900, "%H:%M", 300},      {1800, "%H:%M", 600},
    {3600, "%H:%M", 900},      {7200, "%H:%M", 3600},    {10800, "%H:%M", 3600},   {21600, "%H:%M", 3600},
    {43200, "%H:%M", 10800},   {86400, "%-d %b", 21600}, {172800, "%-d %b", 86400}, {604800, "%-d %b", 86400},
    {1209600, "%-d %b", 604800},
};

// Calendar steps in months, aligned to multiples of themselves from year 0 (quarters on
// January, April...; years on January; decades on years ending in 0).
const Step kMonthSteps[] = {
    {1, "%b %Y", 0},    {2, "%b %Y", 1},    {3, "%b %Y", 1},      {6, "%b %Y", 3},       {12, "%Y", 3},
    {24, "%Y", 12},     {60, "%Y", 12},     {120, "%Y", 24},      {240, "%Y", 60},       {600, "%Y", 120},
    {1200, "%Y", 240},  {2400, "%Y", 600},  {6000, "%Y", 1200},   {12000, "%Y", 2400},
};

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The end t1 is exclusive, so t1 - 1 is the last moment shown; a range ending at midnight still
// counts as one day.
std::string LabelFormat(const Step& s, int64_t t0, int64_t t1) {
  std::string f = s.format;
  const bool oneYear = FormatTime(t0, "%Y") == FormatTime(t1 - 1, "%Y");
  const bool oneDay = PeriodStart(t0, Period::Day) == PeriodStart(t1 - 1, Period::Day);
  if (f == "%-d %b" && !oneYear) return "%Y-%m-%d";
  if (f.rfind("%H", 0) == 0 && !oneDay) return "%-d %b " + f;
  return f;
}

// Steps are tried from finest to coarsest and the first that fits wins, so the table must stay in
// ascending order.
std::optional<TimeAxis> ClockAxis(int64_t t0, int64_t t1, bool hasTime, double lengthMm) {
  for (const Step& s : kClockSteps) {
    // Days and weeks only for dates; a clock step only for times.
    if (!hasTime && s.size < 86400) continue;
    int64_t start = s.size == 604800 || s.size == 1209600 ? PeriodStart(t0, Period::Week)
                    : s.size >= 86400                     ? PeriodStart(t0, Period::Day)
                                                          : FloorDiv(t0, s.size) * s.size;
    int64_t span = CeilDiv(t1 - start, s.size) * s.size;
    std::string format = LabelFormat(s, t0, t1);
    // The first label's length stands for all of them. One day from midnight on 100 mm refuses
    // 3-hour steps (8 labels of 15 mm) and takes 6-hour ones (60 mm).
    if (static_cast<double>(span / s.size) * LabelWidthMm(FormatTime(start, format).size()) > lengthMm) continue;
    for (int64_t unit : {int64_t{1}, int64_t{10}, int64_t{60}, int64_t{600}, int64_t{3600}, int64_t{8640}}) {
      // The unit must divide the step exactly and keep the axis within 30000 units. One day in
      // 6-hour steps passes over 1 second (86400 units) and takes 10 seconds: 8640 units, major
      // step 2160.
      if (span / unit > 30000 || s.size % unit) continue;
      // Units small enough that a bar of the smallest step is wider than one unit.
      TimeAxis axis;
      axis.scale.start = start;
      axis.scale.secondsPerUnit = unit;
      axis.scale.format = format;
      axis.scale.valueFormat = hasTime ? "%Y-%m-%d %H:%M" : "%Y-%m-%d";
      axis.range = AxisRange{0, span / unit, s.size / unit, s.minor / unit};
      return axis;
    }
  }
  return std::nullopt;
}

std::optional<TimeAxis> CalendarAxis(int64_t t0, int64_t t1, bool hasTime, double lengthMm) {
  // Taking the month of t1 - 1 keeps a range that ends exactly at a month's start from gaining an
  // extra month.
  const int64_t first = MonthIndex(t0), end = MonthIndex(t1 - 1) + 1;
  for (const Step& s : kMonthSteps) {
    int64_t m0 = FloorDiv(first, s.size) * s.size, m1 = CeilDiv(end, s.size) * s.size;
    int64_t months = m1 - m0;
    std::string format = s.format;
    if (static_cast<double>(months / s.size) * LabelWidthMm(FormatTime(MonthStart(m0), format).size()) > lengthMm)
      continue;
    // As many units as fit, a multiple of 31 while they can: a day of any month is a unit or more.
    for (int per : {3100, 620, 310, 124, 62, 31, 10, 3, 1}) {
      // Twelve months at 3100 units make 37200, too many, so 620 is taken, giving 7440.
      if (months * per > 30000) continue;
      TimeAxis axis;
      axis.scale.start = MonthStart(m0);
      axis.scale.unitsPerMonth = per;
      axis.scale.format = format;
      axis.scale.valueFormat = hasTime ? "%Y-%m-%d %H:%M" : "%Y-%m-%d";
      axis.range = AxisRange{0, months * per, s.size * per, s.minor * per};
      return axis;
    }
  }
  // Empty when no step's labels fit, for instance on an axis shorter than one label.
  return std::nullopt;
}

}  // namespace

std::optional<TimeAxis> ChooseTimeAxis(int64_t t0, int64_t t1, bool hasTime, double lengthMm) {
  // An empty or reversed range becomes one minute, or one day for plain dates, so that both
  // choosers get a positive span.
  if (t1 <= t0) t1 = t0 + (hasTime ? 60 : 86400);
  if (auto a = ClockAxis(t0, t1, hasTime, lengthMm)) return a;
  return CalendarAxis(t0, t1, hasTime, lengthMm);
}

int ScaleExponent(double largest) {
  if (!(largest > 0) || !std::isfinite(largest)) return 0;
  if (largest >= 1e-3 && largest < 1e6) return 0;
  // Floor, not truncation, keeps small values at 1 or more after scaling: 0.0005 gives -6 and is
  // counted as 500.
  int e = static_cast<int>(std::floor(std::log10(largest) / 3)) * 3;
  // log10 can land a hair below a power of ten.
  if (largest / std::pow(10.0, e) >= 1000) e += 3;
  return e;
}

}  // namespace kdxfront
