// Pen output: which pixels a line paints, pen widths, styles and the null pen.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace win16::test {
namespace {

// Draws lines, polylines and rectangles on small fresh canvases, then compares the painted pixels
// with expected rows of text, pixel counts or measured extents. A canvas lends its device context
// to the GDI calls, and the result is read back through GetPixel or the canvas's own views. A test
// that creates a pen or brush selects it, keeps the object it displaced, draws, selects the old
// one again and only then deletes its own. Black stands for the pen, white for untouched paper and
// red for a brush or background colour; the XOR test swaps black and white.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The start point reaches LineTo only through the context's current position, so the two calls
// must stay in this order, and the helper overwrites whatever position was set before.
void Line(HDC dc, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
}

// No pen is selected here, so the context's default black pen, one pixel wide, does the drawing.
// The cases cover both directions on each axis, both diagonals and one slope on either side of
// 1:1.
TEST(Lines, OnePixelLinePaintsItsStartAndNotItsEnd) {
  struct Case {
    const char* name;
    int16_t x0, y0, x1, y1;
  };
  const Case cases[] = {
      {"right", 2, 5, 12, 5}, {"left", 12, 5, 2, 5},   {"down", 4, 1, 4, 13},      {"up", 4, 13, 4, 1},
      {"diagonal", 1, 1, 11, 11}, {"anti-diagonal", 13, 2, 3, 12}, {"shallow", 0, 3, 14, 7}, {"steep", 9, 0, 6, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(16, 16);
    Line(canvas.dc(), c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(GetPixel(canvas.dc(), c.x0, c.y0), kBlack);
    EXPECT_EQ(GetPixel(canvas.dc(), c.x1, c.y1), kWhite);
    // A thin line paints one pixel for each step along its longer axis, with the end left out. The
    // shallow case from (0,3) to (14,7) gives max(14, 4) = 14 pixels.
    EXPECT_EQ(canvas.Count(kBlack), std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)));
    // The position moves to the end point even though that pixel stays white, so a following
    // LineTo starts there and paints it. MAKELONG puts x in the low word and y in the high word.
    EXPECT_EQ(GetCurrentPosition(canvas.dc()), MAKELONG(static_cast<WORD>(c.x1), static_cast<WORD>(c.y1)));
  }
}

// A tie goes to the smaller y on shallow lines and the smaller x on steep ones, whichever way the
// line is drawn. Towards (12,9) the line is at y 6.5 when x is 7, and row 6 gets the pixel;
// towards (3,12) it is at x 5.5 when y is 7, and column 5 gets it.
TEST(Lines, HalfwayPixelsGoUpOrLeftInEveryDirection) {
  // Lines of slope 1:2 from one centre pass exactly between two pixels at every other step.
  struct Case {
    const char* name;
    int16_t x, y;
    std::initializer_list<const char*> want;
  };
  const Case cases[] = {
      {"right-down shallow", 12, 9,
       {".............", ".............", ".............", ".............", ".............", ".............",
        "......##.....", "........##...", "..........##.", ".............", ".............", ".............",
        "............."}},
      {"right-down steep", 9, 12,
       {".............", ".............", ".............", ".............", ".............", ".............",
        "......#......", "......#......", ".......#.....", ".......#.....", "........#....", "........#....",
        "............."}},
      {"left-down steep", 3, 12,
       {".............", ".............", ".............", ".............", ".............", ".............",
        "......#......", ".....#.......", ".....#.......", "....#........", "....#........", "...#.........",
        "............."}},
      {"left-down shallow", 0, 9,
       {".............", ".............", ".............", ".............", ".............", ".............",
        ".....##......", "...##........", ".##..........", ".............", ".............", ".............",
        "............."}},
      {"left-up shallow", 0, 3,
       {".............", ".............", ".............", ".#...........", "..##.........", "....##.......",
        "......#......", ".............", ".............", ".............", ".............", ".............",
        "............."}},
      {"left-up steep", 3, 0,
       {".............", "...#.........", "....#........", "....#........", ".....#.......", ".....#.......",
        "......#......", ".............", ".............", ".............", ".............", ".............",
        "............."}},
      {"right-up steep", 9, 0,
       {".............", "........#....", "........#....", ".......#.....", ".......#.....", "......#......",
        "......#......", ".............", ".............", ".............", ".............", ".............",
        "............."}},
      {"right-up shallow", 12, 3,
       {".............", ".............", ".............", "...........#.", ".........##..", ".......##....",
        "......#......", ".............", ".............", ".............", ".............", ".............",
        "............."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With 13 pixels a side, (6,6) is the exact centre, so lines can run 6 pixels in every
    // direction and still have their end pixels on the canvas, where the picture shows them
    // unpainted.
    Canvas canvas(13, 13);
    Line(canvas.dc(), 6, 6, c.x, c.y);
    EXPECT_EQ(canvas.Picture(), Rows(c.want));
  }
}

TEST(Lines, MoveToReturnsThePreviousPosition) {
  Canvas canvas(4, 4);
  // The result of this first call is ignored; it only plants a known position. The negative y
  // checks the packing: -2 becomes 0xFFFE in the high word, so the next call must return
  // 0xFFFE0003.
  MoveTo(canvas.dc(), 3, -2);
  EXPECT_EQ(MoveTo(canvas.dc(), 1, 1), MAKELONG(3, static_cast<WORD>(-2)));
}

TEST(Lines, WidthZeroIsOnePixelWhateverTheMapping) {
  struct Case {
    const char* name;
    int16_t width;
    int want;  // rows covered by a horizontal line
  };
  // Ten logical units to one pixel would make width 10 one pixel; width 0 is one pixel anyway.
  const Case cases[] = {{"width 0", 0, 1}, {"width 1", 1, 1}, {"width 30", 30, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(20, 20);
    // The mode has to be set before the extents, because GDI ignores extent calls in modes with a
    // fixed scale such as MM_TEXT.
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExt(canvas.dc(), 10, 10);
    SetViewportExt(canvas.dc(), 1, 1);
    HPEN pen = CreatePen(PS_SOLID, c.width, kBlack);
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    // In pixels this runs from x 2 to 15 on row 10, so the column sampled below, logical 80 or
    // pixel 8, is well clear of both ends.
    Line(canvas.dc(), 20, 100, 150, 100);
    int rows = 0;
    // GetPixel takes logical coordinates as well, so steps of 10 visit each of the 20 pixel rows
    // once. Each comparison adds 0 or 1, which makes the sum the line's thickness.
    for (int16_t y = 0; y < 20; ++y) rows += GetPixel(canvas.dc(), 80, static_cast<int16_t>(y * 10)) == kBlack;
    EXPECT_EQ(rows, c.want);
    // The pen must leave the context before DeleteObject, since GDI objects must not be deleted
    // while selected.
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
  }
}

// An odd width has a true middle row: 5 wide at y 4 covers rows 2 to 6, two on each side.
TEST(Lines, WidePenIsCentredWithRoundEnds) {
  Canvas canvas(12, 9);
  HPEN pen = CreatePen(PS_SOLID, 5, kBlack);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  Line(canvas.dc(), 3, 4, 8, 4);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
  // Centre line from 3.5 to 8.5 at y 4.5, 5 wide; the ends the pen's 5 x 5 round shape: x 1 to 10.
  EXPECT_EQ(canvas.Picture(), Rows({"............", "............", "..########..", ".##########.", ".##########.",
                                    ".##########.", "..########..", "............", "............"}));
}

// Unlike a thin line, a wide one covers its end point too, because the pen's shape is stamped
// there. Width 3 from x 3 to 9 inks columns 2 to 10 on the middle row and 3 to 9 above and below.
// With no length, what remains is the pen's shape itself, a plus of five pixels.
TEST(Lines, WidePenEndsAndCornersTakeThePensRoundShape) {
  // Windows rounds a wide line's ends and joins with the pen's ellipse, w pixels across; an even
  // width puts its extra pixel above and to the left.
  struct Case {
    const char* name;
    int16_t width;
    std::vector<POINT> points;
    std::initializer_list<const char*> want;
  };
  const Case cases[] = {
      {"width 2", 2, {{3, 4}, {9, 4}},
       {".............", ".............", ".............", "..########...", "..########...",
        ".............", ".............", ".............", ".............", "............."}},
      {"width 3", 3, {{3, 4}, {9, 4}},
       {".............", ".............", ".............", "...#######...", "..#########..",
        "...#######...", ".............", ".............", ".............", "............."}},
      {"width 4", 4, {{3, 4}, {9, 4}},
       {".............", ".............", "..########...", ".##########..", ".##########..",
        "..########...", ".............", ".............", ".............", "............."}},
      {"width 5", 5, {{3, 4}, {9, 4}},
       {".............", ".............", "..#########..", ".###########.", ".###########.",
        ".###########.", "..#########..", ".............", ".............", "............."}},
      {"width 4, a corner", 4, {{2, 2}, {9, 2}, {9, 7}},
       {".#########...", "###########..", "###########..", ".##########..", ".......####..",
        ".......####..", ".......####..", ".......####..", "........##...", "............."}},
      {"width 3, no length", 3, {{6, 4}, {6, 4}},
       {".............", ".............", ".............", "......#......", ".....###.....",
        "......#......", ".............", ".............", ".............", "............."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(13, 10);
    HPEN pen = CreatePen(PS_SOLID, c.width, kBlack);
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    // The corner case needs both segments in one call, so that the join at (9,2) is drawn as part
    // of a single figure.
    Polyline(canvas.dc(), c.points.data(), static_cast<int16_t>(c.points.size()));
    EXPECT_EQ(canvas.Picture(), Rows(c.want));
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
  }
}

TEST(Lines, SlantedWideLineReachesFurtherTowardsTheRight) {
  // 3 wide from (3,2) to (23,22): six pixels a row in the middle, where a band 3 pixels across
  // would cover four or five; the ends round.
  Canvas canvas(28, 26);
  HPEN pen = CreatePen(PS_SOLID, 3, kBlack);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  Line(canvas.dc(), 3, 3, 23, 23);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
  // Away from the ends, row y is inked from x = y - 2 to y + 3; row 10, for example, from 8 to 13.
  // The extra pixel is on the right, and the span matches the 1:1 width 3 case of the next test.
  EXPECT_EQ(canvas.Picture(),
            Rows({"............................", "............................", "...###......................",
                  "..#####.....................", "..######....................", "...######...................",
                  "....######..................", ".....######.................", "......######................",
                  ".......######...............", "........######..............", ".........######.............",
                  "..........######............", "...........######...........", "............######..........",
                  ".............######.........", "..............######........", "...............######.......",
                  "................######......", ".................######.....", "..................######....",
                  "...................######...", "....................####....", ".....................####...",
                  ".......................#....", "............................"}));
}

// Since k is constant along any parallel to the line, its lowest and highest inked values give the
// band's two edges as whole numbers. Reversing a line negates k, so its limits swap and change
// sign: 1:1 at width 3 expects -2 to 3, and -1:-1 expects -3 to 2 for the same pixels.
TEST(Lines, SlantedWideLineCrossSections) {
  // Across the middle of a long line of direction (dx, dy), the inked pixels' k = x dy - y dx
  // relative to the line's centre, as Windows draws them. Rounded halves (4:3 at widths 5 and 10)
  // go away from the line; the line's direction does not matter, only its slope.
  struct Case {
    int16_t dx, dy, width, lowest, highest;
  };
  const Case cases[] = {
      {1, 1, 2, -2, 1},    {1, 1, 3, -2, 3},    {1, 1, 4, -2, 3},    {1, 1, 5, -4, 3},   {1, 1, 8, -6, 5},
      {1, 1, 16, -12, 11}, {-1, -1, 3, -3, 2},  {1, -1, 3, -3, 2},   {-1, 1, 3, -2, 3},  {2, 1, 2, -2, 2},
      {2, 1, 3, -3, 4},    {2, 1, 5, -5, 7},    {2, 1, 9, -10, 12},  {2, 1, 12, -13, 14}, {3, 1, 4, -7, 6},
      {3, 1, 13, -20, 23}, {5, 2, 3, -7, 11},   {5, 2, 14, -36, 40}, {4, 3, 2, -7, 6},   {4, 3, 5, -14, 17},
      {4, 3, 10, -25, 31}, {4, 3, 16, -39, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ":" << c.dy << " width " << c.width);
    // Ends lie a whole number of (dx, dy) steps from the centre, which keeps the slope exact. The
    // integer divisions hold them within 30 pixels of it: 5:2 gives m = 6 and ends 30 across, 4:3
    // gives m = 7 and 28. That leaves room on the 120-pixel canvas for the widest pen, 16.
    const int m = 60 / std::max(std::abs(c.dx), std::abs(c.dy)) / 2, cx = 60, cy = 60;
    Canvas canvas(120, 120);
    HPEN pen = CreatePen(PS_SOLID, c.width, kBlack);
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    Line(canvas.dc(), static_cast<int16_t>(cx - c.dx * m), static_cast<int16_t>(cy - c.dy * m),
         static_cast<int16_t>(cx + c.dx * m), static_cast<int16_t>(cy + c.dy * m));
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
    Pixels p = canvas.pixels();
    const int length2 = c.dx * c.dx + c.dy * c.dy;
    // No pixel can reach these starting values, as |k| is at most 60 * (5 + 2) = 420 here. If
    // nothing is inked they survive, and both expectations fail.
    int lowest = 1000, highest = -1000;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        // This is the distance from the centre along the line, scaled by the direction's length,
        // so an end point has m * length2. The limit below drops two steps plus the pen's width
        // and 2 pixels. For 5:2 at width 14 it is 4 * 29 - 16 * 5.39, about 30, so the window is
        // nearly 60 long; pixels of equal k recur every 29, so every k still gets sampled.
        int along = (x - cx) * c.dx + (y - cy) * c.dy;  // keep away from the ends
        if (p.at(x, y) != kBlack || std::abs(along) > (m - 2) * length2 - (c.width + 2) * std::sqrt(length2)) continue;
        int k = (x - cx) * c.dy - (y - cy) * c.dx;
        lowest = std::min(lowest, k);
        highest = std::max(highest, k);
      }
    EXPECT_EQ(lowest, c.lowest);
    EXPECT_EQ(highest, c.highest);
  }
}

TEST(Lines, NullPenPaintsNothing) {
  Canvas canvas(8, 8);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  Line(canvas.dc(), 0, 0, 7, 7);
  EXPECT_EQ(canvas.Count(kBlack), 0);
  // Stock pens are never deleted, so putting the default one back is all the cleanup needed.
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
}

// The dots are three pixels on and three off, counted from the start of the line. The background
// colour is set in both cases, so the transparent one also shows that it is not used there.
TEST(Lines, DottedPenLeavesGapsOrPaintsThemOpaque) {
  struct Case {
    const char* name;
    int16_t bkMode;
    const char* want;
  };
  const Case cases[] = {{"transparent", TRANSPARENT, "###...###...###.\n"},
                        {"opaque", OPAQUE, "###rrr###rrr###r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(16, 1);
    HPEN pen = CreatePen(PS_DOT, 1, kBlack);
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    SetBkMode(canvas.dc(), c.bkMode);
    SetBkColor(canvas.dc(), kRed);
    // The line ends beyond the 16-pixel canvas, so its unpainted end pixel cannot be mistaken for
    // a gap.
    Line(canvas.dc(), 0, 0, 17, 0);
    Pixels p = canvas.pixels();
    std::string got;
    for (int x = 0; x < 16; ++x) got += p.at(x, 0) == kBlack ? '#' : p.at(x, 0) == kRed ? 'r' : '.';
    EXPECT_EQ(got + "\n", c.want);
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
  }
}

TEST(Lines, PolylineWithXorPaintsEachJointOnce) {
  Canvas canvas(10, 10, kBlack);
  HPEN pen = CreatePen(PS_SOLID, 0, kWhite);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  // On a black canvas XOR with white turns a pixel white, and a second pass turns it black again.
  // The zigzag must therefore never cross itself, or the count would drop for a reason other than
  // the joints.
  SetROP2(canvas.dc(), R2_XORPEN);
  POINT zigzag[] = {{0, 0}, {6, 0}, {6, 6}, {2, 2}, {2, 9}};
  Polyline(canvas.dc(), zigzag, 5);
  // 6 + 6 + 4 + 7 pixels; a joint painted twice would vanish under XOR.
  EXPECT_EQ(canvas.Count(kWhite), 23);
  EXPECT_EQ(GetPixel(canvas.dc(), 6, 0), kWhite);
  // Each segment leaves its last pixel to the next one, and the final point has no successor, so
  // it keeps the canvas's black.
  EXPECT_EQ(GetPixel(canvas.dc(), 2, 9), kBlack);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(Lines, RectangleOutlineSitsInsideAndFillsTheRest) {
  Canvas canvas(8, 7);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(canvas.dc(), brush);
  // The right and bottom edges are exclusive: the black outline runs over columns 1 to 6 and rows
  // 1 to 5, leaving 4 x 3 pixels for the brush.
  Rectangle(canvas.dc(), 1, 1, 7, 6);
  Pixels p = canvas.pixels();
  std::string got;
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 8; ++x) got += p.at(x, y) == kBlack ? '#' : p.at(x, y) == kRed ? 'r' : '.';
    got += '\n';
  }
  EXPECT_EQ(got, Rows({"........", ".######.", ".#rrrr#.", ".#rrrr#.", ".#rrrr#.", ".######.", "........"}));
  // Without a pen the fill loses the right column and bottom row too.
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  // The first rectangle's red and black pixels would otherwise remain and spoil the count and the
  // check at (6,1).
  canvas.Clear(kWhite);
  Rectangle(canvas.dc(), 1, 1, 7, 6);
  // The fill now starts at (1,1), where the outline was, and covers columns 1 to 5 and rows 1 to
  // 4.
  EXPECT_EQ(canvas.Count(kRed), 5 * 4);
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), kRed);
  EXPECT_EQ(GetPixel(canvas.dc(), 6, 1), kWhite);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc(), old);
  DeleteObject(brush);
}

}  // namespace
}  // namespace win16::test
