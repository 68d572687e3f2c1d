// Axis scales and bar layout: value units and millimetres become chart units (1/8 mm).
#include "model/layout.h"

#include "model/scales.h"
#include "model/validate.h"

namespace kdx {

namespace {

// Turns axis ranges and bar records into chart-unit rectangles, with the information block
// carrying results from step to step. ComputeScales must succeed first, because the bar layout
// scales values by the spans and plot sizes it stores. LayoutBars then checks the records, fills
// one layout per bar through LayoutBar, which places the body before the markers set against it,
// and creates the brushes. DeleteBarBrushes releases those handles.
struct Marker {
  int16_t x, y, width, height;
};

// A marker's extent reaches from its value toward the high end and is cut off at the body's.
int16_t ClipExtent(int16_t start, int16_t extent, int16_t bodyStart, int16_t bodyExtent) {
  int32_t end = static_cast<int32_t>(bodyStart) + bodyExtent;
  if (static_cast<int32_t>(start) + extent <= end) return extent;
  // Position and extent are truncated separately, so a marker at the high value can start past the
  // body's end. With origin 0, plot 100, span 200, low 1 and high 2, the body starts at 0 with
  // extent 0 while value 2 scales to 1; clipped is then -1 and becomes 0.
  int32_t clipped = end - start;
  return static_cast<int16_t>(clipped < 0 ? 0 : clipped);
}

// before: the open marker, left of a vertical body or below a horizontal one; otherwise the
// close marker, right of or above the body.
Marker MarkerOf(const KDXINFO& info, const KDXBARLAYOUT& body, bool vertical, bool before, int16_t value,
                int16_t length, int16_t thickness) {
  Marker m;
  if (vertical) {
    m.width = static_cast<int16_t>(ChartUnits32(length));
    m.height = static_cast<int16_t>(ChartUnits32(thickness));
    m.x = static_cast<int16_t>(before ? body.x - m.width : body.x + body.width);
    m.y = ScaleV(info, value);
    // Only the thickness, which runs along the value axis, is clipped; the length lies outside the
    // body.
    m.height = ClipExtent(m.y, m.height, body.y, body.height);
  } else {
    m.width = static_cast<int16_t>(ChartUnits32(thickness));
    m.height = static_cast<int16_t>(ChartUnits32(length));
    m.x = ScaleH(info, value);
    m.y = static_cast<int16_t>(before ? body.y - m.height : body.y + body.height);
    m.width = ClipExtent(m.x, m.width, body.x, body.width);
  }
  return m;
}

}  // namespace

int16_t ComputeScales(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  if (!CheckHorizontalMargins(info)) return 0;
  // The span is a divisor here and in later scaling, so the axis must already satisfy CheckAxes,
  // which refuses an empty range or one wider than 32767.
  info.spanH = static_cast<int16_t>(h.axisH.maximum - h.axisH.minimum);
  info.plotWidth = static_cast<int16_t>(info.chartWidth - (info.freeLeft + info.freeRight));
  // Minimum -50, maximum 150, origin 0 and plotWidth 800 give 50 * 800 / 200 = 200 units right of
  // the left margin.
  info.axisOriginX = static_cast<int16_t>(Scale(h.axisH.origin, h.axisH.minimum, info.plotWidth, info.spanH) +
                                          info.freeLeft);
  if (!CheckVerticalMargins(info)) return 0;
  info.spanV = static_cast<int16_t>(h.axisV.maximum - h.axisV.minimum);
  info.plotHeight = static_cast<int16_t>(info.chartHeight - (info.freeTop + info.freeBottom));
  // Measured down from the chart's top edge.
  info.axisOriginY = static_cast<int16_t>(Scale(h.axisV.maximum, h.axisV.origin, info.plotHeight, info.spanV) +
                                          info.freeTop);
  return 1;
}

void LayoutBar(const KDXINFO& info, const KDXBAR& bar, int16_t barAxis, KDXBARLAYOUT& layout) {
  BodyExtent body = BodyOf(info, bar, barAxis);
  // These casts can wrap for a bar far outside the axes; LayoutBars refuses it afterwards through
  // CheckBarExtent, which works the body out again in 32 bits.
  layout.x = static_cast<int16_t>(body.x);
  layout.y = static_cast<int16_t>(body.y);
  layout.z = static_cast<int16_t>(ChartUnits32(bar.z));
  layout.width = static_cast<int16_t>(body.width);
  layout.height = static_cast<int16_t>(body.height);
  layout.depth = static_cast<int16_t>(ChartUnits32(bar.depth));
  bool vertical = barAxis == 0;
  if (bar.openLength > 0) {
    Marker m = MarkerOf(info, layout, vertical, true, bar.open, bar.openLength, bar.openWidth);
    layout.openX = m.x;
    layout.openY = m.y;
    layout.openWidth = m.width;
    layout.openHeight = m.height;
  }
  if (bar.closeLength > 0) {
    Marker m = MarkerOf(info, layout, vertical, false, bar.close, bar.closeLength, bar.closeWidth);
    layout.closeX = m.x;
    layout.closeY = m.y;
    layout.closeWidth = m.width;
    layout.closeHeight = m.height;
  }
}

int16_t LayoutBars(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  int16_t count = h.barCount;
  KDXBARLAYOUT* layouts = count > 0 ? BarLayouts(info, count) : nullptr;
  for (int16_t i = 0; i < count; ++i) {
    layouts[i].frontBrush = 0;
    layouts[i].sideBrush = 0;
  }
  // Has to precede the layout: low <= high keeps the body's extent along the value axis from going
  // negative.
  if (!CheckBarValues(info)) return 0;
  const KDXBAR* bars = count > 0 ? ChartBars(info, count) : nullptr;
  for (int16_t i = 0; i < count; ++i) LayoutBar(info, bars[i], h.barAxis, layouts[i]);
  if (!CheckBarExtent(info)) return 0;
  // Starting at 0 means a negative sum of z and depth does not count; z 2 mm and depth 5 mm give
  // 16 + 40 = 56.
  info.deepestBar = 0;
  for (int16_t i = 0; i < count; ++i) {
    int16_t deepest = static_cast<int16_t>(layouts[i].z + layouts[i].depth);
    if (deepest > info.deepestBar) info.deepestBar = deepest;
  }
  MakeBarBrushes(info);
  return 1;
}

void MakeBarBrushes(KDXINFO& info) {
  int16_t count = ChartHeader(info).barCount;
  if (count <= 0) return;
  const KDXBAR* bars = ChartBars(info, count);
  KDXBARLAYOUT* layouts = BarLayouts(info, count);
  for (int16_t i = 0; i < count; ++i) {
    LOGBRUSH front = bars[i].frontBrush;
    LOGBRUSH side = bars[i].sideBrush;
    layouts[i].frontBrush = CreateBrushIndirect(&front);
    layouts[i].sideBrush = CreateBrushIndirect(&side);
  }
}

void DeleteBarBrushes(KDXINFO& info) {
  int16_t count = ChartHeader(info).barCount;
  // barCount must still be what it was when the brushes were made, or handles beyond it are
  // missed.
  if (count <= 0 || !info.layouts) return;
  KDXBARLAYOUT* layouts = BarLayouts(info, count);
  for (int16_t i = 0; i < count; ++i) {
    if (layouts[i].frontBrush) DeleteObject(layouts[i].frontBrush);
    if (layouts[i].sideBrush) DeleteObject(layouts[i].sideBrush);
    layouts[i].frontBrush = 0;
    layouts[i].sideBrush = 0;
  }
}

}  // namespace kdx
