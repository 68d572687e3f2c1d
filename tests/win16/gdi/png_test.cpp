// PNG files read back with libpng: palette and RGB files decode to the pixels written.
#include "win16.h"
#include "tests/support/png_read.h"
#include "win16_gdi_layer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace win16 {
namespace {

struct Read {
  Pixels pixels;
  png_uint_32 colorType = 0;
};

Read ReadBack(const std::string& name) {
  Read out;
  bool palette = false;
  out.pixels = ::test::ReadPng(name, &palette);
  if (out.pixels.width) out.colorType = palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
  return out;
}

// Pixels of `colours` distinct values in runs and scattered, so neither a run nor a lookup hides a slip.
Pixels WithColours(int16_t width, int16_t height, int colours) {
  Pixels p;
  p.width = width;
  p.height = height;
  for (int i = 0; i < width * height; ++i) {
    int c = (i / 3 * 7919) % colours;
    p.data.push_back(RGB(static_cast<BYTE>(c * 37), static_cast<BYTE>(c >> 3), static_cast<BYTE>(255 - c % 251)));
  }
  return p;
}

// Bands of rows: each row is repeated, and every third band is the one two bands up, so rows
// equal the row above, differ from it, or equal an earlier row only.
Pixels Bands(int16_t width, int16_t height) {
  Pixels p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y) {
    int band = y / 2 % 3 == 2 ? y / 2 - 2 : y / 2;
    for (int x = 0; x < width; ++x) p.data.push_back(RGB(static_cast<BYTE>(band * 11), static_cast<BYTE>((x + band) / 5 % 4 * 60), 7));
  }
  return p;
}

TEST(Png, FilesDecodeToThePixelsWritten) {
  struct Case {
    const char* name;
    Pixels pixels;
    bool palette;
  };
  Pixels f{6, 5, {}};
  // A 6 x 5 "F", red on blue: a flip, a swap of channels or of rows shows.
  const char* rows[] = {"######", "#.....", "####..", "#.....", "#....."};
  for (const char* row : rows)
    for (int x = 0; x < 6; ++x) f.data.push_back(row[x] == '#' ? RGB(255, 0, 0) : RGB(0, 0, 255));
  // Dots on a ground, as text and thin lines make: a colour comes back after one other.
  Pixels dots{40, 6, {}};
  for (int i = 0; i < 40 * 6; ++i) dots.data.push_back(i % 40 % 3 == 1 ? RGB(200, 0, static_cast<BYTE>(i / 40 + i % 2)) : RGB(255, 255, 255));
  Pixels late = WithColours(400, 300, 256);
  late.data.back() = RGB(1, 2, 3);
  const Case cases[] = {
      {"an F in two colours", f, true},
      {"one pixel", Pixels{1, 1, {RGB(1, 2, 3)}}, true},
      {"a chart's 27 colours", WithColours(120, 40, 27), true},
      {"256 colours", WithColours(64, 64, 256), true},
      {"257 colours", WithColours(64, 64, 257), false},
      {"a gradient of thousands", WithColours(300, 200, 5000), false},
      // Far more than one batch of rows, deflating to more than the output's first size.
      {"a large picture that hardly repeats", WithColours(1500, 300, 200), true},
      {"a 257th colour in the last pixel", late, false},
      {"dots on a ground", dots, true},
      {"rows repeated and recurring", Bands(90, 60), true},
  };
  std::string name = testing::TempDir() + "kdx_png_test.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WritePng(c.pixels, name));
    Read back = ReadBack(name);
    EXPECT_EQ(back.colorType, c.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(back.pixels.width, c.pixels.width);
    EXPECT_EQ(back.pixels.height, c.pixels.height);
    EXPECT_EQ(back.pixels.data, c.pixels.data);
  }
  std::remove(name.c_str());
}

// The top byte of a COLORREF is no part of the colour: two values that differ only there are
// one palette entry, and read back as that colour.
TEST(Png, TheTopByteIsNoColour) {
  Pixels p{2, 1, {0x01000080, 0x00000080}};
  std::string name = testing::TempDir() + "kdx_png_top.png";
  ASSERT_TRUE(WritePng(p, name));
  Read back = ReadBack(name);
  EXPECT_EQ(back.pixels.data, (std::vector<COLORREF>{0x80, 0x80}));
  std::remove(name.c_str());
}

TEST(Png, PixelsShortOfTheirSizeAreBlackBeyond) {
  Pixels p{3, 2, {RGB(9, 9, 9), RGB(8, 8, 8)}};
  std::string name = testing::TempDir() + "kdx_png_short.png";
  ASSERT_TRUE(WritePng(p, name));
  EXPECT_EQ(ReadBack(name).pixels.data, (std::vector<COLORREF>{RGB(9, 9, 9), RGB(8, 8, 8), 0, 0, 0, 0}));
  std::remove(name.c_str());
}

// A bitmap written from its own pixels reads back as GetBitmapPixels gives them.
TEST(Png, ABitmapFileHoldsTheBitmapsPixels) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 7, 5);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int16_t y = 0; y < 5; ++y)
    for (int16_t x = 0; x < 7; ++x) SetPixel(dc, x, y, RGB(static_cast<BYTE>(x * 30), static_cast<BYTE>(y * 50), 9));
  SelectObject(dc, old);
  DeleteDC(dc);
  std::string name = testing::TempDir() + "kdx_png_bitmap.png";
  ASSERT_TRUE(WriteBitmapPng(bitmap, name));
  Read back = ReadBack(name);
  EXPECT_EQ(back.pixels.width, 7);
  EXPECT_EQ(back.pixels.height, 5);
  EXPECT_EQ(back.pixels.data, GetBitmapPixels(bitmap).data);
  EXPECT_FALSE(WriteBitmapPng(0, name)) << "not a bitmap";
  DeleteObject(bitmap);
  std::remove(name.c_str());
}

// A bitmap written on a canvas is the picture a BitBlt onto that canvas makes, also where it
// reaches past the canvas's edges or lies wholly outside.
TEST(Png, ABitmapOnACanvasIsItsCopyOntoTheCanvas) {
  struct Case {
    const char* name;
    int16_t width, height, x, y;
  };
  const Case cases[] = {
      {"centred with a margin", 13, 11, 3, 2},
      {"the canvas's own size", 7, 5, 0, 0},
      {"past the left and top", 6, 4, -2, -3},
      {"past the right and bottom", 8, 6, 4, 3},
      {"larger than the canvas", 3, 2, -1, -1},
      {"wholly outside", 5, 5, 9, 1},
  };
  const COLORREF background = RGB(12, 200, 99);
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP chart = CreateCompatibleBitmap(screen, 7, 5);
  HGDIOBJ old = SelectObject(dc, chart);
  for (int16_t y = 0; y < 5; ++y)
    for (int16_t x = 0; x < 7; ++x) SetPixel(dc, x, y, RGB(static_cast<BYTE>(x * 30), static_cast<BYTE>(y * 50), 9));
  std::string name = testing::TempDir() + "kdx_png_canvas.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC canvasDc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, c.width, c.height);
    HGDIOBJ oldCanvas = SelectObject(canvasDc, canvas);
    RECT all{0, 0, c.width, c.height};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(canvasDc, &all, brush);
    DeleteObject(brush);
    BitBlt(canvasDc, c.x, c.y, 7, 5, dc, 0, 0, SRCCOPY);
    SelectObject(canvasDc, oldCanvas);
    DeleteDC(canvasDc);
    ASSERT_TRUE(WriteBitmapPngOnCanvas(chart, c.width, c.height, c.x, c.y, background, name));
    Read back = ReadBack(name);
    Pixels want = GetBitmapPixels(canvas);
    EXPECT_EQ(back.pixels.width, want.width);
    EXPECT_EQ(back.pixels.height, want.height);
    EXPECT_EQ(back.pixels.data, want.data);
    DeleteObject(canvas);
  }
  EXPECT_FALSE(WriteBitmapPngOnCanvas(0, 5, 5, 0, 0, background, name)) << "not a bitmap";
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(0, screen);
  DeleteObject(chart);
  std::remove(name.c_str());
}

}  // namespace
}  // namespace win16
