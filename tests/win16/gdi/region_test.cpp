// Regions: membership at the boundary, polygon fill modes, ellipses, combining.
#include "win16.h"

#include <gtest/gtest.h>

namespace {

TEST(Region, PointsInsideOutsideAndOnTheEdge) {
  const POINT diamond[] = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
  struct Case {
    const char* name;
    HRGN (*make)();
    int16_t x, y;
    bool inside;
  };
  // The makers are plain function pointers, so their lambdas can capture nothing. A static local
  // may be named without a capture, which an automatic array could not.
  static const POINT* shape = diamond;
  const Case cases[] = {
      {"rect inside", [] { return CreateRectRgn(2, 3, 8, 9); }, 5, 5, true},
      {"rect left edge", [] { return CreateRectRgn(2, 3, 8, 9); }, 2, 5, true},
      {"rect top edge", [] { return CreateRectRgn(2, 3, 8, 9); }, 5, 3, true},
      {"rect right edge", [] { return CreateRectRgn(2, 3, 8, 9); }, 8, 5, false},
      {"rect bottom edge", [] { return CreateRectRgn(2, 3, 8, 9); }, 5, 9, false},
      {"rect last pixel", [] { return CreateRectRgn(2, 3, 8, 9); }, 7, 8, true},
      {"rect corners swapped", [] { return CreateRectRgn(8, 9, 2, 3); }, 2, 3, true},
      {"diamond centre", [] { return CreatePolygonRgn(shape, 4, ALTERNATE); }, 10, 10, true},
      // Row 1 runs from x 9 to 11: the left end counts, the right does not; row 0 is empty.
      {"diamond top vertex", [] { return CreatePolygonRgn(shape, 4, ALTERNATE); }, 10, 0, false},
      {"diamond row 1, left edge", [] { return CreatePolygonRgn(shape, 4, ALTERNATE); }, 9, 1, true},
      {"diamond row 1, right edge", [] { return CreatePolygonRgn(shape, 4, ALTERNATE); }, 11, 1, false},
      {"diamond left vertex", [] { return CreatePolygonRgn(shape, 4, ALTERNATE); }, 0, 10, true},
      {"diamond right vertex", [] { return CreatePolygonRgn(shape, 4, ALTERNATE); }, 20, 10, false},
      {"diamond outside corner", [] { return CreatePolygonRgn(shape, 4, ALTERNATE); }, 2, 2, false},
      {"ellipse centre", [] { return CreateEllipticRgn(0, 0, 20, 10); }, 10, 5, true},
      {"ellipse left end", [] { return CreateEllipticRgn(0, 0, 20, 10); }, 0, 5, true},
      // Windows' elliptic region leaves out the box's last column and row.
      {"ellipse right end", [] { return CreateEllipticRgn(0, 0, 20, 10); }, 18, 5, true},
      {"ellipse last column", [] { return CreateEllipticRgn(0, 0, 20, 10); }, 19, 5, false},
      {"ellipse bottom end", [] { return CreateEllipticRgn(0, 0, 20, 10); }, 10, 8, true},
      {"ellipse last row", [] { return CreateEllipticRgn(0, 0, 20, 10); }, 10, 9, false},
      {"ellipse box corner", [] { return CreateEllipticRgn(0, 0, 20, 10); }, 0, 0, false},
      {"large ellipse right end", [] { return CreateEllipticRgn(20, 20, 221, 171); }, 219, 95, true},
      {"large ellipse last column", [] { return CreateEllipticRgn(20, 20, 221, 171); }, 220, 95, false},
      {"large ellipse bottom end", [] { return CreateEllipticRgn(20, 20, 221, 171); }, 120, 169, true},
      {"large ellipse last row", [] { return CreateEllipticRgn(20, 20, 221, 171); }, 120, 170, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HRGN region = c.make();
    ASSERT_NE(region, 0);
    // PtInRegion returns an integer in which nonzero means inside, so it is turned into a bool
    // before it is compared.
    EXPECT_EQ(PtInRegion(region, c.x, c.y) != 0, c.inside);
    DeleteObject(region);
  }
}

// The tip at (50, 10) is wound once, so both modes fill it. The centre is wound twice: an even
// count is outside for ALTERNATE, while WINDING fills wherever the count is not zero.
TEST(Region, WindingFillsWhereAlternateLeavesAHole) {
  // A five-pointed star drawn in one stroke: its centre is wound twice.
  const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
  HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
  HRGN winding = CreatePolygonRgn(star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(alternate, 50, 50));
  EXPECT_TRUE(PtInRegion(winding, 50, 50));
  EXPECT_TRUE(PtInRegion(alternate, 50, 10));
  EXPECT_TRUE(PtInRegion(winding, 50, 10));
  // A mode of 3 is neither ALTERNATE nor WINDING. The call gives back 0 instead of a region, so
  // there is no handle to delete.
  EXPECT_EQ(CreatePolygonRgn(star, 5, 3), 0);
  DeleteObject(alternate);
  DeleteObject(winding);
}

// The two squares overlap in x and y 5..9. "and" leaves just that square, a single rectangle and
// so SIMPLEREGION. "diff" cuts it out of a corner of the first square: the rest is L-shaped, hence
// COMPLEXREGION, but its box is still the full 0..10. "copy" takes the first source and ignores
// the second.
TEST(Region, CombineGivesTheTypeAndTheBox) {
  struct Case {
    const char* name;
    int16_t mode;
    int16_t type;
    RECT box;
  };
  const Case cases[] = {
      {"and", RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},
      {"or", RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
      {"xor", RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}},
      {"diff", RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
      {"copy", RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CombineRgn stores its result in a region that must already exist, so out starts as an empty
    // rectangle whose contents are then replaced.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type);
    RECT box{};
    EXPECT_EQ(GetRgnBox(out, &box), c.type);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
    for (HRGN r : {a, b, out}) DeleteObject(r);
  }
}

// The halves meet at x 5, where left stops and right starts, so their union has neither a gap nor
// an overlap. It has to come out as one rectangle for both the SIMPLEREGION result and the match
// with whole to hold.
TEST(Region, EqualRegionsCompareEqualHoweverTheyWereMade) {
  HRGN left = CreateRectRgn(0, 0, 5, 10), right = CreateRectRgn(5, 0, 10, 10);
  HRGN joined = CreateRectRgn(0, 0, 0, 0), whole = CreateRectRgn(0, 0, 10, 10);
  EXPECT_EQ(CombineRgn(joined, left, right, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(joined, whole));
  // OffsetRgn moves the region in place. Its shape stays the same, but it now covers x 1..10, and
  // EqualRgn compares position as well as shape.
  EXPECT_EQ(OffsetRgn(joined, 1, 0), SIMPLEREGION);
  EXPECT_FALSE(EqualRgn(joined, whole));
  // A region minus itself is empty. The destination still holds the shifted rectangle, which the
  // result replaces.
  EXPECT_EQ(CombineRgn(joined, left, left, RGN_DIFF), NULLREGION);
  for (HRGN r : {left, right, joined, whole}) DeleteObject(r);
}

TEST(Region, EllipseIsSymmetric) {
  // The shape covers x 3..38 and y 2..25.
  HRGN region = CreateEllipticRgn(3, 2, 40, 27);
  RECT box;
  GetRgnBox(region, &box);
  // Right and bottom of the box are exclusive. They are 39 and 26 although the region was made
  // with 40 and 27, because an elliptic region leaves out the last column and row.
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.right, 39);
  EXPECT_EQ(box.bottom, 26);
  for (int16_t y = 2; y < 26; ++y)
    for (int16_t x = 3; x < 39; ++x) {
      bool here = PtInRegion(region, x, y);
      // A column and its mirror image add up to the first plus the last, 3 + 38 = 41, so x 3 is
      // checked against x 38. Rows work the same way with 2 + 25 = 27. If the bounds of the region
      // change, both sums must change with them.
      ASSERT_EQ(here, PtInRegion(region, static_cast<int16_t>(41 - x), y) != 0) << x << "," << y;
      ASSERT_EQ(here, PtInRegion(region, x, static_cast<int16_t>(27 - y)) != 0) << x << "," << y;
    }
  DeleteObject(region);
}

}  // namespace
