// BitBlt and StretchBlt between the screen, memory DCs and bitmaps; raster operations.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

namespace win16::test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A 6 x 5 "F", red on blue, that shows any flip or swap.
void DrawF(HDC dc) {
  HBRUSH blue = CreateSolidBrush(kBlue), red = CreateSolidBrush(kRed);
  // The right and bottom edges of a RECT are exclusive: the stem from 1 to 2 is one pixel wide, in
  // column 1, and runs through rows 0 to 4.
  RECT all{0, 0, 6, 5}, stem{1, 0, 2, 5}, top{1, 0, 5, 1}, bar{1, 2, 4, 3};
  FillRect(dc, &all, blue);
  for (const RECT* r : {&stem, &top, &bar}) FillRect(dc, r, red);
  DeleteObject(blue);
  DeleteObject(red);
}

const std::string kF = Rows({".####.", ".#....", ".###..", ".#....", ".#...."});

TEST(BitBlt, CopiesBetweenMemoryScreenAndBack) {
  Canvas source(6, 5);
  DrawF(source.dc());
  // Checks the drawing first, so that a later mismatch points to the copying.
  ASSERT_EQ(source.Picture(kRed), kF);
  HDC screen = GetDC(0);
  EXPECT_TRUE(BitBlt(screen, 100, 50, 6, 5, source.dc(), 0, 0, SRCCOPY));
  Pixels shown = GetScreenPixels();
  // The copy is placed at 100, 50, so this is pixel 1, 0 of the F, in its stem. The other two are
  // its top left and bottom right corners, both blue.
  EXPECT_EQ(shown.at(101, 50), kRed);
  EXPECT_EQ(shown.at(100, 50), kBlue);
  EXPECT_EQ(shown.at(105, 54), kBlue);
  Canvas back(6, 5);
  EXPECT_TRUE(BitBlt(back.dc(), 0, 0, 6, 5, screen, 100, 50, SRCCOPY));
  EXPECT_EQ(back.Picture(kRed), kF);
  ReleaseDC(0, screen);
}

TEST(BitBlt, RasterOperationsCombineSourceAndDestination) {
  struct Case {
    const char* name;
    DWORD rop;
    COLORREF want;  // source 0x0F0F0F... on destination 0x3355AA
  };
  // A COLORREF leaves its top byte zero, but ~ sets it, so inverted values are masked with
  // 0xFFFFFF: src is 0x3CF00F and its complement 0xFFC30FF0 becomes 0xC30FF0.
  constexpr COLORREF src = RGB(0x0F, 0xF0, 0x3C), dst = RGB(0x33, 0x55, 0xAA);
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, src},
      {"SRCPAINT", SRCPAINT, src | dst},
      {"SRCAND", SRCAND, src & dst},
      {"SRCINVERT", SRCINVERT, src ^ dst},
      {"SRCERASE", SRCERASE, src & (~dst & 0xFFFFFF)},
      {"NOTSRCCOPY", NOTSRCCOPY, ~src & 0xFFFFFF},
      {"DSTINVERT", DSTINVERT, ~dst & 0xFFFFFF},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, 0xFFFFFF},
      {"PATCOPY (red brush)", PATCOPY, kRed},
      {"PATINVERT (red brush)", PATINVERT, kRed ^ dst},
      {"MERGECOPY (red brush)", MERGECOPY, kRed & src},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New canvases for each operation, since the destination is both an operand and the result.
    Canvas from(3, 3, src), to(3, 3, dst);
    HBRUSH brush = CreateSolidBrush(kRed);
    // The pattern operations take the brush of the destination DC, not of the source.
    HGDIOBJ old = SelectObject(to.dc(), brush);
    EXPECT_TRUE(BitBlt(to.dc(), 0, 0, 3, 3, from.dc(), 0, 0, c.rop));
    // Both canvases have a single colour, so one pixel speaks for all nine.
    EXPECT_EQ(GetPixel(to.dc(), 1, 1), c.want);
    // The brush has to be out of the DC before it is deleted.
    SelectObject(to.dc(), old);
    DeleteObject(brush);
  }
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
  Canvas canvas(8, 5);
  DrawF(canvas.dc());
  // Source and destination share columns 2 to 5. A plain copy from left to right would read the
  // stem again after writing it to column 3 and repeat it further on; columns 0 and 1 are not
  // written and keep the old picture.
  BitBlt(canvas.dc(), 2, 0, 6, 5, canvas.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.Picture(kRed), Rows({".#.####.", ".#.#....", ".#.###..", ".#.#....", ".#.#...."}));
}

TEST(BitBlt, MonochromeTakesTextAndBackgroundColours) {
  // Rows padded to 16 bits; set bits are white.
  const BYTE bits[] = {0xA0, 0, 0x40, 0};
  HBITMAP mono = CreateBitmap(3, 2, 1, 1, bits);
  HDC monoDc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(monoDc, mono);
  Canvas colour(3, 2);
  // A monochrome source has no colours of its own: clear bits take the destination's text colour
  // and set bits its background colour. The two pictures below are therefore exact opposites.
  SetTextColor(colour.dc(), kRed);
  SetBkColor(colour.dc(), kBlue);
  BitBlt(colour.dc(), 0, 0, 3, 2, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(colour.Picture(kBlue), Rows({"#.#", ".#."}));
  EXPECT_EQ(colour.Picture(kRed), Rows({".#.", "#.#"}));
  // Back to monochrome: the source's background colour becomes white.
  SetBkColor(colour.dc(), kRed);
  // Red was the colour of the clear bits and now turns white, so the bitmap comes back inverted.
  BitBlt(monoDc, 0, 0, 3, 2, colour.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(Canvas::Draw(GetBitmapPixels(mono), RGB(255, 255, 255)), Rows({".#.", "#.#"}));
  // The bitmap must leave the DC before either is deleted.
  SelectObject(monoDc, old);
  DeleteDC(monoDc);
  DeleteObject(mono);
}

TEST(BitBlt, StretchBltScalesAndMirrors) {
  Canvas source(6, 5);
  DrawF(source.dc());
  Canvas big(12, 10);
  EXPECT_TRUE(StretchBlt(big.dc(), 0, 0, 12, 10, source.dc(), 0, 0, 6, 5, SRCCOPY));
  Pixels p = big.pixels();
  // The target is exactly twice as large, so each source pixel fills a block of 2 x 2: target
  // pixel 7, 5 comes from source pixel 3, 2.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(p.at(x, y), GetPixel(source.dc(), static_cast<int16_t>(x / 2), static_cast<int16_t>(y / 2)));
  Canvas mirrored(6, 5);
  // A negative width draws leftwards from x = 5, so source column 0 lands in column 5 and the stem
  // moves from column 1 to column 4.
  StretchBlt(mirrored.dc(), 5, 0, -6, 5, source.dc(), 0, 0, 6, 5, SRCCOPY);
  EXPECT_EQ(mirrored.Picture(kRed), Rows({".####.", "....#.", "..###.", "....#.", "....#."}));
}

}  // namespace
}  // namespace win16::test
