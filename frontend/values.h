// A bar's place and values as the data gave them, for the viewer's status line and tooltips.
#pragma once

#include "frontend/chartfile.h"

#include <string>

namespace kdxfront {

// "2020-04-13, low 28.42, high 29.51, open 28.49, close 29.50" from the chart's labels (dates,
// names, decimals, powers of ten); "position 282, low 2842, high 2951" for a chart without
// them. A bar from data is placed at the middle of its width. UTF-8.
std::string DescribeBarValues(const Chart& chart, int16_t bar);

}  // namespace kdxfront
