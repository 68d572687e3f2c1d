// Scales of the default chart and the layout of bar bodies and markers in chart units.
#include "model/layout.h"

#include "tests/support/chart_fixture.h"

#include <gtest/gtest.h>

using namespace kdx;

namespace {

// One default chart with `count` bars, checked and scaled.
struct ScaledChart : ChartFixture {
  explicit ScaledChart(int16_t count = 1, int16_t barAxis = 0) : ChartFixture(count) {
    hdr().barAxis = barAxis;
    Prepare();
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(ComputeScales(info()), 1);
  }
};

// The plot is what the free margins leave: 1200 - 160 - 120 = 920 across and 1040 - 240 - 227 =
// 573 down, where 227 is the 200-unit bottom margin plus 27 for the legend strip. The origin lies
// at the plot's lower left corner, 240 + 573 = 813 below the top edge.
TEST(LayoutScales, DefaultChart) {
  ScaledChart chart;
  const KDXINFO& i = chart.info();
  EXPECT_EQ(i.chartWidth, 1200);
  EXPECT_EQ(i.chartHeight, 1040);
  EXPECT_EQ(i.spanH, 100);
  EXPECT_EQ(i.plotWidth, 920);
  EXPECT_EQ(i.axisOriginX, 160);
  EXPECT_EQ(i.spanV, 100);
  EXPECT_EQ(i.plotHeight, 573);
  EXPECT_EQ(i.axisOriginY, 813);
}

TEST(LayoutScales, OriginInsideTheAxes) {
  ChartFixture chart;
  KDXHDR& h = chart.hdr();
  h.axisH.minimum = -50;
  h.axisH.origin = 0;
  h.axisH.maximum = 150;
  h.axisV.minimum = -20;
  h.axisV.origin = 10;
  h.axisV.maximum = 80;
  chart.Prepare();
  ASSERT_EQ(ComputeScales(chart.info()), 1);
  const KDXINFO& i = chart.info();
  EXPECT_EQ(i.spanH, 200);
  // The origin lies 50 of 200 units into the horizontal axis: 230 + 160 = 390. The vertical one is
  // measured from the maximum instead, 80 - 10 = 70 of 100 units: 401 + 240 = 641.
  EXPECT_EQ(i.axisOriginX, 50 * 920 / 200 + 160);
  EXPECT_EQ(i.spanV, 100);
  EXPECT_EQ(i.axisOriginY, 70 * 573 / 100 + 240) << "measured down from the top edge";
  struct Case {
    int16_t value, wantH, wantV;
  };
  // Truncation toward zero on both sides of the origin: -7 * 920 / 200 = -32.2 gives -32.
  for (Case c : {Case{-7, -32, -97}, Case{0, 0, -57}, Case{10, 46, 0}, Case{150, 690, 802}, Case{-50, -230, -343}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ScaleH(i, c.value), c.wantH);
    EXPECT_EQ(ScaleV(i, c.value), c.wantV);
  }
}

// Axis values scale with the plot, while sizes in millimetres count 8 units each. Position 10
// gives x = 10 * 920 / 100 = 92, low 20 gives y = 20 * 573 / 100 = 114, and the span of 50 gives a
// height of 286. The width of 48 is 6 mm. The deepest bar is z plus depth, 24 + 48 = 72.
TEST(LayoutBars, WorkedVerticalBar) {
  ScaledChart chart;
  KDXBAR& b = chart.bar(0);
  b.position = 10;
  b.low = 20;
  b.high = 70;
  b.open = 70;
  b.close = 30;
  ASSERT_EQ(LayoutBars(chart.info()), 1);
  const KDXBARLAYOUT& L = chart.layout(0);
  EXPECT_EQ(L.x, 92);
  EXPECT_EQ(L.y, 114);
  EXPECT_EQ(L.z, 24);
  EXPECT_EQ(L.width, 48);
  EXPECT_EQ(L.height, 286);
  EXPECT_EQ(L.depth, 48);
  // Open marker at the high end: 401 lies above the body's top at 400, so no thickness is left.
  EXPECT_EQ(L.openX, 92 - 16);
  EXPECT_EQ(L.openY, 401);
  EXPECT_EQ(L.openWidth, 16);
  EXPECT_EQ(L.openHeight, 0);
  // Close marker right of the body, full thickness.
  EXPECT_EQ(L.closeX, 92 + 48);
  EXPECT_EQ(L.closeY, 171);
  EXPECT_EQ(L.closeWidth, 16);
  EXPECT_EQ(L.closeHeight, 8);
  EXPECT_EQ(chart.info().deepestBar, 72);
}

TEST(LayoutBars, MarkerThicknessIsCutAtTheHighEnd) {
  ScaledChart chart;
  KDXBAR& b = chart.bar(0);
  b.low = 20;
  b.high = 70;
  b.openWidth = 3;  // 24 units from its value upward
  // A length of 0 leaves out the close marker, so only the open marker is in play.
  b.closeLength = 0;
  struct Case {
    int16_t open, wantY, wantHeight;
  };
  // The body's top is at 114 + 286 = 400.
  for (Case c : {Case{20, 114, 24}, Case{66, 378, 22}, Case{69, 395, 5}, Case{70, 401, 0}}) {
    SCOPED_TRACE(c.open);
    b.open = c.open;
    ASSERT_EQ(LayoutBars(chart.info()), 1);
    EXPECT_EQ(chart.layout(0).openY, c.wantY);
    EXPECT_EQ(chart.layout(0).openHeight, c.wantHeight);
  }
}

TEST(LayoutBars, HorizontalBarsPutMarkersBelowAndAbove) {
  // Both nonzero values, one of them negative, must give the same horizontal layout.
  for (int16_t barAxis : {int16_t{1}, int16_t{-3}}) {
    SCOPED_TRACE(barAxis);
    ScaledChart chart(1, barAxis);
    KDXBAR& b = chart.bar(0);
    b.position = 50;
    b.low = 10;
    b.high = 60;
    b.open = 20;
    b.close = 59;
    b.openLength = 3;
    b.closeLength = 2;
    b.openWidth = 1;
    b.closeWidth = 2;
    ASSERT_EQ(LayoutBars(chart.info()), 1);
    // With the axes swapped, the position scales on the height, 50 * 573 / 100 = 286, and the
    // values on the width. A marker's length now becomes its height and its thickness its width.
    const KDXBARLAYOUT& L = chart.layout(0);
    EXPECT_EQ(L.x, 92);
    EXPECT_EQ(L.y, 286);
    EXPECT_EQ(L.width, 460);
    EXPECT_EQ(L.height, 48);
    EXPECT_EQ(L.openX, 184);
    EXPECT_EQ(L.openY, 286 - 24) << "below the body, as long as openLength";
    EXPECT_EQ(L.openWidth, 8);
    EXPECT_EQ(L.openHeight, 24);
    EXPECT_EQ(L.closeX, 542);
    EXPECT_EQ(L.closeY, 286 + 48) << "above the body";
    // The close marker starts at 59 * 920 / 100 = 542 and the body ends at 92 + 460 = 552, so 10
    // of the 16 units of its 2 mm are left.
    EXPECT_EQ(L.closeWidth, 552 - 542) << "cut at the body's right end";
    EXPECT_EQ(L.closeHeight, 16);
  }
}

// (high - low) is scaled as one difference: 1 * 573 / 100 = 5, where 11 - 5 would give 6.
TEST(LayoutBars, ValueSpanScaledAsADifference) {
  ScaledChart chart;
  chart.bar(0).low = 1;
  chart.bar(0).high = 2;
  chart.bar(0).open = chart.bar(0).close = 1;
  ASSERT_EQ(LayoutBars(chart.info()), 1);
  EXPECT_EQ(chart.layout(0).y, 5);
  EXPECT_EQ(chart.layout(0).height, 5);
}

TEST(LayoutBars, NegativeWidthInValueUnits) {
  struct Case {
    const char* name;
    int16_t barAxis, width, wantWidth, wantHeight;
  };
  // A negative width counts in units of the axis across the bar, so it scales with the plot: 5 *
  // 920 / 100 = 46 for a vertical bar, 5 * 573 / 100 = 28 for a horizontal one. Zero and positive
  // widths are millimetres at 8 units each. The other dimension is the value span of 50 and does
  // not depend on the width.
  const Case cases[] = {
      {"vertical, -5 of 100 on 920 units", 0, -5, 46, 286},
      {"horizontal, -5 of 100 on 573 units", 1, -5, 460, 28},
      {"vertical, -1 truncates", 0, -1, 9, 286},
      {"vertical, 0 mm", 0, 0, 0, 286},
      {"horizontal, 6 mm", 1, 6, 460, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScaledChart chart(1, c.barAxis);
    KDXBAR& b = chart.bar(0);
    b.position = 10;
    b.low = 20;
    b.high = 70;
    b.open = b.close = 20;
    b.width = c.width;
    ASSERT_EQ(LayoutBars(chart.info()), 1);
    EXPECT_EQ(chart.layout(0).width, c.wantWidth);
    EXPECT_EQ(chart.layout(0).height, c.wantHeight);
  }
}

TEST(LayoutBars, AbsentMarkersLeaveTheirFieldsAlone) {
  ScaledChart chart;
  chart.bar(0).openLength = 0;
  chart.bar(0).closeLength = -2;
  // Values far outside the axes pass, because a marker with a length of zero or less is not
  // checked at all.
  chart.bar(0).open = 500;
  chart.bar(0).close = -500;
  ASSERT_EQ(LayoutBars(chart.info()), 1);
  const KDXBARLAYOUT& L = chart.layout(0);
  // The pattern the fields held before the call. Code that reads a layout must look at the
  // marker's length first, since the fields of an absent marker hold no position.
  const int16_t junk = static_cast<int16_t>(0xA5A5);
  for (int16_t v : {L.openX, L.openY, L.openWidth, L.openHeight, L.closeX, L.closeY, L.closeWidth, L.closeHeight})
    EXPECT_EQ(v, junk);
}

// The depth that counts is the far face, z plus depth: (3 + 6) * 8 = 72 against (10 + 2) * 8 = 96.
// The second bar wins although its own depth is smaller.
TEST(LayoutBars, DeepestBar) {
  ScaledChart chart(2);
  chart.bar(0).z = 3;
  chart.bar(0).depth = 6;
  chart.bar(1).z = 10;
  chart.bar(1).depth = 2;
  ASSERT_EQ(LayoutBars(chart.info()), 1);
  EXPECT_EQ(chart.info().deepestBar, 96);
}

TEST(LayoutBars, NoBars) {
  ScaledChart chart(0);
  // Without bars there is no layout block, so LayoutBars must succeed without touching the null
  // pointer.
  ASSERT_EQ(chart.info().layouts, 0u);
  win16::ClearMessageBoxLog();
  EXPECT_EQ(LayoutBars(chart.info()), 1);
  EXPECT_EQ(chart.info().deepestBar, 0);
  EXPECT_TRUE(MessageTexts().empty());
}

// A failed check must leave nothing a release could take for a brush.
TEST(LayoutBars, BrushHandlesStayEmptyWhenACheckFails) {
  struct Case {
    const char* name;
    int16_t low, high;
  };
  for (Case c : {Case{"bar values fail", 50, 40}, Case{"bar extent fails", -10, 40}}) {
    SCOPED_TRACE(c.name);
    ScaledChart chart(2);
    // Only the second bar is bad, so the handles of the good first bar are covered too. Fields
    // nobody writes hold junk here, so the zeros must have been stored before the check failed.
    chart.bar(1).low = c.low;
    chart.bar(1).high = c.high;
    chart.bar(1).open = chart.bar(1).close = c.high;
    LayoutBars(chart.info());
    for (int16_t i = 0; i < 2; ++i) {
      EXPECT_EQ(chart.layout(i).frontBrush, 0);
      EXPECT_EQ(chart.layout(i).sideBrush, 0);
    }
  }
}

TEST(LayoutBars, ExtentFailureLeavesEveryBarLaidOut) {
  ScaledChart chart(2);
  // One past the axis maximum of 100. The bar is still scaled, 101 * 920 / 100 = 929, and the loop
  // goes on to the second bar; only the result of 0 reports the failure.
  chart.bar(0).position = 101;
  chart.bar(1).position = 50;
  chart.bar(1).low = 20;
  chart.bar(1).high = 70;
  chart.bar(1).open = chart.bar(1).close = 20;
  EXPECT_EQ(LayoutBars(chart.info()), 0);
  EXPECT_EQ(chart.layout(0).x, 929);
  EXPECT_EQ(chart.layout(1).x, 460);
  EXPECT_EQ(chart.layout(1).height, 286);
}

}  // namespace

namespace {

TEST(LayoutBrushes, MadeFromEachBarsBrushes) {
  win16::LiveCounts before = win16::GetLiveCounts();
  {
    ScaledChart chart(2);
    for (int16_t i = 0; i < 2; ++i) {
      chart.bar(i).position = static_cast<int16_t>(20 * i);
      chart.bar(i).frontBrush = LOGBRUSH{BS_SOLID, RGB(200, 10, 30), 0};
      // The green part differs per bar, 60 and 61, so a brush stored with the wrong bar would
      // show.
      chart.bar(i).sideBrush = LOGBRUSH{BS_HATCHED, RGB(5, static_cast<BYTE>(60 + i), 90), HS_CROSS};
    }
    ASSERT_EQ(LayoutBars(chart.info()), 1);
    EXPECT_EQ(win16::GetLiveCounts().gdiObjects, before.gdiObjects + 4);
    for (int16_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      LOGBRUSH front{}, side{};
      ASSERT_EQ(GetObject(chart.layout(i).frontBrush, sizeof front, &front), static_cast<int16_t>(sizeof front));
      ASSERT_EQ(GetObject(chart.layout(i).sideBrush, sizeof side, &side), static_cast<int16_t>(sizeof side));
      EXPECT_EQ(UINT{front.lbStyle}, BS_SOLID);
      EXPECT_EQ(COLORREF{front.lbColor}, RGB(200, 10, 30));
      EXPECT_EQ(UINT{side.lbStyle}, BS_HATCHED);
      EXPECT_EQ(COLORREF{side.lbColor}, RGB(5, static_cast<BYTE>(60 + i), 90));
      EXPECT_EQ(int16_t{side.lbHatch}, HS_CROSS);
    }
    // Deleting also zeroes the handles, so none is left pointing to a deleted brush.
    DeleteBarBrushes(chart.info());
    EXPECT_EQ(win16::GetLiveCounts().gdiObjects, before.gdiObjects);
    EXPECT_EQ(chart.layout(0).frontBrush, 0);
  }
  EXPECT_EQ(win16::GetLiveCounts(), before);
}

TEST(LayoutBrushes, ABrushThatCannotBeMadeIsZero) {
  ScaledChart chart;
  // No brush style has the number 77, so creation fails. The layout still returns 1 without a
  // message, and the side brush is made regardless; users of a layout have to expect a zero
  // handle.
  chart.bar(0).frontBrush = LOGBRUSH{77, RGB(1, 2, 3), 0};
  win16::ClearMessageBoxLog();
  ASSERT_EQ(LayoutBars(chart.info()), 1) << "brush creation is not checked";
  EXPECT_EQ(chart.layout(0).frontBrush, 0);
  EXPECT_NE(chart.layout(0).sideBrush, 0);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST(LayoutBrushes, NoneMadeWithoutBarsOrAfterAFailedCheck) {
  win16::LiveCounts before = win16::GetLiveCounts();
  ScaledChart none(0);
  EXPECT_EQ(LayoutBars(none.info()), 1);
  ScaledChart faulty(2);
  // The first bar is valid, yet no brush is made for it either: brushes come only after all bars
  // have passed. Deleting then meets zero handles and changes nothing.
  faulty.bar(1).position = 101;
  EXPECT_EQ(LayoutBars(faulty.info()), 0);
  EXPECT_EQ(win16::GetLiveCounts().gdiObjects, before.gdiObjects);
  DeleteBarBrushes(faulty.info());
  EXPECT_EQ(win16::GetLiveCounts().gdiObjects, before.gdiObjects);
}

}  // namespace
