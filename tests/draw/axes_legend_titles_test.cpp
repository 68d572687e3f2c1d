// Axes (the marker sweep and the host's label function), legend sizes and title boxes.
#include "draw/axes.h"
#include "draw/legend.h"
#include "draw/text.h"
#include "draw/titles.h"
#include "tests/draw/draw_fixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kdx;

namespace {

// Drives the axis, legend and title code on small chart records and compares values, sizes and
// request fields exactly. The sweep hands each value to a lambda, while axis drawing reaches
// HostLabel or UnterminatedLabel through the far pointer in the chart's header. HostLabel appends
// to the global hostCalls, so a test clears that list before a drawing whose calls it checks. The
// legend and title tests draw nothing: they set the fields the calculation reads and check what
// comes back.
TEST(MarkerSweep, OriginAtTheMaximumIsVisitedTwice) {
  struct Case {
    const char* name;
    int16_t origin, minimum, maximum, step;
    std::vector<int16_t> want;
  };
  // Exact lists check the order as well as the values. With origin 30 and step 20 the sweep goes
  // down first, 10 then -10, and then up from the origin, 30, 50, 70. Near the 16-bit limits
  // -40000 and 40000 would not fit an int16_t, so only one step is visited on each side of 0.
  const Case cases[] = {
      {"default axis", 0, 0, 100, 20, {0, 20, 40, 60, 80, 100}},
      {"origin inside", 30, -10, 70, 20, {10, -10, 30, 50, 70}},
      {"origin at the maximum", 100, 0, 100, 50, {100, 50, 0, 100}},
      {"no step", 0, 0, 100, 0, {}},
      {"sweeps end at the 16-bit limits", 0, -32768, 32767, 20000, {-20000, 0, 20000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KDXAXIS axis{};
    axis.origin = c.origin, axis.minimum = c.minimum, axis.maximum = c.maximum;
    std::vector<int16_t> got;
    SweepMarkers(axis, c.step, [&](int16_t v) { got.push_back(v); });
    EXPECT_EQ(got, c.want);
  }
}

// Pairs of axis and value, with 0 for the horizontal axis and 1 for the vertical. It is global
// because a plain callback function has nowhere else to keep its record.
std::vector<std::pair<int16_t, int16_t>> hostCalls;

// Labels 50 itself and lets the library print every other value.
int16_t HostLabel(int16_t axis, int16_t value, FARPTR text) {
  // Recorded before the value is examined, so values the host declines to label are in the list
  // too.
  hostCalls.emplace_back(axis, value);
  if (value != 50) return 0;
  std::memcpy(win16::ResolveFar<char>(text, 20), "Half", 5);
  return 1;
}

// Writes 20 characters and no NUL: the library must cut the label at 19.
int16_t UnterminatedLabel(int16_t, int16_t, FARPTR text) {
  std::memset(win16::ResolveFar<char>(text, 20), 'x', 20);
  return 1;
}

struct AxisFixture : DrawFixture {
  AxisFixture() : DrawFixture(0, 400) {
    // The plot covers 200 units from (80, 300), rightward to 280 and upward to 100, so it stays
    // inside the 400-pixel bitmap.
    KDXINFO& i = info();
    i.spanH = i.spanV = 100;
    i.plotWidth = i.plotHeight = 200;
    i.axisOriginX = 80;
    i.axisOriginY = 300;
    i.labelHeight = 27;
    i.logPixelsX = i.logPixelsY = 96;
    // DrawFixture sets only drawDC, so the header's device context has to be pointed at the same
    // bitmap here.
    hdr().hdc = dc;
  }
};

TEST(Axes, HostLabelFunctionSeesEveryPrintedValue) {
  AxisFixture f;
  // With the origin at the maximum and a step of 50, the downward sweep gives 100, 50, 0 and the
  // upward one gives 100 again.
  f.hdr().axisH.origin = f.hdr().axisH.maximum = 100;
  f.hdr().axisH.majorStep = 50;
  f.hdr().axisV.printValues = 0;
  f.hdr().labelCallback = FarProcOf(HostLabel);
  hostCalls.clear();
  win16::LiveCounts before = win16::GetLiveCounts();
  EXPECT_EQ(DrawHorizontalAxis(f.info()), 1);
  EXPECT_EQ(DrawVerticalAxis(f.info()), 1);
  const std::vector<std::pair<int16_t, int16_t>> want = {{0, 100}, {0, 50}, {0, 0}, {0, 100}};
  EXPECT_EQ(hostCalls, want) << "the origin at the maximum is asked for twice; no values, no calls";
  EXPECT_EQ(win16::GetLiveCounts(), before) << "the label buffer and every pen and font are released";

  // The same vertical axis now prints, which shows that the earlier silence came from printValues
  // and not from a missing callback.
  f.hdr().axisV.printValues = 1;
  f.hdr().axisV.majorStep = 100;
  hostCalls.clear();
  DrawVerticalAxis(f.info());
  EXPECT_EQ(hostCalls, (std::vector<std::pair<int16_t, int16_t>>{{1, 0}, {1, 100}}));
}

TEST(Axes, UnterminatedHostLabelIsCutAt19) {
  AxisFixture f;
  f.hdr().axisH.majorStep = 100;
  f.hdr().labelCallback = FarProcOf(UnterminatedLabel);
  win16::FaultTrap trap;
  EXPECT_NO_THROW(DrawHorizontalAxis(f.info()));
}

TEST(Axes, HiddenAxisDrawsNothing) {
  AxisFixture f;
  f.hdr().axisH.showLine = 0;
  f.hdr().labelCallback = FarProcOf(HostLabel);
  hostCalls.clear();
  // Taken after the fixture has painted the bitmap white; comparing all the data catches a stray
  // pixel anywhere.
  win16::Pixels before = win16::GetBitmapPixels(f.bitmap);
  EXPECT_EQ(DrawHorizontalAxis(f.info()), 1);
  EXPECT_TRUE(hostCalls.empty());
  EXPECT_EQ(win16::GetBitmapPixels(f.bitmap).data, before.data);
}

TEST(Legend, SizesByArrangement) {
  struct Case {
    const char* name;
    int16_t place;
    int16_t width, height;
  };
  // L = 27, third 9, half 13; texts "ab" and "abcd" are 14 and 28 units with every width 7.
  const Case cases[] = {
      {"row in the top margin", 1, (14 + 27 + 9 + 1) + (28 + 27 + 9 + 1) + 13, 27},
      {"row in the bottom margin", 4, 51 + 65 + 13, 27},
      {"vertical column on the left", 2, 27, 51 + 65 + 13},
      {"column of horizontal texts", 6, 28 + 27 + 9, 2 * 27},
      {"any other place is a column", 42, 64, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f;
    FarRecord<KDXLEGEND> legends(2);
    INITKDXLEGEND(legends.far());
    // The records lie back to back in one far block, so the second one starts sizeof(KDXLEGEND)
    // bytes after the first.
    INITKDXLEGEND(FarAdd(legends.far(), sizeof(KDXLEGEND)));
    std::memcpy(legends[0].text, "ab", 3);
    std::memcpy(legends[1].text, "abcd", 5);
    f.hdr().legends = legends.far();
    f.hdr().legendCount = 2;
    f.hdr().legendPlace = c.place;
    f.info().labelHeight = 27;
    f.info().resX = 200;
    f.info().labelTrueType = 1;
    for (int16_t& w : f.info().charWidths) w = 7;
    // In a row "ab" takes 14 + 27 + 9 + 1 = 51 and "abcd" 65, and 13 more makes 129. In a column
    // only the longest text sets the width, 28 + 27 + 9 = 64.
    LegendSize size = MeasureLegend(f.info());
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

TEST(Titles, BoxesFollowTheSubtitleAndTheLegend) {
  ChartFixture f;
  f.info().chartWidth = 1200;
  f.info().freeTop = 240;
  f.info().labelHeight = 27;
  int16_t bottom = 0;
  KDXTEXT main = MainTitleRequest(f.info(), &bottom);
  EXPECT_EQ(main.boxTop, 0);
  EXPECT_EQ(main.boxBottom, 240) << "no subtitle: the whole free strip";
  EXPECT_EQ(main.boxRight, 1200);
  EXPECT_EQ(main.bottomOut, &bottom);
  EXPECT_STREQ(main.faceName, "Arial Bold");
  EXPECT_EQ(main.pointSize, 18);
  std::memcpy(f.hdr().subTitle.text, "Sub", 4);
  f.hdr().legendPlace = 1;
  main = MainTitleRequest(f.info(), &bottom);
  EXPECT_EQ(main.boxTop, 27) << "below the legend's strip";
  // The two thirds are taken of the full 240, not of what the legend leaves: 240 * 2 / 3 = 160,
  // where 27 + 213 * 2 / 3 would give 169.
  EXPECT_EQ(main.boxBottom, 160) << "two thirds of the strip when a subtitle follows";
  KDXTEXT sub = SubTitleRequest(f.info(), 123);
  EXPECT_EQ(sub.boxTop, 123);
  EXPECT_EQ(sub.boxBottom, 123);
  EXPECT_STREQ(sub.faceName, "Arial Italic");
  EXPECT_EQ(sub.pointSize, 14);
  EXPECT_EQ(sub.bottomOut, nullptr);
}

}  // namespace
