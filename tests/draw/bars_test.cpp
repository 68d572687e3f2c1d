// Box table, depth classes, the exchange sort and the faces each box draws and records.
#include "draw/bars.h"
#include "kdx/kdx.h"
#include "model/layout.h"
#include "tests/draw/draw_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

using namespace kdx;

namespace {

// Follows a chart's bars from layout to painted faces. BuildBoxTable turns each bar's layout into
// marker and body boxes, ClassifyBoxes gives them depth classes, SortBoxes writes the drawing
// order that BoxBefore's comparisons lead to, and DrawBox paints one box and records its faces.
// The steps share the tables in KDXINFO, so the box table has to be filled, by BuildBoxTable or by
// SetBox, before a later step reads it. Layout supplies bars whose open marker touches the body's
// left side and whose close marker touches its right.
KDXBARLAYOUT Layout(int16_t x, int16_t y, int16_t w, int16_t h) {
  KDXBARLAYOUT l{};
  l.x = x, l.y = y, l.z = 24, l.width = w, l.height = h, l.depth = 48;
  // The marker ends exactly at the body: x - 16 plus a width of 16 is x. For a bar at x = 0 it
  // therefore lies wholly at negative x, which the depth class test relies on.
  l.openX = static_cast<int16_t>(x - 16), l.openY = 40, l.openWidth = 16, l.openHeight = 8;
  l.closeX = static_cast<int16_t>(x + w), l.closeY = 60, l.closeWidth = 16, l.closeHeight = 8;
  return l;
}

TEST(BoxTable, MarkersAndBodyParts) {
  ChartFixture f(3);
  f.layout(0) = Layout(0, -20, 48, 50);  // crosses the origin: two parts
  f.layout(1) = Layout(100, 0, 48, 30);  // starts at the origin: whole
  f.layout(2) = Layout(200, -30, 48, 30);  // ends at the origin: whole
  // A marker length of 0 leaves that marker out of the table, so bar 1 keeps only its close marker
  // and bar 2 has none.
  f.bar(1).openLength = 0;
  f.bar(2).openLength = 0;
  f.bar(2).closeLength = 0;
  f.hdr().barAxis = 0;
  EXPECT_EQ(BuildBoxTable(f.info()), 1);
  struct Want {
    int16_t bar, kind, y, height;
  };
  // Boxes come bar by bar, markers before body. Bar 0 runs from -20 to 30 and is cut at 0 into
  // heights 20 and 30. Bars that only touch the origin stay whole, which gives 4 + 2 + 1 = 7
  // boxes.
  const Want want[] = {{0, BOX_OPEN_MARKER, 40, 8}, {0, BOX_CLOSE_MARKER, 60, 8}, {0, BOX_LOWER_PART, -20, 20},
                       {0, BOX_UPPER_PART, 0, 30},  {1, BOX_CLOSE_MARKER, 60, 8}, {1, BOX_WHOLE_BODY, 0, 30},
                       {2, BOX_WHOLE_BODY, -30, 30}};
  // The unary plus passes a copy of the value, so the macro does not bind a reference to the
  // record's field. The assertion stops the test before the loop could read unfilled boxes.
  ASSERT_EQ(+f.info().boxCount, 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const KDXBOX& b = f.info().boxes[i];
    EXPECT_EQ(+b.bar, want[i].bar);
    EXPECT_EQ(+b.kind, want[i].kind);
    EXPECT_EQ(+b.y, want[i].y);
    EXPECT_EQ(+b.height, want[i].height);
    EXPECT_EQ(+b.z, 24);
    EXPECT_EQ(+b.depth, 48);
  }
}

TEST(BoxTable, LyingBarsSplitAlongX) {
  ChartFixture f(1);
  // The body runs from x = -10 to 30, so the cut at 0 leaves widths 10 and 30. Its y range does
  // not reach the origin and plays no part.
  f.layout(0) = Layout(-10, 16, 40, 48);
  f.bar(0).openLength = f.bar(0).closeLength = 0;
  f.hdr().barAxis = 5;  // anything but 0 lays the bars along the vertical axis
  BuildBoxTable(f.info());
  ASSERT_EQ(+f.info().boxCount, 2);
  EXPECT_EQ(+f.info().boxes[0].kind, BOX_LOWER_PART);
  EXPECT_EQ(+f.info().boxes[0].width, 10);
  EXPECT_EQ(+f.info().boxes[1].x, 0);
  EXPECT_EQ(+f.info().boxes[1].width, 30);
}

TEST(BoxOrder, ClassFromTheBoxOwnCorner) {
  ChartFixture f(1);
  f.layout(0) = Layout(0, 10, 48, 50);  // a bar at the horizontal origin
  BuildBoxTable(f.info());
  ClassifyBoxes(f.info());
  // The open marker reaches left of the origin, so its own corner puts it in class 3.
  EXPECT_EQ(+f.info().boxes[0].kind, BOX_OPEN_MARKER);
  EXPECT_EQ(+f.info().boxes[0].depthClass, 3);
  EXPECT_EQ(+f.info().boxes[1].depthClass, 1);
  EXPECT_EQ(+f.info().boxes[2].depthClass, 1);
  f.hdr().viewAngleH = -20;
  f.hdr().viewAngleV = -25;
  // Classifying again works on the same table without rebuilding it. Turning both angles negative
  // swaps the classes: 3 becomes 2 for the marker and 1 becomes 4 for the body.
  ClassifyBoxes(f.info());
  EXPECT_EQ(+f.info().boxes[0].depthClass, 2) << "x < 0 is near when looking from the left";
  EXPECT_EQ(+f.info().boxes[2].depthClass, 4);
}

// The index is stored as the bar number too, and all sizes are equal, so only position and class
// tell the boxes apart.
void SetBox(KDXINFO& info, int16_t i, int16_t x, int16_t y, int16_t z, int16_t depthClass) {
  info.boxes[i] = KDXBOX{x, y, z, 8, 8, 8, depthClass, i, BOX_WHOLE_BODY};
}

TEST(BoxOrder, KeysInTurn) {
  ChartFixture f;
  struct Case {
    const char* name;
    int16_t barAxis, angleH, angleV;
    KDXBOX a, b;
    int16_t before;
  };
  auto box = [](int16_t x, int16_t y, int16_t z, int16_t c) { return KDXBOX{x, y, z, 8, 8, 8, c, 0, 4}; };
  // Each row makes one key decide. The class comes first, higher numbers earlier, then x, z and y.
  // In "x before z" the second box is deeper at 40 but still loses, because 0 < 10 has already
  // settled it. Lying bars compare y before x, so (10, 0) precedes (0, 10). Equal boxes give 0, so
  // neither comes before the other.
  const Case cases[] = {
      {"farther class first", 0, 20, 25, box(50, 0, 0, 4), box(0, 0, 0, 1), 1},
      {"nearer class later", 0, 20, 25, box(0, 0, 0, 1), box(50, 0, 0, 4), 0},
      {"x ascending", 0, 20, 25, box(0, 0, 0, 1), box(10, 0, 0, 1), 1},
      {"x descending from the left", 0, -20, 25, box(0, 0, 0, 1), box(10, 0, 0, 1), 0},
      {"deeper first", 0, 20, 25, box(0, 0, 40, 1), box(0, 0, 0, 1), 1},
      {"x before z", 0, 20, 25, box(0, 0, 0, 1), box(10, 0, 40, 1), 1},
      {"y ascending last", 0, 20, 25, box(0, 0, 0, 1), box(0, 10, 0, 1), 1},
      {"y descending from below", 0, 20, -25, box(0, 0, 0, 1), box(0, 10, 0, 1), 0},
      {"lying bars: y before x", 1, 20, 25, box(10, 0, 0, 1), box(0, 10, 0, 1), 1},
      {"all equal", 0, 20, 25, box(0, 0, 0, 1), box(0, 0, 0, 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.hdr().barAxis = c.barAxis;
    f.hdr().viewAngleH = c.angleH;
    f.hdr().viewAngleV = c.angleV;
    EXPECT_EQ(BoxBefore(f.info(), c.a, c.b), c.before);
  }
}

TEST(BoxOrder, ExchangeSortOfEqualBoxes) {
  ChartFixture f;
  KDXINFO& info = f.info();
  info.boxCount = 3;
  SetBox(info, 0, 10, 0, 0, 1);  // p
  SetBox(info, 1, 10, 0, 0, 1);  // q, equal to p
  SetBox(info, 2, 0, 0, 0, 1);   // r, before both
  // Comparing p with q swaps nothing, then r changes places with p, giving r, q, p; the last
  // comparison, of p with q, leaves them there. A stable sort would give r, p, q, so equal boxes
  // cannot simply keep their table order.
  SortBoxes(info);
  EXPECT_EQ(info.drawOrder[0], 2);
  EXPECT_EQ(info.drawOrder[1], 1);
  EXPECT_EQ(info.drawOrder[2], 0) << "p, q, r becomes r, q, p";
}

// The keyed sort against the exchange sort written out on BoxBefore, over random tables full of
// ties, for every sign of the view angles and both bar axes.
TEST(BoxOrder, SortMatchesExchangeSortOnBoxBefore) {
  ChartFixture f;
  KDXINFO& info = f.info();
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(12);
  // The low bits of the round pick the settings: bit 0 the bar axis, bit 1 the sign of angleH,
  // bits 2 and 3 angleV as -25, 0 or 25, and bit 4 the coordinate range. Five bits make 32
  // combinations, so 64 rounds run each twice.
  for (int round = 0; round < 64; ++round) {
    SCOPED_TRACE(round);
    f.hdr().barAxis = static_cast<int16_t>(round & 1);
    f.hdr().viewAngleH = static_cast<int16_t>(round & 2 ? -20 : 20);
    f.hdr().viewAngleV = static_cast<int16_t>(round & 4 ? -25 : (round & 8 ? 0 : 25));
    info.boxCount = static_cast<int16_t>(1 + random() % 120);
    // The narrow range, -2 to 2, forces many ties; the wide one covers every int16_t value, where
    // a difference of two coordinates may not fit 16 bits.
    auto coordinate = [&] { return static_cast<int16_t>(round & 16 ? random() % 5 - 2 : random() % 65536 - 32768); };
    for (int16_t i = 0; i < info.boxCount; ++i)
      SetBox(info, i, coordinate(), coordinate(), coordinate(), static_cast<int16_t>(1 + random() % 4));
    std::vector<int16_t> want(static_cast<size_t>(info.boxCount));
    for (int16_t i = 0; i < info.boxCount; ++i) want[i] = i;
    // Each swap takes effect at once, so later comparisons use the box now at position i. That is
    // what fixes the order of ties, and the sort has to reproduce it.
    for (size_t i = 0; i < want.size(); ++i)
      for (size_t j = i + 1; j < want.size(); ++j)
        if (BoxBefore(info, info.boxes[want[j]], info.boxes[want[i]])) std::swap(want[i], want[j]);
    SortBoxes(info);
    EXPECT_EQ(std::vector<int16_t>(info.drawOrder, info.drawOrder + info.boxCount), want);
  }
}

TEST(DrawBox, FacesRecordedPerKindOfBar) {
  struct Case {
    const char* name;
    int16_t solid, shadow, entries;
  };
  // Shadow decides over solid: the last bar has both set and records 2 faces, not the 3 of a solid
  // one.
  const Case cases[] = {{"solid", 1, 0, 3}, {"outline", 0, 0, 5}, {"shadow", 1, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f(1);
    // Twelve entries are more than the largest count of 5, so a full block cannot hide a face.
    f.GivePositions(12);
    f.bar(0).solid = c.solid;
    f.bar(0).shadow = c.shadow;
    f.layout(0) = Layout(10, 10, 30, 40);
    // Brush 0 makes a face outline only, so the test needs no brushes of its own.
    f.layout(0).frontBrush = f.layout(0).sideBrush = 0;
    // Without markers the body is box 0, and as it starts at y = 10 it is not split.
    f.bar(0).openLength = f.bar(0).closeLength = 0;
    BuildBoxTable(f.info());
    EXPECT_EQ(DrawBox(f.info(), 0), 1);
    EXPECT_EQ(+f.hdr().positionCount, c.entries);
    for (int16_t i = 0; i < c.entries; ++i)
      EXPECT_EQ(+win16::ResolveFar<KDXPOS>(f.hdr().positions, 12)[i].id, 0);
  }
}

}  // namespace
