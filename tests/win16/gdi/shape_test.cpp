// Rectangles, ellipses and elliptic regions pixel for pixel as Windows draws them: which pixels the
// pen, the brush and a styled pen's gaps take, for thin, wide and inside-frame pens.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace win16::test {
namespace {

// Each drawing tool gets a colour of its own, so a single pixel tells which of them painted it
// last.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// '#' the pen, 'o' the brush, 'r' a styled pen's gaps (the background colour), '.' untouched.
std::string Picture(const Canvas& canvas) {
  Pixels p = canvas.pixels();
  std::string out;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      COLORREF c = p.at(x, y);
      // Only exact matches count, so a pixel in a blend of these colours would show as '.'.
      out += c == kBlack ? '#' : c == kBlue ? 'o' : c == kRed ? 'r' : '.';
    }
    // Every row ends in a newline, the last one included. The text is compared whole with what
    // Rows builds, so both must keep the same form.
    out += '\n';
  }
  return out;
}

// One drawing with the picture it must give. The want list only refers to its strings' array and
// does not own it, so build cases in place in a local array, as the tests below do; a copy that
// outlives that array would point at rows that are gone.
struct ShapeCase {
  const char* name;
  int16_t penStyle;  // -1: the null pen
  int16_t penWidth;
  std::function<void(HDC)> draw;
  std::initializer_list<const char*> want;
};

// Draws one case on a canvas of its own and compares the whole picture, so paint outside the shape
// fails too. The canvas is 13 wide and 11 high: each case needs 11 rows of 13 characters.
void Check(const ShapeCase& c) {
  SCOPED_TRACE(c.name);
  Canvas canvas(13, 11);
  HDC dc = canvas.dc();
  HBRUSH brush = CreateSolidBrush(kBlue);
  // A negative style creates no pen. The handle stays 0, which selects the stock null pen below
  // and skips the deletion at the end.
  HPEN pen = c.penStyle < 0 ? 0 : CreatePen(c.penStyle, c.penWidth, kBlack);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  // A styled pen fills its gaps with the background colour while the background mode is opaque, so
  // this has to be set before the drawing.
  SetBkColor(dc, kRed);
  c.draw(dc);
  EXPECT_EQ(Picture(canvas), Rows(c.want));
  // The old objects go back first, because a pen or brush should not be deleted while a DC still
  // has it selected.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (pen) DeleteObject(pen);
  DeleteObject(brush);
}

// With width 3, Rectangle(2, 2, 10, 8) has its line on x 2..9 and y 2..7; the pen reaches one
// pixel further each way, to x 1..10 and y 1..8, and leaves the brush x 4..7 and y 4..5. The
// inside-frame case gets the same picture from the box 1, 1, 11, 9, as its line is drawn in by one
// pixel. The dotted outline repeats three pixels of pen and three of gap without restarting at
// corners: the top row ends in two gap pixels, and the third is the first one down the left side.
TEST(Shapes, RectanglesAsWindowsDrawsThem) {
  const ShapeCase cases[] = {
      {"one pixel with a thin pen: nothing", PS_SOLID, 1, [](HDC dc) { Rectangle(dc, 5, 4, 6, 5); },
       {".............", ".............", ".............", ".............", ".............", ".............",
        ".............", ".............", ".............", ".............", "............."}},
      {"one pixel with width 3: the corners stay empty", PS_SOLID, 3, [](HDC dc) { Rectangle(dc, 5, 4, 6, 5); },
       {".............", ".............", ".............", ".....#.......", "....###......", ".....#.......",
        ".............", ".............", ".............", ".............", "............."}},
      {"zero width with width 3: nothing", PS_SOLID, 3, [](HDC dc) { Rectangle(dc, 5, 1, 5, 8); },
       {".............", ".............", ".............", ".............", ".............", ".............",
        ".............", ".............", ".............", ".............", "............."}},
      {"zero height, dotted: nothing", PS_DOT, 1, [](HDC dc) { Rectangle(dc, 1, 4, 11, 4); },
       {".............", ".............", ".............", ".............", ".............", ".............",
        ".............", ".............", ".............", ".............", "............."}},
      {"dotted from the top-right corner, leftwards first", PS_DOT, 1, [](HDC dc) { Rectangle(dc, 1, 1, 12, 8); },
       {".............", ".rr###rrr###.", ".rooooooooo#.", ".#ooooooooo#.", ".#ooooooooor.", ".#ooooooooor.",
        ".rooooooooor.", ".rr###rrr###.", ".............", ".............", "............."}},
      {"width 2: the extra pixel outside on the top and left", PS_SOLID, 2,
       [](HDC dc) { Rectangle(dc, 2, 2, 10, 8); },
       {".............", ".#########...", ".#########...", ".##ooooo##...", ".##ooooo##...", ".##ooooo##...",
        ".#########...", ".#########...", ".............", ".............", "............."}},
      {"width 3: the outer corners empty", PS_SOLID, 3, [](HDC dc) { Rectangle(dc, 2, 2, 10, 8); },
       {".............", "..########...", ".##########..", ".##########..", ".###oooo###..", ".###oooo###..",
        ".##########..", ".##########..", "..########...", ".............", "............."}},
      {"width 4", PS_SOLID, 4, [](HDC dc) { Rectangle(dc, 3, 3, 11, 9); },
       {".............", "..#########..", ".###########.", ".###########.", ".###########.", ".####ooo####.",
        ".###########.", ".###########.", ".###########.", "..#########..", "............."}},
      {"width 6: corners rounded as the pen's own shape", PS_SOLID, 6, [](HDC dc) { Rectangle(dc, 3, 3, 11, 9); },
       {"..#########..", ".###########.", "#############", "#############", "#############", "#############",
        "#############", "#############", "#############", ".###########.", "..#########.."}},
      {"inside frame, width 3", PS_INSIDEFRAME, 3, [](HDC dc) { Rectangle(dc, 1, 1, 11, 9); },
       {".............", "..########...", ".##########..", ".##########..", ".###oooo###..", ".###oooo###..",
        ".##########..", ".##########..", "..########...", ".............", "............."}},
  };
  for (const ShapeCase& c : cases) Check(c);
}

// The dash-dot case starts at x 12, y 4 and runs up and over the top: 9 pixels of pen, 6 of gap, 3
// of pen, 6 of gap, then the pattern begins again at x 8 in the bottom row. Ellipse without a pen
// fills its box to the edges, so 0, 1, 12, 10 covers x 0..11 and y 1..9. A region made from 1, 1,
// 12, 10 stops at x 10 and y 8, and for the same reason a region of four by four gives the plus of
// a three by three ellipse.
TEST(Shapes, EllipsesAndEllipticRegionsAsWindowsDrawsThem) {
  const ShapeCase cases[] = {
      {"three by three with a pen: a plus", PS_SOLID, 1, [](HDC dc) { Ellipse(dc, 2, 2, 5, 5); },
       {".............", ".............", "...#.........", "..#o#........", "...#.........", ".............",
        ".............", ".............", ".............", ".............", "............."}},
      {"thirteen by ten with a pen: a one-pixel outline", PS_SOLID, 1, [](HDC dc) { Ellipse(dc, 0, 0, 13, 10); },
       {"....#####....", "..##ooooo##..", ".#ooooooooo#.", "#ooooooooooo#", "#ooooooooooo#", "#ooooooooooo#",
        "#ooooooooooo#", ".#ooooooooo#.", "..##ooooo##..", "....#####....", "............."}},
      {"dotted: anticlockwise from the middle of the right side", PS_DOT, 1,
       [](HDC dc) { Ellipse(dc, 0, 0, 13, 11); },
       {"....rr###....", "..#rooooorr..", ".#ooooooooor.", ".#ooooooooo#.", "rooooooooooo#", "rooooooooooo#",
        "rooooooooooo#", ".#ooooooooo#.", ".#ooooooooor.", "..#rooooorr..", "....rr###...."}},
      {"dash-dot, an even height: from just above the middle", PS_DASHDOT, 1,
       [](HDC dc) { Ellipse(dc, 0, 0, 13, 10); },
       {"....r####....", "..rrooooo##..", ".rooooooooo#.", "rooooooooooo#", "rooooooooooo#", "#ooooooooooo#",
        "#ooooooooooo#", ".#ooooooooo#.", "..rrooooo##..", "....rrrr#....", "............."}},
      {"one pixel: nothing", PS_SOLID, 1, [](HDC dc) { Ellipse(dc, 5, 5, 6, 6); },
       {".............", ".............", ".............", ".............", ".............", ".............",
        ".............", ".............", ".............", ".............", "............."}},
      {"without a pen: the whole box", -1, 0, [](HDC dc) { Ellipse(dc, 0, 1, 12, 10); },
       {".............", "...oooooo....", "..oooooooo...", ".oooooooooo..", "oooooooooooo.", "oooooooooooo.",
        "oooooooooooo.", ".oooooooooo..", "..oooooooo...", "...oooooo....", "............."}},
      {"without a pen, three by three", -1, 0, [](HDC dc) { Ellipse(dc, 2, 2, 5, 5); },
       {".............", ".............", "...o.........", "..ooo........", "...o.........", ".............",
        ".............", ".............", ".............", ".............", "............."}},
      {"region: the last column and row left out", -1, 0,
       [](HDC dc) {
         // PaintRgn fills with the brush that Check has selected, so the region shows as 'o'. The
         // region is this lambda's own and is deleted here, as Check frees just its pen and brush.
         HRGN r = CreateEllipticRgn(1, 1, 12, 10);
         PaintRgn(dc, r);
         DeleteObject(r);
       },
       {".............", "....oooo.....", "..oooooooo...", ".oooooooooo..", ".oooooooooo..", ".oooooooooo..",
        ".oooooooooo..", "..oooooooo...", "....oooo.....", ".............", "............."}},
      {"region four by four: a plus", -1, 0,
       [](HDC dc) {
         HRGN r = CreateEllipticRgn(2, 2, 6, 6);
         PaintRgn(dc, r);
         DeleteObject(r);
       },
       {".............", ".............", "...o.........", "..ooo........", "...o.........", ".............",
        ".............", ".............", ".............", ".............", "............."}},
  };
  for (const ShapeCase& c : cases) Check(c);
}

}  // namespace
}  // namespace win16::test
