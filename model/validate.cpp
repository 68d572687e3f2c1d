// The chart checks, in the order SHOWKDX runs them; only the first failure is reported.
#include "model/validate.h"

#include "library/services.h"
#include "model/scales.h"

#include <cstdio>  // snprintf: "%d" of a 16-bit bar number, as wsprintf would give it

namespace kdx {

namespace {

// A span above 32767 has no 16-bit spanH; every scale of that axis would be wrong.
bool AxisValid(const KDXAXIS& axis) {
  int16_t origin = axis.origin;
  int16_t maximum = axis.maximum;
  int16_t minimum = axis.minimum;
  if (origin < minimum || maximum < origin || maximum == minimum) return false;
  return static_cast<int32_t>(maximum) - minimum <= 32767;
}

int16_t BarError(const char* format, int16_t index) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<int>(index) + 1);
  return ErrorBox(text);
}

// The axes' ranges in chart units from the origin, each product truncated as the layout does.
struct AxisRange {
  int32_t low, high;
};

AxisRange RangeOf(const KDXAXIS& axis, int16_t plot, int16_t span) {
  int32_t below = static_cast<int32_t>(axis.origin) - axis.minimum;
  int32_t above = static_cast<int32_t>(axis.maximum) - axis.origin;
  return {-(below * plot / span), above * plot / span};
}

bool Outside(int32_t v, const AxisRange& r) {
  return v < r.low || v > r.high;
}

}  // namespace

int16_t CheckBarCount(const KDXHDR& header) {
  int16_t count = header.barCount;
  if (count > kMaxBars || count < 0) return ErrorBox("Kdx Count May Not Exceeded");
  return 1;
}

int16_t CheckAxes(const KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  if (!AxisValid(h.axisH)) return ErrorBox("Invalid X axis Begin,Left or Right values");
  if (!AxisValid(h.axisV)) return ErrorBox("Invalid Y axis Begin,Left or Right values");
  return 1;
}

int16_t CheckHorizontalMargins(const KDXINFO& info) {
  if (static_cast<int32_t>(info.freeLeft) + info.freeRight >= info.chartWidth) return ErrorBox("X margins too large");
  return 1;
}

int16_t CheckVerticalMargins(const KDXINFO& info) {
  if (static_cast<int32_t>(info.freeTop) + info.freeBottom >= info.chartHeight) return ErrorBox("Y margins too large");
  return 1;
}

int16_t CheckBarValues(const KDXINFO& info) {
  int16_t count = ChartHeader(info).barCount;
  if (count <= 0) return 1;
  const KDXBAR* bars = ChartBars(info, count);
  for (int16_t i = 0; i < count; ++i) {
    const KDXBAR& b = bars[i];
    if (b.low > b.high) return BarError("High Value Must be Larger than Low Value, Bar# %d", i);
    if (b.openLength > 0 && (b.open < b.low || b.open > b.high))
      return BarError("Open Value Must be between Low and High Values, Bar# %d", i);
    if (b.closeLength > 0 && (b.close < b.low || b.close > b.high))
      return BarError("Close Value Must be between Low and High Values, Bar# %d", i);
  }
  return 1;
}

// Tested on the 32-bit body, so a value far outside the axes cannot wrap back inside them.
int16_t CheckBarExtent(const KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  int16_t count = h.barCount;
  if (count <= 0) return 1;
  const KDXBAR* bars = ChartBars(info, count);
  AxisRange rangeX = RangeOf(h.axisH, info.plotWidth, info.spanH);
  AxisRange rangeY = RangeOf(h.axisV, info.plotHeight, info.spanV);
  bool vertical = h.barAxis == 0;
  for (int16_t i = 0; i < count; ++i) {
    BodyExtent body = BodyOf(info, bars[i], h.barAxis);
    if (vertical) {
      if (Outside(body.x, rangeX) || body.y < rangeY.low || body.y + body.height > rangeY.high)
        return BarError("Vertical bar# %d extends beyond the chart axes", i);
    } else {
      if (body.x < rangeX.low || body.x + body.width > rangeX.high || Outside(body.y, rangeY))
        return BarError("Horizontal bar# %d extends beyond the chart axes", i);
    }
  }
  return 1;
}

}  // namespace kdx
