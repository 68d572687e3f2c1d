// The sample chart: a fortnight of prices with open and close markers, labels, two
// descriptions and a legend.
#include "frontend/sample.h"

namespace kdxfront {

namespace {

// Keeps a whole chart file as JSON text in the program and builds the chart by handing that text
// to ParseChart, so the sample takes the same path as chart text from anywhere else. The raw
// string literal lets the quotes stand unescaped; the text may hold no closing parenthesis
// followed directly by a quote, which would end it early. Positions run from 2 to 86 in steps of
// 12, and prices from -14 to 88, so the eight bars stay inside the axis ranges of 0 to 100 and -20
// to 100.
const char* kSample = R"({
  "mainTitle": {"text": "Fortnight Prices"},
  "subTitle": {"text": "high, low, open and close"},
  "axisH": {"minimum": 0, "maximum": 100, "origin": 0, "majorStep": 20, "minorStep": 10, "title": "Day"},
  "axisV": {"minimum": -20, "maximum": 100, "origin": 0, "majorStep": 20, "minorStep": 10, "title": "Price"},
  "legendPlace": 4,
  "bars": [
    {"position": 2, "low": 12, "high": 48, "open": 20, "close": 40, "labelFlags": 3,
     "frontBrush": {"color": "0x000000FF"}, "sideBrush": {"color": "0x00000080"}},
    {"position": 14, "low": 30, "high": 66, "open": 40, "close": 60, "labelFlags": 0,
     "frontBrush": {"color": "0x0000C000"}, "sideBrush": {"color": "0x00006000"}},
    {"position": 26, "low": -14, "high": 28, "open": 20, "close": -6, "labelFlags": 3,
     "frontBrush": {"color": "0x0000C0FF"}, "sideBrush": {"color": "0x00006080"},
     "description": "Dip", "useDescBox": 1},
    {"position": 38, "low": 8, "high": 52, "open": 10, "close": 50, "labelFlags": 0, "solid": 0,
     "outlineColor": "0x00FFFFFF"},
    {"position": 50, "low": 44, "high": 88, "open": 50, "close": 80, "labelFlags": 2,
     "frontBrush": {"style": 2, "color": "0x00FF8000", "hatch": 4}, "sideBrush": {"color": "0x00804000"},
     "description": "Peak", "useDescBox": 1},
    {"position": 62, "low": 36, "high": 70, "open": 60, "close": 40, "labelFlags": 0, "shadow": 1,
     "frontBrush": {"color": "0x00FF00FF"}, "sideBrush": {"color": "0x00800080"}},
    {"position": 74, "low": 20, "high": 58, "open": 50, "close": 30, "labelFlags": 0,
     "frontBrush": {"color": "0x00FFFF00"}, "sideBrush": {"color": "0x00808000"}},
    {"position": 86, "low": 26, "high": 62, "open": 30, "close": 55, "labelFlags": 3, "lowLabel": "Fri",
     "frontBrush": {"color": "0x000000FF"}, "sideBrush": {"color": "0x00000080"}}
  ],
  "legends": [
    {"text": "Rising", "outlineColor": "0x00FFFFFF", "fillBrush": {"color": "0x0000C000"}},
    {"text": "Falling", "outlineColor": "0x00FFFFFF", "fillBrush": {"color": "0x000000FF"}},
    {"text": "Outline", "outlineColor": "0x00FFFFFF", "fillBrush": {"style": 1}}
  ]
})";

}  // namespace

// Parses the text anew on each call and gives the caller a chart of its own. To the compiler the
// literal is only a string, so a mistake in its JSON shows up when this runs, not at build time.
std::unique_ptr<Chart> SampleChart() { return ParseChart(kSample, "sample chart"); }

}  // namespace kdxfront
