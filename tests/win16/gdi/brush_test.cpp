// Brushes: the six hatches, the brush origin and the background mode in hatch gaps.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

namespace win16::test {
namespace {

// Paints with brushes on a fresh Canvas and compares the pixels with expected ones. The two tests
// over all hatches share the table kHatches: one reads its bit patterns as the expected image, the
// other just runs through its styles. A brush passed to FillRect can be deleted straight
// afterwards, while one selected into a DC is first replaced by a stock object.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Windows' own patterns: rows top to bottom, bit 7 the leftmost pixel, 1 for the line.
struct HatchCase {
  const char* name;
  int16_t hatch;
  uint8_t rows[8];
  // Shifting 0x80 right by x picks the bit for column x. The vertical row 0x08 is set where 0x80
  // >> x is 0x08, so at x = 4. Callers must reduce coordinates modulo 8 first, because y indexes
  // rows directly.
  bool on(int x, int y) const { return rows[y] & (0x80 >> x); }  // pattern coordinates 0..7
};
const HatchCase kHatches[] = {
    {"horizontal", HS_HORIZONTAL, {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}},
    {"vertical", HS_VERTICAL, {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}},
    {"forward diagonal", HS_FDIAGONAL, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {"backward diagonal", HS_BDIAGONAL, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    {"cross", HS_CROSS, {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}},
    {"diagonal cross", HS_DIAGCROSS, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
};

TEST(Brush, HatchesRepeatEveryEightPixelsFromTheBrushOrigin) {
  for (const HatchCase& c : kHatches) {
    for (POINT origin : {POINT{0, 0}, POINT{3, 5}}) {
      SCOPED_TRACE(std::string(c.name) + " origin " + std::to_string(origin.x) + "," + std::to_string(origin.y));
      Canvas canvas(20, 19);
      HBRUSH brush = CreateHatchBrush(c.hatch, kBlue);
      // An opaque background mode paints the gaps of a hatch in this colour, so each pixel must be
      // either blue or red.
      SetBkColor(canvas.dc(), kRed);
      SetBrushOrg(canvas.dc(), origin.x, origin.y);
      RECT all{0, 0, 20, 19};
      FillRect(canvas.dc(), &all, brush);
      DeleteObject(brush);
      Pixels p = canvas.pixels();
      // Adding 16 keeps the left side of % from going negative, which would give a negative index.
      // With origin (3, 5), pixel (0, 0) gives 13 % 8 = 5 and 11 % 8 = 3, so it shows column 5,
      // row 3 of the pattern.
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 20; ++x)
          ASSERT_EQ(p.at(x, y), c.on((x - origin.x + 16) % 8, (y - origin.y + 16) % 8) ? kBlue : kRed)
              << "pixel " << x << "," << y;
    }
  }
}

TEST(Brush, HatchesLineUpAcrossShapes) {
  // Two rectangles side by side show the same pattern as one filled across both.
  for (const HatchCase& c : kHatches) {
    SCOPED_TRACE(c.name);
    Canvas split(21, 13), whole(21, 13);
    HBRUSH brush = CreateHatchBrush(c.hatch, kBlack);
    for (HDC dc : {split.dc(), whole.dc()}) {
      SelectObject(dc, brush);
      SelectObject(dc, GetStockObject(NULL_PEN));
    }
    // With a null pen, Rectangle stops one pixel short on the right and bottom. This call fills
    // columns 0 to 10 and the next 11 to 20, so they meet without a gap and cover the 21 by 13
    // canvas.
    Rectangle(split.dc(), 0, 0, 12, 14);
    Rectangle(split.dc(), 11, 0, 22, 14);
    Rectangle(whole.dc(), 0, 0, 22, 14);
    EXPECT_EQ(split.Picture(), whole.Picture());
    // The brush is still selected in both DCs and must be swapped out before DeleteObject.
    for (HDC dc : {split.dc(), whole.dc()}) {
      SelectObject(dc, GetStockObject(WHITE_BRUSH));
      SelectObject(dc, GetStockObject(BLACK_PEN));
    }
    DeleteObject(brush);
  }
}

TEST(Brush, TransparentModeLeavesHatchGapsAlone) {
  Canvas canvas(8, 8, kRed);
  HBRUSH brush = CreateHatchBrush(HS_CROSS, kBlack);
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetBkColor(canvas.dc(), kWhite);
  RECT all{0, 0, 8, 8};
  FillRect(canvas.dc(), &all, brush);
  DeleteObject(brush);
  // The cross has one full row and one full column of 8 pixels sharing a single pixel: 8 + 8 - 1 =
  // 15. White gaps would break the red count below.
  EXPECT_EQ(canvas.Count(kBlack), 15);
  EXPECT_EQ(canvas.Count(kRed), 64 - 15);
}

TEST(Brush, NullBrushFillsNothing) {
  Canvas canvas(8, 8);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  POINT square[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  Polygon(canvas.dc(), square, 4);
  EXPECT_EQ(canvas.Count(kWhite), 64);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
}

TEST(Brush, FillRectLeavesOutRightAndBottomEdges) {
  Canvas canvas(6, 5);
  // Right and bottom are exclusive, so columns 1 to 3 and rows 1 to 2 turn black.
  RECT r{1, 1, 4, 3};
  FillRect(canvas.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Picture(), Rows({"......", ".###..", ".###..", "......", "......"}));
}

TEST(Brush, CreateBrushIndirectTakesTheThreeStyles) {
  struct Case {
    const char* name;
    LOGBRUSH brush;
    bool made;
  };
  // Hatch styles run from 0 to 5, which makes 6 the first value out of range.
  const Case cases[] = {
      {"solid", {BS_SOLID, kRed, 0}, true},
      {"hatched", {BS_HATCHED, kRed, HS_DIAGCROSS}, true},
      {"hollow", {BS_HOLLOW, kRed, 0}, true},
      {"hatch out of range", {BS_HATCHED, kRed, 6}, false},
      {"unknown style", {9, kRed, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HBRUSH brush = CreateBrushIndirect(&c.brush);
    EXPECT_EQ(brush != 0, c.made);
    if (!brush) continue;
    LOGBRUSH back{};
    // GetObject returns the number of bytes it copied, so a full LOGBRUSH must come back.
    EXPECT_EQ(GetObject(brush, sizeof back, &back), static_cast<int16_t>(sizeof back));
    EXPECT_EQ(UINT{back.lbStyle}, UINT{c.brush.lbStyle});
    EXPECT_EQ(COLORREF{back.lbColor}, COLORREF{c.brush.lbColor});
    DeleteObject(brush);
  }
}

}  // namespace
}  // namespace win16::test
