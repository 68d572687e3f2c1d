// The sine table, SinDeg and CosDeg, ProjectPoint with its free margins, and ToDevice.
#include "model/projection.h"

#include "library/module.h"
#include "tests/support/chart_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kdx;

namespace {

void RefillSineTable() {
  // Without clearing the flag, FillSineTable would return at once and keep whatever an earlier
  // test left in the table.
  sineTableReady = 0;
  FillSineTable();
}

TEST(ProjectionSineTable, RowsOfTheTenDecimalConstant) {
  RefillSineTable();
  EXPECT_EQ(sineTableReady, 1);
  struct Case {
    int16_t degrees, want;
  };
  // Entries are the sine times 4096, truncated toward zero. Exact halves therefore depend on the
  // last digits of the constant: 30 degrees falls just short and gives 2047, while 150 gives 2048.
  // Code must not assume that mirrored angles have equal entries.
  const Case cases[] = {{0, 0},      {1, 71},     {30, 2047},  {45, 2896},   {60, 3547},
                        {90, 4096},  {150, 2048}, {180, 0},    {210, -2047}, {270, -4096},
                        {300, -3547}, {330, -2048}, {360, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(sineTable[c.degrees], c.want);
  }
}

// A full-precision table, truncated the same way, differs in exactly two entries.
TEST(ProjectionSineTable, DiffersFromFullPrecisionOnlyAt150And210) {
  RefillSineTable();
  for (int i = 0; i <= 360; ++i) {
    SCOPED_TRACE(i);
    int16_t full = static_cast<int16_t>(std::sin(i * (std::acos(-1.0) / 180.0)) * 4096.0);
    // The difference is +1 in both places: 2048 against 2047 at 150 degrees, and -2047 against
    // -2048 at 210.
    EXPECT_EQ(sineTable[i] - full, (i == 150 || i == 210) ? 1 : 0);
  }
}

TEST(ProjectionSineTable, FilledOncePerLoad) {
  RefillSineTable();
  // No sine gives 999 at this entry, so its survival proves that the second call wrote nothing.
  sineTable[1] = 999;
  FillSineTable();
  EXPECT_EQ(sineTable[1], 999) << "a ready table is not filled again";
  RefillSineTable();
  EXPECT_EQ(sineTable[1], 71);
}

TEST(ProjectionAngles, SinAndCosEdgeCases) {
  // The table must be filled before the cases are built, since one expected value is itself
  // computed with SinDeg.
  RefillSineTable();
  struct Case {
    const char* name;
    int16_t (*fn)(int16_t);
    int16_t degrees, want;
  };
  // The cosine is read as the sine of 90 minus the angle, so cos 60 takes the entry for 30, 2047,
  // and cos -60 the entry for 150, 2048. Negative angles are brought into range by whole turns:
  // -32768 is 91 turns and 8 degrees back, which reads entry 352.
  const Case cases[] = {
      {"cos 60", CosDeg, 60, 2047},       {"cos -60", CosDeg, -60, 2048},   {"sin 30", SinDeg, 30, 2047},
      {"sin -30", SinDeg, -30, -2048},    {"sin -60 reads 300", SinDeg, -60, -3547},
      {"sin 360 reads 360", SinDeg, 360, 0}, {"sin 450 reads 90", SinDeg, 450, 4096},
      {"sin -360 reads 0", SinDeg, -360, 0}, {"sin 721 reads 1", SinDeg, 721, 71},
      {"sin -32768 reads 352", SinDeg, -32768, -570},
      {"cos -32768: 90 + 32768 wraps in 16 bits", CosDeg, -32768, SinDeg(static_cast<int16_t>(-32678))},
      {"cos 0", CosDeg, 0, 4096},         {"cos 20", CosDeg, 20, 3848},     {"cos 25", CosDeg, 25, 3712},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fn(c.degrees), c.want);
  }
}

// Every 16-bit angle reads the entry of its angle modulo 360 (entries 0 and 360 are both 0).
TEST(ProjectionAngles, EveryAngleReadsItsEntryModulo360) {
  RefillSineTable();
  // The counter is an int because an int16_t could never pass 32767 and end the loop.
  for (int a = -32768; a <= 32767; ++a) {
    // In C++ the remainder takes the sign of the dividend, so -60 % 360 is -60; adding 360 and
    // reducing again gives 300.
    int entry = ((a % 360) + 360) % 360;
    if (SinDeg(static_cast<int16_t>(a)) != sineTable[entry]) {
      ADD_FAILURE() << "angle " << a;
      // One report is enough; a broken reduction could otherwise print tens of thousands.
      break;
    }
  }
}

struct Projected {
  int16_t x, y;
};

// Returns the point relative to the axis origin, with y upward. The info is not const because
// ProjectPoint also lowers its free margins, so successive calls on one chart influence each
// other.
Projected Project(KDXINFO& info, int16_t x, int16_t y, int16_t z) {
  POINT out{};
  EXPECT_EQ(ProjectPoint(info, POINT3D{x, y, z}, out), 1);
  return {out.x, out.y};
}

// A chart whose free margins are wide, so that projections of small points leave them alone.
void WideChart(ChartFixture& chart, int16_t angleH, int16_t angleV) {
  // Prepare comes first, because it fills the same info that the lines below override.
  chart.Prepare();
  KDXINFO& i = chart.info();
  i.angleH = angleH;
  i.angleV = angleV;
  i.axisOriginX = 600;
  i.axisOriginY = 500;
  i.chartWidth = 1200;
  i.chartHeight = 1040;
  // A margin changes only when a point comes closer to the edge than its value, so at 0 only a
  // point outside the chart can alter it.
  i.freeLeft = i.freeRight = i.freeTop = i.freeBottom = 0;
}

TEST(ProjectPoint, WorkedExamples) {
  ChartFixture chart;
  WideChart(chart, 20, 25);
  struct Case {
    const char* name;
    POINT3D p;
    int16_t wantX, wantY;
  };
  // Each coordinate is one sum shifted right by 12. For the worked point x is (80 * 3848 + 24 *
  // 1400) >> 12 = 83 and y is (160 * 3712 + 24 * 1731) >> 12 = 155. A depth of -1 gives -1400 >>
  // 12 = -1, where a division would give 0.
  const Case cases[] = {
      {"worked point", {80, 160, 24}, 83, 155},
      {"the shift rounds toward minus infinity", {0, 0, -1}, -1, -1},
      {"front origin", {0, 0, 0}, 0, 0},
      {"depth only: 4096 * 1400 >> 12", {0, 0, 4096}, 1400, 1731},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Projected got = Project(chart.info(), c.p.x, c.p.y, c.p.z);
    EXPECT_EQ(got.x, c.wantX);
    EXPECT_EQ(got.y, c.wantY);
  }
}

TEST(ProjectPoint, NegativeAnglesMoveDeeperPointsLeftAndDown) {
  ChartFixture chart;
  WideChart(chart, -20, -25);
  // sin -20 is -1400 and sin -25 is -1731: 48 * -1400 >> 12 = -17, 48 * -1731 >> 12 = -21.
  Projected got = Project(chart.info(), 0, 0, 48);
  // -67200 / 4096 is -16.4; the shift gives -17, where truncation would give -16.
  EXPECT_EQ(got.x, -17);
  EXPECT_EQ(got.y, -21);
}

TEST(ProjectPoint, ZeroAnglesKeepXAndY) {
  ChartFixture chart;
  WideChart(chart, 0, 0);
  for (int16_t x = -500; x <= 500; x = static_cast<int16_t>(x + 37)) {
    for (int16_t z = -300; z <= 300; z = static_cast<int16_t>(z + 61)) {
      // With cosine 4096 and sine 0 the shift is exact and the depth drops out, so x and y must
      // come back unchanged.
      Projected got = Project(chart.info(), x, static_cast<int16_t>(-x / 2), z);
      ASSERT_EQ(got.x, x);
      ASSERT_EQ(got.y, -x / 2);
    }
  }
}

TEST(ProjectPoint, ResultKeepsTheLow16Bits) {
  ChartFixture chart;
  WideChart(chart, 0, 0);
  // At 60 degrees: (32767 * 3547 + 32767 * 2047) >> 12 = 44 750, whose low 16 bits are -20 786.
  chart.info().angleH = 60;
  Projected got = Project(chart.info(), 32767, 0, 32767);
  EXPECT_EQ(got.x, -20786);
}

TEST(ProjectPoint, FreeMarginsFollowTheProjectedPoints) {
  ChartFixture chart;
  chart.Prepare();
  KDXINFO& i = chart.info();
  i.angleH = 20;
  i.angleV = 25;
  i.axisOriginX = 160;
  i.axisOriginY = 813;
  // The worked point lands at (243, 658): inside the default margins, nothing changes.
  Project(i, 80, 160, 24);
  EXPECT_EQ(i.freeLeft, 160);
  EXPECT_EQ(i.freeRight, 120);
  EXPECT_EQ(i.freeTop, 240);
  EXPECT_EQ(i.freeBottom, 227);
  // Left of the chart's left edge: freeLeft becomes negative. Straight on, X = 160 + x.
  i.angleH = 0;
  i.angleV = 0;
  // X is 160 - 200 = -40, which is also the new distance from the left edge.
  Project(i, -200, 0, 0);
  EXPECT_EQ(i.freeLeft, -40);
  // Above the top edge and right of the right edge.
  Project(i, 1100, 900, 0);
  EXPECT_EQ(i.freeRight, -60);
  EXPECT_EQ(i.freeTop, -87);
  EXPECT_EQ(i.freeLeft, -40) << "a point farther right leaves freeLeft alone";
  // Below the bottom edge.
  Project(i, 0, -300, 0);
  EXPECT_EQ(i.freeBottom, -73);
  EXPECT_EQ(i.freeTop, -87);
}

// Over many points the margins never grow, and each ends at the smallest distance seen.
TEST(ProjectPoint, FreeMarginsOnlyDecrease) {
  ChartFixture chart;
  chart.Prepare();
  KDXINFO& i = chart.info();
  i.angleH = -35;
  i.angleV = 50;
  i.axisOriginX = 160;
  i.axisOriginY = 813;
  int16_t left = i.freeLeft, right = i.freeRight, top = i.freeTop, bottom = i.freeBottom;
  // A fixed seed and wrapping unsigned arithmetic give the same points on every run.
  uint32_t seed = 12345;
  for (int n = 0; n < 2000; ++n) {
    seed = seed * 1103515245u + 12345u;
    // The remainder becomes an int before 400 is taken off, because an unsigned difference could
    // not go negative. x runs from -400 to 1199, so points fall on both sides of the chart.
    int16_t x = static_cast<int16_t>(static_cast<int>((seed >> 8) % 1600) - 400);
    int16_t y = static_cast<int16_t>(static_cast<int>((seed >> 4) % 1400) - 300);
    int16_t z = static_cast<int16_t>(static_cast<int>(seed % 500) - 100);
    Projected p = Project(i, x, y, z);
    // The margins are modelled independently: the returned point is placed on the chart, y counted
    // down from the top, and each minimum is updated. Comparing after every point shows the first
    // one that differs.
    int16_t devX = static_cast<int16_t>(160 + p.x), devY = static_cast<int16_t>(813 - p.y);
    left = std::min<int16_t>(left, devX);
    right = std::min<int16_t>(right, static_cast<int16_t>(1200 - devX));
    top = std::min<int16_t>(top, devY);
    bottom = std::min<int16_t>(bottom, static_cast<int16_t>(1040 - devY));
    ASSERT_EQ(i.freeLeft, left);
    ASSERT_EQ(i.freeRight, right);
    ASSERT_EQ(i.freeTop, top);
    ASSERT_EQ(i.freeBottom, bottom);
  }
}

TEST(ProjectionToDevice, ChartUnitsToDevicePixels) {
  ChartFixture chart;
  KDXINFO& i = chart.info();
  struct Case {
    const char* name;
    int16_t originX, originY, res, px, py, wantX, wantY;
  };
  // The origin is added first, y is turned downward, and the sum is scaled by resolution / 200:
  // (160 + 83) * 96 / 200 = 116 and (813 - 155) * 96 / 200 = 315. The sum is cut to 16 bits before
  // scaling, so 30000 + 5000 becomes -30536, and the result is cut again afterwards.
  const Case cases[] = {
      {"worked point at 96", 160, 813, 96, 83, 155, 116, 315},
      {"metafile resolution", 160, 813, 720, 83, 155, 874, 2368},
      {"left of the chart truncates toward zero", 0, 0, 96, -7, 7, -3, -3},
      {"low 16 bits of the product", 0, 0, 720, 30000, -30000, static_cast<int16_t>(108000),
       static_cast<int16_t>(108000)},
      {"the chart-unit sum wraps to 16 bits first", 30000, -30000, 200, 5000, 5000, -30536, 30536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    i.axisOriginX = c.originX;
    i.axisOriginY = c.originY;
    i.resX = i.resY = c.res;
    POINT d = ToDevice(i, POINT{c.px, c.py});
    EXPECT_EQ(d.x, c.wantX);
    EXPECT_EQ(d.y, c.wantY);
  }
}

}  // namespace
