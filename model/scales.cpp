// Axis scales: axis values become chart units (1/8 mm) from the axes' origin.
#include "model/scales.h"

#include "model/units.h"

namespace kdx {

namespace {

// Width along the position axis: millimetres, or a negative width's magnitude in value units.
int32_t BarThickness(int16_t width, int16_t plot, int16_t span) {
  if (width >= 0) return ChartUnits32(width);
  return -static_cast<int32_t>(width) * plot / span;
}

}  // namespace

int32_t Scale(int16_t v, int16_t reference, int16_t plot, int16_t span) {
  return (static_cast<int32_t>(v) - reference) * plot / span;
}

int32_t ScaleH32(const KDXINFO& info, int16_t value) {
  return Scale(value, ChartHeader(info).axisH.origin, info.plotWidth, info.spanH);
}

int32_t ScaleV32(const KDXINFO& info, int16_t value) {
  return Scale(value, ChartHeader(info).axisV.origin, info.plotHeight, info.spanV);
}

int16_t ScaleH(const KDXINFO& info, int16_t value) {
  return static_cast<int16_t>(ScaleH32(info, value));
}

int16_t ScaleV(const KDXINFO& info, int16_t value) {
  return static_cast<int16_t>(ScaleV32(info, value));
}

// The value span is scaled as a difference, not as the difference of two scaled values.
BodyExtent BodyOf(const KDXINFO& info, const KDXBAR& bar, int16_t barAxis) {
  int32_t span = static_cast<int32_t>(bar.high) - bar.low;
  if (barAxis == 0) {
    return {ScaleH32(info, bar.position), ScaleV32(info, bar.low),
            BarThickness(bar.width, info.plotWidth, info.spanH), span * info.plotHeight / info.spanV};
  }
  return {ScaleH32(info, bar.low), ScaleV32(info, bar.position), span * info.plotWidth / info.spanH,
          BarThickness(bar.width, info.plotHeight, info.spanV)};
}

}  // namespace kdx
