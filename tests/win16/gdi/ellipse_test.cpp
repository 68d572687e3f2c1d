// Ellipses as Windows traces them: the rows of elliptic regions and of fills without a pen, the
// thin outline, wide and inside-frame pens stroking that outline, and raster operations over them.
// The expected pixels were taken from Windows GDI.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win16::test {
namespace {

// Paints ellipses on small white canvases, turns the pixels into text with one character each and
// compares that with a picture known beforehand. Where only coverage matters, SpanPicture builds
// the wanted picture from a table of row starts and Inked reads the painted one. Where colours
// matter, Colours reads the canvas and the wanted rows are written out in full. A brush or pen
// selected into a DC is swapped out again before it is deleted.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The height fixes the length of the list at (height + 1) / 2 entries: a height of 9 takes five,
// the last for the middle row, which is its own mirror image.
struct SpanCase {
  int16_t width, height;
  // For each row of the upper half, the first pixel inside; -1 for a row with none. Each row
  // reaches as far right of the middle as left of it, the lower half mirrors the upper.
  std::vector<int> left;
};

// Thin ellipses end short of their box, even widths keep their two middle columns only while
// inside the curve, and rows follow the trace's nearest steps rather than the rounded curve.
const SpanCase kSpans[] = {
    {3, 35, {-1, -1, -1, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {5, 39, {-1, 2, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {6, 20, {-1, 2, 1, 1, 1, 0, 0, 0, 0, 0}},
    {4, 32, {-1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {8, 9, {2, 1, 1, 0, 0}},
    {37, 3, {6, 0}},
    {9, 27, {4, 3, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {11, 15, {4, 2, 2, 1, 1, 0, 0, 0}},
    {39, 23, {14, 10, 7, 6, 4, 3, 2, 1, 1, 0, 0, 0}},
    {40, 40, {16, 13, 10, 9, 8, 6, 5, 5, 4, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 0}},
};

// The picture a span table describes, drawn at (1, 1) on a canvas two pixels larger each way.
std::string SpanPicture(const SpanCase& c) {
  // The extra two pixels leave a blank border one pixel wide on every side, so ink that strays
  // just outside the box makes the pictures differ.
  int w = c.width + 2, h = c.height + 2;
  std::vector<std::string> rows(h, std::string(w, '.'));
  for (int y = 0; y < c.height; ++y) {
    // Folds the lower half onto the upper: with a height of 9, row 6 reads entry min(6, 2) = 2.
    int left = c.left[std::min(y, c.height - 1 - y)];
    // A row marked -1 has to be skipped, as the loop below would otherwise start in the border and
    // run across the whole box.
    if (left < 0) continue;
    // For the 8 by 9 case the top row has left = 2, so x runs from 2 to 5 and, moved by the
    // border, inks columns 3 to 6.
    for (int x = left; x < c.width - left; ++x) rows[y + 1][x + 1] = '#';
  }
  std::string out;
  for (const std::string& row : rows) out += row + '\n';
  return out;
}

// '#' where anything was painted.
std::string Inked(const Canvas& canvas) {
  Pixels p = canvas.pixels();
  std::string out;
  for (int y = 0; y < p.height; ++y) {
    // Pen and brush colours count alike, so a black outline round a blue fill gives the same
    // picture as the fill alone.
    for (int x = 0; x < p.width; ++x) out += p.at(x, y) == kWhite ? '.' : '#';
    out += '\n';
  }
  return out;
}

TEST(Ellipses, RegionsFillsAndOutlinesCoverTheSameRows) {
  struct Way {
    const char* name;
    void (*draw)(HDC dc, int16_t w, int16_t h);
  };
  const Way ways[] = {
      {"elliptic region, one larger",
       [](HDC dc, int16_t w, int16_t h) {
         // The region's box is one larger each way than the one given to Ellipse below, and must
         // still cover the same pixels: for 8 by 9 it ends at (10, 11) where Ellipse ends at (9,
         // 10).
         HRGN r = CreateEllipticRgn(1, 1, static_cast<int16_t>(w + 2), static_cast<int16_t>(h + 2));
         HBRUSH b = CreateSolidBrush(kBlue);
         // FillRgn paints with the brush it is given, so this way does not depend on the one the
         // test selected.
         FillRgn(dc, r, b);
         DeleteObject(b);
         DeleteObject(r);
       }},
      {"ellipse without a pen",
       [](HDC dc, int16_t w, int16_t h) {
         // With the null pen no outline is drawn, so the picture shows the reach of the brush
         // alone.
         HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_PEN));
         Ellipse(dc, 1, 1, static_cast<int16_t>(w + 1), static_cast<int16_t>(h + 1));
         SelectObject(dc, old);
       }},
      {"ellipse with a thin pen", [](HDC dc, int16_t w, int16_t h) {
         // No pen is selected here, so the outline comes from the black one a new DC starts with.
         Ellipse(dc, 1, 1, static_cast<int16_t>(w + 1), static_cast<int16_t>(h + 1));
       }},
  };
  for (const SpanCase& c : kSpans) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + way.name);
      Canvas canvas(static_cast<int16_t>(c.width + 2), static_cast<int16_t>(c.height + 2));
      HBRUSH brush = CreateSolidBrush(kBlue);
      HGDIOBJ old = SelectObject(canvas.dc(), brush);
      way.draw(canvas.dc(), c.width, c.height);
      SelectObject(canvas.dc(), old);
      DeleteObject(brush);
      EXPECT_EQ(Inked(canvas), SpanPicture(c));
    }
  }
}

// '#' black, 'o' blue, 'r' red, 'g' green, 'c' cyan, 'y' yellow, '.' white.
std::string Colours(const Canvas& canvas) {
  Pixels p = canvas.pixels();
  std::string out;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      switch (p.at(x, y)) {
        case RGB(0, 0, 0): out += '#'; break;
        case RGB(0, 0, 255): out += 'o'; break;
        case RGB(255, 0, 0): out += 'r'; break;
        case RGB(0, 255, 0): out += 'g'; break;
        case RGB(0, 255, 255): out += 'c'; break;
        case RGB(255, 255, 0): out += 'y'; break;
        case RGB(255, 255, 255): out += '.'; break;
        // No wanted picture holds a '?', so a colour outside the list fails the comparison instead
        // of passing for another.
        default: out += '?';
      }
    }
    out += '\n';
  }
  return out;
}

// The list of rows only refers to its strings' array, and copying a case does not copy that array,
// so cases are built in place and read by reference. It needs canvasHeight rows of canvasWidth
// characters.
struct PenCase {
  const char* name;
  int16_t style, width;
  COLORREF colour;
  int16_t rop2;
  int16_t canvasWidth, canvasHeight;
  RECT box;
  std::initializer_list<const char*> want;
};

TEST(Ellipses, PensAsWindowsDrawsThem) {
  // The first case repeats the 6 by 20 entry of the span table in colour: its -1 leaves canvas row
  // 1 blank and its 2 puts two pixels at columns 3 and 4 of row 2. In the xor cases white turns
  // yellow under the blue brush and cyan under the red pen, and green where both painted. A green
  // outline therefore proves the fill runs beneath the thin pen, and a cyan one that it stops
  // short of the wide pen.
  const PenCase cases[] = {
      {"six by twenty, thin: the top row empty, the sides straight", PS_SOLID, 1, RGB(0, 0, 0), R2_COPYPEN, 8, 22,
       {1, 1, 7, 21},
       {"........", "........", "...##...", "..#oo#..", "..#oo#..", "..#oo#..", ".#oooo#.", ".#oooo#.",
        ".#oooo#.", ".#oooo#.", ".#oooo#.", ".#oooo#.", ".#oooo#.", ".#oooo#.", ".#oooo#.", ".#oooo#.",
        "..#oo#..", "..#oo#..", "..#oo#..", "...##...", "........", "........"}},
      {"three by sixteen, thin: the ends two rows short", PS_SOLID, 1, RGB(0, 0, 0), R2_COPYPEN, 5, 18,
       {1, 1, 4, 17},
       {".....", ".....", ".....", "..#..", ".#o#.", ".#o#.", ".#o#.", ".#o#.", ".#o#.", ".#o#.", ".#o#.",
        ".#o#.", ".#o#.", ".#o#.", "..#..", ".....", ".....", "....."}},
      {"width 2: the outline stroked on the pixel corners", PS_SOLID, 2, RGB(0, 0, 0), R2_COPYPEN, 13, 13,
       {2, 2, 12, 12},
       {".............", "....#####....", "...#######...", "..####o####..", ".####ooo####.", ".###ooooo###.",
        ".##ooooooo##.", ".##ooooooo##.", ".###ooooo###.", ".####ooo####.", "..#########..", "...#######...",
        "............."}},
      {"width 3: slanted steps reach further towards +x", PS_SOLID, 3, RGB(0, 0, 0), R2_COPYPEN, 13, 13,
       {2, 2, 12, 12},
       {".............", ".....######..", "...#########.", "..###########", ".######o####.", ".#####ooo####",
        ".####ooooo###", ".####ooooo###", ".#####ooo####", ".######o####.", "..###########", "...#########.",
        ".....######.."}},
      {"inside frame, width 3", PS_INSIDEFRAME, 3, RGB(0, 0, 0), R2_COPYPEN, 13, 11, {0, 0, 13, 11},
       {"....#######..", "..##########.", ".############", "######oo####.", "#####oooo####", "####oooooo###",
        "#####oooo####", "######oo####.", ".############", "..##########.", "....#######.."}},
      {"dotted, flat: the dots run round the ends in the trace's order", PS_DOT, 1, RGB(0, 0, 0), R2_COPYPEN, 18, 7,
       {1, 2, 17, 5},
       {"..................", "..................", "....#rrr###rrr....", ".rrroooooooooorr#.", "....###rrr###r....",
        "..................", ".................."}},
      {"inside frame wider than the box: the crossed inset's edge stroked", PS_INSIDEFRAME, 7, RGB(0, 0, 0), R2_COPYPEN,
       13, 13, {4, 2, 7, 11},
       {".............", ".............", "..#######....", ".#########...", "###########..", "###########..",
        "###########..", "###########..", "###########..", ".#########...", "..#######....", ".............",
        "............."}},
      {"one pixel with width 5: the pen's round dot", PS_SOLID, 5, RGB(0, 0, 0), R2_COPYPEN, 9, 9, {4, 4, 5, 5},
       {".........", ".........", "...###...", "..#####..", "..#####..", "..#####..", "...###...", ".........",
        "........."}},
      {"xor, thin: the brush fills under the outline", PS_SOLID, 1, kRed, R2_XORPEN, 13, 11, {0, 0, 13, 11},
       {"....ggggg....", "..ggyyyyygg..", ".gyyyyyyyyyg.", ".gyyyyyyyyyg.", "gyyyyyyyyyyyg", "gyyyyyyyyyyyg",
        "gyyyyyyyyyyyg", ".gyyyyyyyyyg.", ".gyyyyyyyyyg.", "..ggyyyyygg..", "....ggggg...."}},
      {"xor, width 3: the brush stops at the pen, each pixel painted once", PS_SOLID, 3, kRed, R2_XORPEN, 13, 13,
       {2, 2, 12, 12},
       {".............", ".....cccccc..", "...ccccccccc.", "..ccccccccccc", ".ccccccycccc.", ".cccccyyycccc",
        ".ccccyyyyyccc", ".ccccyyyyyccc", ".cccccyyycccc", ".ccccccycccc.", "..ccccccccccc", "...ccccccccc.",
        ".....cccccc.."}},
  };
  for (const PenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(c.canvasWidth, c.canvasHeight);
    HDC dc = canvas.dc();
    HBRUSH brush = CreateSolidBrush(kBlue);
    HPEN pen = CreatePen(c.style, c.width, c.colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The mode governs the brush as well as the pen, which is why the xor cases show a yellow
    // inside and not a blue one.
    SetROP2(dc, c.rop2);
    // A new DC has an opaque background, so the gaps of the dotted pen are painted in this red and
    // appear as 'r'. Solid pens have no gaps and are unaffected.
    SetBkColor(dc, kRed);
    Ellipse(dc, static_cast<int16_t>(c.box.left), static_cast<int16_t>(c.box.top), static_cast<int16_t>(c.box.right),
            static_cast<int16_t>(c.box.bottom));
    EXPECT_EQ(Colours(canvas), Rows(c.want));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
}

// Each box here is at most two pixels across in one direction, smaller than the boxes in the span
// table. Without a pen, these lose one row and one column of their box.
TEST(Ellipses, SmallFillsWithoutAPenLoseTheLastRowAndColumn) {
  Canvas canvas(13, 8);
  HDC dc = canvas.dc();
  HBRUSH brush = CreateSolidBrush(kBlue);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // A box of 2 by 2 leaves the single pixel (1, 1).
  Ellipse(dc, 1, 1, 3, 3);
  // A box of 2 by 6 leaves one column of five pixels, and the next, 5 by 2, one row of four.
  Ellipse(dc, 4, 1, 6, 7);
  Ellipse(dc, 7, 1, 12, 3);
  // Boxes one pixel wide or one pixel high have nothing left after the loss, so this call and the
  // next must paint nothing.
  Ellipse(dc, 7, 4, 8, 7);
  Ellipse(dc, 9, 4, 12, 5);
  EXPECT_EQ(Colours(canvas), Rows({".............", ".o..o..oooo..", "....o........", "....o........",
                                   "....o........", "....o........", ".............", "............."}));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

}  // namespace
}  // namespace win16::test
