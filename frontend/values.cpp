#include "frontend/values.h"

#include "frontend/labels.h"

namespace kdxfront {

std::string DescribeBarValues(const Chart& chart, int16_t bar) {
  const KDXBAR& b = chart.bar(bar);
  const int along = chart.hdr().barAxis ? 1 : 0;
  const AxisLabels& place = chart.labels.axis[along];
  const AxisLabels& value = chart.labels.axis[1 - along];
  int16_t at = b.position;
  // A negative width is in the axis's units, and the import centres a bar on its place.
  if (!place.Empty() && b.width < 0) at = static_cast<int16_t>(b.position + (-b.width) / 2);
  std::string line = (place.time ? "" : "position ") + DataValueText(place, at) + ", low " + DataValueText(value, b.low) +
                     ", high " + DataValueText(value, b.high);
  if (b.openLength > 0) line += ", open " + DataValueText(value, b.open);
  if (b.closeLength > 0) line += ", close " + DataValueText(value, b.close);
  return line;
}

}  // namespace kdxfront
