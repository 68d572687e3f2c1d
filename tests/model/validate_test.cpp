// Every chart check with its message and SHOWKDX status code, in the order the stages run them.
#include "model/validate.h"

#include "model/layout.h"
#include "tests/support/chart_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kdx;

namespace {

// The checking stages as SHOWKDX runs them: bar count (8), axes (3), margins and scales (3),
// bar values, layout and extent (8).
int16_t RunChecks(ChartFixture& chart) {
  // The first failing check ends the run, so a chart with two faults shows which stage is reached
  // first. Bar count and layout share code 8, and axes and scales share code 3; the message tells
  // them apart.
  if (!CheckBarCount(chart.hdr())) return 8;
  if (!CheckAxes(chart.info())) return 3;
  if (!ComputeScales(chart.info())) return 3;
  if (!LayoutBars(chart.info())) return 8;
  return 0;
}

// Three vertical bars inside the default axes, each with both markers.
void ThreeGoodBars(ChartFixture& chart) {
  // Positions come out as 10, 40 and 70, and open 20 and close 50 lie within 10 to 60, so a case
  // can break one rule by changing one field.
  for (int16_t i = 0; i < 3; ++i) {
    KDXBAR& b = chart.bar(i);
    b.position = static_cast<int16_t>(10 + 30 * i);
    b.low = 10;
    b.high = 60;
    b.open = 20;
    b.close = 50;
  }
}

struct Case {
  const char* name;
  std::function<void(ChartFixture&)> change;
  int16_t want;
  const char* message;  // nullptr: no message box
  int16_t labelHeight = 27;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new chart for each row keeps one row's change out of the next.
    ChartFixture chart(3);
    ThreeGoodBars(chart);
    c.change(chart);
    chart.Prepare(c.labelHeight);
    // Cleared after Prepare, so that the log holds just what the checks themselves report.
    win16::ClearMessageBoxLog();
    EXPECT_EQ(RunChecks(chart), c.want);
    if (c.message) {
      // Comparing the whole list also demands exactly one message: the run must stop at the first
      // fault rather than report a second.
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
      // EXPECT_EQ carries on after a failure, so an empty log has to be ruled out before its first
      // entry is read.
      if (!win16::MessageBoxLog().empty()) {
        EXPECT_EQ(win16::MessageBoxLog()[0].type, MB_ICONHAND | MB_OK);
      }
    } else {
      EXPECT_TRUE(MessageTexts().empty());
    }
  }
}

TEST(ValidateBarCount, AtMost200Bars) {
  RunCases({
      {"201 bars", [](ChartFixture& c) { c.hdr().barCount = 201; }, 8, "Kdx Count May Not Exceeded"},
      {"a negative count", [](ChartFixture& c) { c.hdr().barCount = -1; }, 8, "Kdx Count May Not Exceeded"},
      {"the largest count", [](ChartFixture& c) { c.hdr().barCount = 32767; }, 8, "Kdx Count May Not Exceeded"},
  });
}

TEST(ValidateBarCount, CountsAtTheLimits) {
  KDXHDR h{};
  // Here want is CheckBarCount's own result, 1 for accepted and 0 for refused, not a SHOWKDX code.
  struct Limit {
    int16_t count, want;
  };
  for (Limit l : {Limit{0, 1}, Limit{1, 1}, Limit{200, 1}, Limit{201, 0}, Limit{-1, 0}, Limit{-32768, 0}}) {
    SCOPED_TRACE(l.count);
    h.barCount = l.count;
    win16::ClearMessageBoxLog();
    EXPECT_EQ(CheckBarCount(h), l.want);
    EXPECT_EQ(MessageTexts().size(), l.want ? 0u : 1u);
  }
}

TEST(ValidateAxes, LimitsOfBothAxes) {
  auto axis = [](bool vertical, int16_t minimum, int16_t origin, int16_t maximum) {
    return [=](ChartFixture& c) {
      KDXAXIS& a = vertical ? c.hdr().axisV : c.hdr().axisH;
      a.minimum = minimum;
      a.origin = origin;
      a.maximum = maximum;
      // Bars at the origin with no extent, so that only the axes decide.
      for (int16_t i = 0; i < 3; ++i) {
        KDXBAR& b = c.bar(i);
        // One value serves both directions, so the rows that pass use an origin that also lies on
        // the axis left alone, 0 or 50.
        b.position = b.low = b.high = b.open = b.close = origin;
      }
    };
  };
  const char* x = "Invalid X axis Begin,Left or Right values";
  const char* y = "Invalid Y axis Begin,Left or Right values";
  // The rows pin down minimum <= origin <= maximum with minimum < maximum: the origin may sit on
  // either end, but the axis may not be empty. The widest accepted span is 16383 - (-16384) =
  // 32767.
  RunCases({
      {"minimum = origin = maximum", axis(false, 5, 5, 5), 3, x},
      {"0, 0, 1 passes", axis(false, 0, 0, 1), 0, nullptr},
      {"origin = maximum passes", axis(false, -50, 50, 50), 0, nullptr},
      {"origin below minimum", axis(false, 10, 5, 100), 3, x},
      {"maximum below origin", axis(false, 0, 50, 40), 3, x},
      {"vertical: minimum = maximum", axis(true, 7, 7, 7), 3, y},
      {"vertical: origin below minimum", axis(true, 0, -1, 100), 3, y},
      {"vertical: maximum below origin", axis(true, 0, 100, 99), 3, y},
      {"vertical: origin = minimum = 0, maximum 1", axis(true, 0, 0, 1), 0, nullptr},
      {"both axes bad: only the horizontal one is reported",
       [&](ChartFixture& c) {
         // The helper breaks the vertical axis and the next line empties the horizontal one, so
         // the message shows which of the two is checked first.
         axis(true, 9, 9, 9)(c);
         c.hdr().axisH.maximum = c.hdr().axisH.minimum;
       },
       3, x},
      // A span above 32767 does not fit the 16-bit span, so every scale would be wrong.
      {"a span of 40 000 value units", axis(false, -20000, 0, 20000), 3, x},
      {"a span of 32 767 passes", axis(true, -16384, 0, 16383), 0, nullptr},
  });
}

TEST(ValidateMargins, MarginsAgainstTheChartSize) {
  auto margins = [](int16_t left, int16_t right, int16_t top, int16_t bottom, int16_t legendPlace) {
    return [=](ChartFixture& c) {
      c.hdr().marginLeft = left;
      c.hdr().marginRight = right;
      c.hdr().marginTop = top;
      c.hdr().marginBottom = bottom;
      c.hdr().legendPlace = legendPlace;
      for (int16_t i = 0; i < 3; ++i) c.bar(i).width = 0;
    };
  };
  // A margin unit is 8 chart units and the chart is 1200 wide. Left 100 and right 47 take 1176 and
  // leave 24: a legend strip of 24 fills that and fails, while 23 leaves one unit and passes. Down
  // the chart, 30 and 97 take 1016 of 1040, so the default strip of 27 is too much. Places 2 and 3
  // add the strip to the width, 1 and 4 to the height.
  RunCases({
      {"horizontal margins equal to the chart width", margins(100, 50, 30, 25, 0), 3, "X margins too large"},
      {"the legend strip fills the last unit", margins(100, 47, 30, 25, 3), 3, "X margins too large", 24},
      {"one chart unit less passes", margins(100, 47, 30, 25, 3), 0, nullptr, 23},
      {"passes with the legend hidden", margins(100, 47, 30, 25, 0), 0, nullptr},
      {"fails with the legend on the right", margins(100, 47, 30, 25, 3), 3, "X margins too large"},
      {"the legend strip on the left counts too", margins(100, 47, 30, 25, 2), 3, "X margins too large"},
      {"vertical margins pass with the legend hidden", margins(20, 15, 30, 97, 0), 0, nullptr},
      {"fail with the legend at the bottom", margins(20, 15, 30, 97, 4), 3, "Y margins too large"},
      {"fail with the legend at the top", margins(20, 15, 30, 97, 1), 3, "Y margins too large"},
      // 16 800 + 16 800 chart units would wrap to a negative 16-bit sum and pass.
      {"margins whose sum exceeds 16 bits", margins(2100, 2100, 30, 25, 0), 3, "X margins too large"},
      {"both too large: only the horizontal is reported", margins(150, 0, 130, 0, 0), 3, "X margins too large"},
  });
}

TEST(ValidateMargins, VerticalCheckRunsAfterTheHorizontalScale) {
  ChartFixture chart;
  chart.hdr().marginTop = 130;
  chart.Prepare();
  win16::ClearMessageBoxLog();
  EXPECT_EQ(ComputeScales(chart.info()), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Y margins too large"});
  // The horizontal results are already stored when the vertical check fails, so a failure leaves
  // the info partly filled. The values match side margins of 20 and 15 mm: (150 - 20 - 15) * 8 =
  // 920 and 20 * 8 = 160.
  EXPECT_EQ(chart.info().plotWidth, 920);
  EXPECT_EQ(chart.info().axisOriginX, 160);
}

TEST(ValidateBarValues, FirstFaultyBarByNumber) {
  // Within a bar the order is low against high, then open, then close. Messages number bars from
  // 1, so bar(2) is reported as Bar# 3.
  RunCases({
      {"bar 3 with low above high",
       [](ChartFixture& c) {
         c.bar(2).low = 50;
         c.bar(2).high = 40;
         c.bar(2).open = c.bar(2).close = 45;
       },
       8, "High Value Must be Larger than Low Value, Bar# 3"},
      {"two faulty bars: the first is reported",
       [](ChartFixture& c) {
         // Low against high is the first test within a bar, yet the open fault of bar 2 is
         // reported before the low fault of bar 3: bars are tested one after another, not rule by
         // rule.
         c.bar(1).open = 5;
         c.bar(2).low = 70;
       },
       8, "Open Value Must be between Low and High Values, Bar# 2"},
      {"open above high", [](ChartFixture& c) { c.bar(0).open = 61; }, 8,
       "Open Value Must be between Low and High Values, Bar# 1"},
      {"close below low", [](ChartFixture& c) { c.bar(1).close = 9; }, 8,
       "Close Value Must be between Low and High Values, Bar# 2"},
      {"close above high", [](ChartFixture& c) { c.bar(2).close = 61; }, 8,
       "Close Value Must be between Low and High Values, Bar# 3"},
      {"low above high is tested before open",
       [](ChartFixture& c) {
         c.bar(0).low = 70;
         c.bar(0).open = 99;
       },
       8, "High Value Must be Larger than Low Value, Bar# 1"},
      {"open is tested before close",
       [](ChartFixture& c) {
         c.bar(1).open = 5;
         c.bar(1).close = 99;
       },
       8, "Open Value Must be between Low and High Values, Bar# 2"},
      {"open unchecked with openLength 0",
       [](ChartFixture& c) {
         c.bar(0).openLength = 0;
         // Far below the low of 10, so the row would fail if a marker without length were still
         // tested.
         c.bar(0).open = -30000;
       },
       0, nullptr},
      {"close unchecked with a negative closeLength",
       [](ChartFixture& c) {
         c.bar(2).closeLength = -1;
         c.bar(2).close = 30000;
       },
       0, nullptr},
      {"equal values pass",
       [](ChartFixture& c) {
         KDXBAR& b = c.bar(1);
         b.low = b.high = b.open = b.close = 40;
       },
       0, nullptr},
      {"every bar's values before any extent",
       [](ChartFixture& c) {
         // Bar 1 leaves the vertical axis and bar 3 has a value fault. Reporting bar 3 shows that
         // the values of all bars are tested before the extent of the first.
         c.bar(0).low = -50;
         c.bar(2).low = 70;
       },
       8, "High Value Must be Larger than Low Value, Bar# 3"},
  });
}

TEST(ValidateBarExtent, VerticalBars) {
  const char* bar1 = "Vertical bar# 1 extends beyond the chart axes";
  // The axes run from 0 to 100 with both ends allowed. In the wrapping row, 7178 * 920 / 100 gives
  // 66 037 on a plot 920 units wide; less 65 536 that is 501, so the comparison has to use the
  // full value before it is narrowed to 16 bits.
  RunCases({
      {"position at the axis maximum passes", [](ChartFixture& c) { c.bar(0).position = 100; }, 0, nullptr},
      {"a wide body may reach past the axis end",
       [](ChartFixture& c) {
         c.bar(0).position = 99;
         c.bar(0).width = 30;
       },
       0, nullptr},
      {"position beyond the maximum", [](ChartFixture& c) { c.bar(0).position = 101; }, 8, bar1},
      {"position left of the minimum", [](ChartFixture& c) { c.bar(1).position = -1; }, 8,
       "Vertical bar# 2 extends beyond the chart axes"},
      {"low below the vertical minimum", [](ChartFixture& c) { c.bar(2).low = -5; }, 8,
       "Vertical bar# 3 extends beyond the chart axes"},
      {"high above the vertical maximum", [](ChartFixture& c) { c.bar(1).high = 101; }, 8,
       "Vertical bar# 2 extends beyond the chart axes"},
      {"high at the vertical maximum passes", [](ChartFixture& c) { c.bar(1).high = 100; }, 0, nullptr},
      {"markers are not tested",
       [](ChartFixture& c) {
         c.bar(0).position = 0;
         c.bar(0).openLength = 50;
         c.bar(2).position = 100;
         c.bar(2).closeLength = 50;
       },
       0, nullptr},
      // 7178 scales to 66 037 units, whose low 16 bits (501) would lie inside the axis.
      {"a position whose scaled value wraps into the axis", [](ChartFixture& c) { c.bar(0).position = 7178; }, 8,
       bar1},
  });
}

TEST(ValidateBarExtent, HorizontalBars) {
  auto horizontal = [](int16_t barAxis, std::function<void(KDXBAR&)> change) {
    return [=](ChartFixture& c) {
      c.hdr().barAxis = barAxis;
      // Spaced before the change is applied, so that a position set by the row is not overwritten.
      for (int16_t i = 0; i < 3; ++i) c.bar(i).position = static_cast<int16_t>(20 + 30 * i);
      change(c.bar(1));
    };
  };
  const char* bar2 = "Horizontal bar# 2 extends beyond the chart axes";
  // With horizontal bars the axes swap roles: low and high are held to the horizontal axis,
  // position to the vertical one.
  RunCases({
      {"inside the axes", horizontal(1, [](KDXBAR&) {}), 0, nullptr},
      {"high beyond the horizontal maximum", horizontal(1, [](KDXBAR& b) { b.high = 101; }), 8, bar2},
      {"low left of the horizontal minimum", horizontal(1, [](KDXBAR& b) { b.low = -1; }), 8, bar2},
      {"position above the vertical maximum", horizontal(1, [](KDXBAR& b) { b.position = 101; }), 8, bar2},
      {"position below the vertical minimum", horizontal(1, [](KDXBAR& b) { b.position = -1; }), 8, bar2},
      {"position at the vertical maximum passes", horizontal(1, [](KDXBAR& b) { b.position = 100; }), 0, nullptr},
      {"any barAxis but 0 lays bars horizontally", horizontal(7, [](KDXBAR& b) { b.high = 101; }), 8, bar2},
  });
}

}  // namespace
