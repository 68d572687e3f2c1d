// Face primitives: projected corners, outline-only faces, and one hit-test entry per request.
#include "draw/face.h"
#include "kdx/kdx.h"
#include "tests/draw/draw_fixture.h"

#include <gtest/gtest.h>

using namespace kdx;

namespace {

// A 20 x 10 face at the axes' origin, front side, in chart units.
const POINT3D kFace[4] = {{0, 0, 0}, {0, 10, 0}, {20, 10, 0}, {20, 0, 0}};

TEST(DrawFace, FillsAndOutlinesAtTheProjectedCorners) {
  DrawFixture f;
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_EQ(DrawFace(f.info(), kFace, RGB(0, 0, 255), red), 1);
  // The caller owns the brush: DrawFace only paints with it, and deleting it here leaves the
  // pixels in place.
  DeleteObject(red);
  // Chart (0, 0) is device (50, 150); y grows upward in the chart.
  EXPECT_EQ(f.Pixel(60, 145), RGB(255, 0, 0)) << "inside";
  EXPECT_EQ(f.Pixel(50, 150), RGB(0, 0, 255)) << "outline at the first corner";
  // The outline lies on the projected edge itself: 150 - 10 = 140 is still the pen's colour, and
  // 139 is background.
  EXPECT_EQ(f.Pixel(60, 140), RGB(0, 0, 255)) << "top edge at y = 10";
  EXPECT_EQ(f.Pixel(60, 139), RGB(255, 255, 255)) << "above the face";
}

TEST(DrawFace, BrushZeroDrawsTheOutlineOnly) {
  DrawFixture f;
  EXPECT_EQ(DrawFace(f.info(), kFace, RGB(0, 0, 0), 0), 1);
  EXPECT_EQ(f.Pixel(60, 145), RGB(255, 255, 255)) << "the inside keeps what was there";
  EXPECT_EQ(f.Pixel(50, 145), RGB(0, 0, 0));
}

TEST(DrawFace, RecordsOneEntryPerRequest) {
  DrawFixture f(1);
  f.GivePositions(2);
  // Counted after the fixture and the position block exist, so only what the DrawFace calls leave
  // behind would change it.
  win16::LiveCounts before = win16::GetLiveCounts();
  DrawFace(f.info(), kFace, 0, 0);
  EXPECT_EQ(+f.hdr().positionCount, 0) << "no request, no entry";

  // Setting an id of 0 or more is the request. The next recorded face takes it and puts back -1,
  // the fixture's starting value, so the third draw adds nothing.
  f.info().currentPositionId = 7;
  DrawFace(f.info(), kFace, 0, 0);
  EXPECT_EQ(+f.hdr().positionCount, 1);
  EXPECT_EQ(+f.info().currentPositionId, -1);
  DrawFace(f.info(), kFace, 0, 0);
  EXPECT_EQ(+f.hdr().positionCount, 1) << "one request records exactly one face";

  const KDXPOS& e = *win16::ResolveFar<KDXPOS>(f.hdr().positions);
  EXPECT_EQ(+e.id, 7);
  EXPECT_EQ(+e.shape, 0);
  EXPECT_EQ(+e.pointCount, 4);
  // Corners are stored as x, y pairs in the order of kFace: (20, 10) becomes 50 + 20 = 70 and 150
  // - 10 = 140.
  const int16_t want[8] = {50, 150, 50, 140, 70, 140, 70, 150};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(+e.geometry[i], want[i]) << "coordinate " << i;
  EXPECT_EQ(win16::GetLiveCounts(), before) << "pens are made and deleted per face";
}

TEST(DrawFace, FullBlockDrawsButKeepsTheRequest) {
  DrawFixture f(1);
  f.GivePositions(1);
  f.info().currentPositionId = 0;
  DrawFace(f.info(), kFace, 0, 0);
  // The only entry is taken, so this request cannot be met. The id stays 3, where a successful
  // recording would reset it to -1.
  f.info().currentPositionId = 3;
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  DrawFace(f.info(), kFace, 0, red);
  DeleteObject(red);
  EXPECT_EQ(+f.hdr().positionCount, 1);
  EXPECT_EQ(+f.info().currentPositionId, 3);
  EXPECT_EQ(f.Pixel(60, 145), RGB(255, 0, 0)) << "drawn all the same";
}

TEST(DrawFace, PenFailureDrawsNothingAndDropsTheRequest) {
  DrawFixture f(1);
  f.GivePositions(4);
  f.info().currentPositionId = 0;
  win16::ClearMessageBoxLog();
  // The brush has to exist before the budget drops to 0, since creating it needs a GDI object as
  // well.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  win16::SetGdiObjectBudget(0);
  int16_t drawn = DrawFace(f.info(), kFace, 0, red);
  int16_t edge = DrawEdge(f.info(), kFace, 0);
  // The budget is lifted before any check, because a failing ASSERT leaves the test at once and
  // would otherwise carry the limit into later tests.
  win16::SetGdiObjectBudget(-1);
  DeleteObject(red);
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(edge, 0);
  // One message from the face and one from the edge; the size is asserted first because the next
  // lines index the log.
  ASSERT_EQ(win16::MessageBoxLog().size(), 2u);
  EXPECT_EQ(win16::MessageBoxLog()[0].text, "Error Creating Pen to Draw the Plane");
  EXPECT_EQ(win16::MessageBoxLog()[1].text, "Error Creating Pen to Draw the Plane");
  EXPECT_EQ(f.Pixel(60, 145), RGB(255, 255, 255)) << "nothing drawn";
  EXPECT_EQ(+f.hdr().positionCount, 0) << "nothing recorded";
  // A request left standing would record the next face drawn, perhaps a plane, under this bar.
  EXPECT_EQ(+f.info().currentPositionId, -1);
}

TEST(DrawEdge, OnePixelLineBetweenProjectedPoints) {
  DrawFixture f;
  // The line runs from device y 150 up to 150 - 40 = 110. GDI leaves out the end point, so 111 is
  // the last pixel painted.
  const POINT3D ends[2] = {{0, 0, 0}, {0, 40, 0}};
  EXPECT_EQ(DrawEdge(f.info(), ends, RGB(0, 128, 0)), 1);
  EXPECT_EQ(f.Pixel(50, 150), RGB(0, 128, 0));
  EXPECT_EQ(f.Pixel(50, 111), RGB(0, 128, 0));
  EXPECT_EQ(f.Pixel(50, 110), RGB(255, 255, 255)) << "the end point is not painted";
  EXPECT_EQ(f.Pixel(51, 130), RGB(255, 255, 255)) << "one pixel wide";
}

TEST(DrawEdge, DepthShiftsWithTheViewAngles) {
  DrawFixture f;
  f.info().angleH = 20;
  f.info().angleV = 25;
  // Both points lie at depth 24, which moves the start from (50, 150) to (58, 140). The end is 9
  // higher, at 131, and as the end point is left out, painting stops at 132.
  const POINT3D back[2] = {{0, 0, 24}, {0, 10, 24}};
  DrawEdge(f.info(), back, RGB(0, 0, 0));
  // z 24 moves right by 24 * 1400 >> 12 = 8 and up by 24 * 1731 >> 12 = 10; y 10 shortens to
  // 10 * 3712 >> 12 = 9.
  EXPECT_EQ(f.Pixel(58, 140), RGB(0, 0, 0));
  EXPECT_EQ(f.Pixel(58, 132), RGB(0, 0, 0));
  EXPECT_EQ(f.Pixel(58, 131), RGB(255, 255, 255));
}

}  // namespace
