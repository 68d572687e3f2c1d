// Charts for a browser: a page of its own with the chart as inline SVG, each bar an element that
// names its values, hover, click and keys answered from the drawing's position block; and the
// words that describe a chart to a reader who cannot see it.
#pragma once

#include "frontend/chartfile.h"
#include "frontend/hitmap.h"

#include <string>

namespace kdxfront {

// The bar's values in the data's units: "position 3.5, low 10.0, high 25.5, open 12.0, close 20.0"
// and its description, as the chart's labels read them.
std::string BarValues(const Chart& chart, int16_t bar);

// The chart in a sentence or two: its titles, the number of bars, the range of their values.
std::string ChartDescription(const Chart& chart);

// The SVG picture with the chart's description after its title, for readers that speak it.
std::string WithDescription(const std::string& svg, const Chart& chart);

// A self-contained page: `svg` (a display's picture of the chart, `frame` placing it on a canvas
// of `frame.width` x `frame.height` pixels of `background`) with the bars of the position block
// the header holds, a table of their values, and the script that answers hover, click and keys.
std::string HtmlPage(const Chart& chart, const std::string& svg, const HitMapFrame& frame, COLORREF background);

}  // namespace kdxfront
