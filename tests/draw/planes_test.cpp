// Background and planes: the division sweep, the clip to the chart, planes never recorded.
#include "draw/planes.h"
#include "model/layout.h"
#include "tests/draw/draw_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kdx;

namespace {

// SweepDivisions starts at the origin twice, once walking down to the minimum and once walking up
// to the maximum, so the origin heads both runs in the expected lists. A step of zero or less has
// to yield nothing, because such a walk would never reach its limit.
TEST(DivisionSweep, OriginVisitedByBothDirections) {
  struct Case {
    const char* name;
    int16_t origin, minimum, maximum, step;
    std::vector<int16_t> want;
  };
  // With origin 10, range -25..30 and step 15, the downward walk gives 10, -5, -20 and stops
  // before -35; the upward walk gives 10, 25 and stops before 40. In the last case the value after
  // -30000 would be -60000, which does not fit in 16 bits and must end the walk instead of
  // wrapping back into the range.
  const Case cases[] = {
      {"default axis", 0, 0, 100, 20, {0, 0, 20, 40, 60, 80, 100}},
      {"origin inside", 10, -25, 30, 15, {10, -5, -20, 10, 25}},
      {"no step", 0, 0, 100, 0, {}},
      {"negative step", 0, 0, 100, -5, {}},
      {"near the 16-bit ends", 0, -32768, 32767, 30000, {0, -30000, 0, 30000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KDXAXIS axis{};
    axis.origin = c.origin, axis.minimum = c.minimum, axis.maximum = c.maximum, axis.majorStep = c.step;
    std::vector<int16_t> got;
    SweepDivisions(axis, true, true, [&](int16_t v) { got.push_back(v); });
    EXPECT_EQ(got, c.want);
  }
}

// The chart covers x 0..99 and y 0..59, so (99, 59) is its last filled pixel. The 200 by 200 red
// fill afterwards reaches beyond the chart on purpose: white at (150, 10) shows that the clip
// stays on the DC after the call returns.
TEST(ChartBackground, ClipsToTheChartAndFills) {
  DrawFixture f;
  f.info().chartWidth = 100;
  f.info().chartHeight = 60;
  f.hdr().chartBackColor = RGB(0, 0, 128);
  EXPECT_EQ(FillChartBackground(f.info()), 1);
  EXPECT_EQ(f.Pixel(99, 59), RGB(0, 0, 128));
  EXPECT_EQ(f.Pixel(100, 30), RGB(255, 255, 255)) << "right edge excluded";
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 200, 200};
  FillRect(f.dc, &all, red);
  DeleteObject(red);
  EXPECT_EQ(f.Pixel(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(f.Pixel(150, 10), RGB(255, 255, 255)) << "later drawing is clipped to the chart";
}

TEST(ChartBackground, NoClearLeavesThePicture) {
  DrawFixture f;
  f.info().chartWidth = f.info().chartHeight = 100;
  f.hdr().clearBackground = 0;
  FillChartBackground(f.info());
  EXPECT_EQ(f.Pixel(10, 10), RGB(255, 255, 255));
}

// A return of 1 does not mean that something was drawn, since the hidden axes in the second half
// give it too. The second fixture brings its own bitmap, so the blue of the first cannot show
// through there.
TEST(Planes, HiddenAxesDrawNothingAndNoPlaneIsRecorded) {
  DrawFixture f(1);
  f.GivePositions(12);
  f.info().currentPositionId = -1;
  f.info().deepestBar = 48;
  f.info().spanH = f.info().spanV = 100;
  f.info().plotWidth = f.info().plotHeight = 100;
  f.hdr().barBackColor = RGB(0, 0, 255);
  EXPECT_EQ(DrawBackPlane(f.info()), 1);
  EXPECT_EQ(DrawHorizontalAxisPlane(f.info(), PLANE_RIGHT), 1);
  EXPECT_EQ(DrawVerticalAxisPlane(f.info(), PLANE_TOP), 1);
  EXPECT_EQ(+f.hdr().positionCount, 0);
  // The back plane at depth 48 with angles 0 covers the plot: (50..150, 50..150) on the device.
  EXPECT_EQ(f.Pixel(100, 100), RGB(0, 0, 255));

  DrawFixture hidden(1);
  hidden.hdr().axisH.showLine = hidden.hdr().axisV.showLine = 0;
  hidden.info().spanH = hidden.info().spanV = hidden.info().plotWidth = hidden.info().plotHeight = 100;
  hidden.info().deepestBar = 48;
  EXPECT_EQ(DrawBackPlane(hidden.info()), 1);
  EXPECT_EQ(DrawHorizontalAxisPlane(hidden.info(), PLANE_LEFT), 1);
  EXPECT_EQ(hidden.Pixel(100, 100), RGB(255, 255, 255));
}

}  // namespace
