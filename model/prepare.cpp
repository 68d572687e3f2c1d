// Angles, chart size, position block size, label height and free margins of a drawing.
#include "model/prepare.h"

namespace kdx {

namespace {

// Derives the drawing's basic measures from the chart header and the device's font metrics, mostly
// into the information block. The steps are plain arithmetic and largely independent, but
// SetFreeMargins reads labelHeight, so the result of LabelHeight has to be stored there first.
constexpr int16_t kMaxViewAngle = 60;
// A KDXPOS entry: id, shape, point count and four device points.
constexpr WORD kPositionEntryBytes = 21;
constexpr int16_t kPositionsPerBar = 12;

}  // namespace

int16_t ClampViewAngle(int16_t degrees) {
  if (degrees < -kMaxViewAngle) return -kMaxViewAngle;
  if (degrees > kMaxViewAngle) return kMaxViewAngle;
  return degrees;
}

void SetViewAngles(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  info.angleH = ClampViewAngle(h.viewAngleH);
  info.angleV = ClampViewAngle(h.viewAngleV);
}

void SetChartSize(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  info.chartWidth = ChartUnits(h.widthMM);
  info.chartHeight = ChartUnits(h.heightMM);
}

int16_t PositionCapacity(int16_t barCount) {
  // The upper bound keeps the product at 12 * 200 = 2400 entries, whose byte size still fits a
  // WORD.
  if (barCount <= 0 || barCount > kMaxBars) return 0;
  return static_cast<int16_t>(kPositionsPerBar * barCount);
}

WORD PositionBlockBytes(int16_t capacity) {
  return static_cast<WORD>(static_cast<WORD>(capacity) * kPositionEntryBytes);
}

int16_t LabelHeight(int16_t tmHeight, int16_t resY) {
  // A tmHeight of 16 at resY 96 gives 3200 / 96 = 33, then 34; the extra unit covers the truncated
  // fraction. resY must not be 0.
  return static_cast<int16_t>(ChartUnitsOfPixels(tmHeight, resY) + 1);
}

void SetFreeMargins(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  // Assigned afresh from the header, so a repeated call neither adds the strip twice nor keeps
  // margins lowered by ProjectPoint.
  info.freeLeft = ChartUnits(h.marginLeft);
  info.freeRight = ChartUnits(h.marginRight);
  info.freeTop = ChartUnits(h.marginTop);
  info.freeBottom = ChartUnits(h.marginBottom);
  int16_t strip = info.labelHeight;
  switch (h.legendPlace) {
    case KDX_LEGEND_LEFT: info.freeLeft = static_cast<int16_t>(info.freeLeft + strip); break;
    case KDX_LEGEND_RIGHT: info.freeRight = static_cast<int16_t>(info.freeRight + strip); break;
    case KDX_LEGEND_TOP: info.freeTop = static_cast<int16_t>(info.freeTop + strip); break;
    case KDX_LEGEND_BOTTOM: info.freeBottom = static_cast<int16_t>(info.freeBottom + strip); break;
    default: break;
  }
}

}  // namespace kdx
