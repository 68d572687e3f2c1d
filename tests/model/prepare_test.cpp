// The arithmetic of the device preparation: angles, chart size, position block, label height,
// free margins with the legend strip.
#include "model/prepare.h"

#include "tests/support/chart_fixture.h"

#include <gtest/gtest.h>

using namespace kdx;

namespace {

TEST(RenderPrepare, ViewAnglesClampedHeaderKept) {
  struct Case {
    int16_t in, want;
  };
  // Both limits, their neighbours on each side and the ends of the 16-bit range.
  const Case cases[] = {{75, 60},   {-90, -60}, {60, 60},      {-60, -60},     {61, 60},
                        {-61, -60}, {0, 0},     {32767, 60},   {-32768, -60},  {-59, -59}};
  for (Case c : cases) {
    SCOPED_TRACE(c.in);
    ChartFixture chart;
    chart.hdr().viewAngleH = c.in;
    chart.hdr().viewAngleV = static_cast<int16_t>(-c.in);
    SetViewAngles(chart.info());
    EXPECT_EQ(chart.info().angleH, c.want);
    // The expected value goes through ClampViewAngle because negation is not always a mirror:
    // -(-32768) wraps back to -32768 in 16 bits, so both angles become -60 in that row.
    EXPECT_EQ(chart.info().angleV, ClampViewAngle(static_cast<int16_t>(-c.in)));
    EXPECT_EQ(chart.hdr().viewAngleH, c.in) << "the header keeps its angle";
  }
}

TEST(RenderPrepare, ChartSizeInChartUnits) {
  ChartFixture chart;
  // At 8 chart units to the millimetre this is a chart of 150 x 130 mm.
  SetChartSize(chart.info());
  EXPECT_EQ(chart.info().chartWidth, 1200);
  EXPECT_EQ(chart.info().chartHeight, 1040);
}

TEST(RenderPrepare, FreeMarginsWithTheLegendStrip) {
  struct Case {
    const char* name;
    int16_t place, left, right, top, bottom;
  };
  // Default margins 20/15/30/25 mm; a label height of 27 units.
  const Case cases[] = {
      {"no legend strip", 0, 160, 120, 240, 200}, {"top", 1, 160, 120, 267, 200},
      {"left", 2, 187, 120, 240, 200},            {"right", 3, 160, 147, 240, 200},
      {"bottom", 4, 160, 120, 240, 227},          {"placement 5 adds nothing", 5, 160, 120, 240, 200},
      {"placement 9", 9, 160, 120, 240, 200},     {"a negative placement", -1, 160, 120, 240, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture chart;
    chart.hdr().legendPlace = c.place;
    chart.hdr().legendCount = 0;  // the strip is reserved even with no entries
    // SetFreeMargins reads the label height, so it has to be set before the call.
    chart.info().labelHeight = 27;
    SetFreeMargins(chart.info());
    EXPECT_EQ(chart.info().freeLeft, c.left);
    EXPECT_EQ(chart.info().freeRight, c.right);
    EXPECT_EQ(chart.info().freeTop, c.top);
    EXPECT_EQ(chart.info().freeBottom, c.bottom);
  }
}

TEST(RenderPrepare, PositionBlockSize) {
  struct Case {
    int16_t bars, wantCapacity;
    WORD wantBytes;
  };
  // Each bar gets 12 entries of 21 bytes: 200 bars make 2400 entries and 50400 bytes. At 201 the
  // capacity drops to 0, although 2412 entries would still fit in 16 bits, so the limit is on the
  // bars. A negative count gives 0 as well.
  const Case cases[] = {{0, 0, 0}, {1, 12, 252}, {200, 2400, 50400}, {201, 0, 0}, {-1, 0, 0}};
  for (Case c : cases) {
    SCOPED_TRACE(c.bars);
    int16_t capacity = PositionCapacity(c.bars);
    EXPECT_EQ(capacity, c.wantCapacity);
    EXPECT_EQ(PositionBlockBytes(capacity), c.wantBytes) << "unsigned 16 bits: 50 400 is no negative size";
  }
}

TEST(RenderPrepare, ResolutionAndChartPixels) {
  struct Case {
    const char* name;
    int16_t pixels, millimetres, wantRes, wantWidth, wantHeight;
  };
  // The default chart is 1200 x 1040 chart units.
  const Case cases[] = {
      {"display 640 pixels on 208 mm", 640, 208, 76, 456, 395},
      {"printer at 300 dpi on A4", 2480, 210, 295, 1770, 1534},
      {"metafile resolution", 720, 25, 720, 4320, 3744},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t res = DeviceResolution(c.pixels, c.millimetres);
    EXPECT_EQ(res, c.wantRes);
    EXPECT_EQ(DevicePixels(1200, res), c.wantWidth);
    EXPECT_EQ(DevicePixels(1040, res), c.wantHeight);
  }
}

TEST(RenderPrepare, LabelHeightInChartUnitsPlusOne) {
  struct Case {
    const char* name;
    int16_t tmHeight, resY, want;
  };
  // The height is converted with 200 chart units per 25 mm, truncated, and then raised by one: 16
  // * 200 / 96 = 33, plus 1 is 34. The extra unit means that even a height of 0 gives 1.
  const Case cases[] = {
      {"16 pixels at 96 per 25 mm", 16, 96, 34},
      {"13 pixels at 96 truncates 27.08", 13, 96, 28},
      {"42 pixels at 300", 42, 300, 29},
      {"metafile: 133 at 720", 133, 720, 37},
      {"no height", 0, 96, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LabelHeight(c.tmHeight, c.resY), c.want);
  }
}

}  // namespace
