// PNG files read back with libpng: palette and RGB files decode to the pixels written.
#include "win16.h"
#include "tests/support/png_read.h"
#include "win16/gdi/gdi.h"
#include "win16_gdi_layer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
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

std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// The chunks after the signature, read with zlib's CRC, which each must match.
std::vector<Chunk> Chunks(const std::string& name) {
  std::vector<uint8_t> bytes = FileBytes(name);
  std::vector<Chunk> chunks;
  auto word = [&](size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  size_t at = 8;
  while (at + 12 <= bytes.size()) {
    size_t size = word(at);
    if (at + 12 + size > bytes.size()) break;
    Chunk c{std::string(bytes.begin() + at + 4, bytes.begin() + at + 8),
            std::vector<uint8_t>(bytes.begin() + at + 8, bytes.begin() + at + 8 + size)};
    // zlib's crc32 of no bytes at a null pointer is its start, 0.
    uLong crc = crc32(0, bytes.data() + at + 4, 4);
    if (size > 0) crc = crc32(crc, c.data.data(), static_cast<uInt>(size));
    EXPECT_EQ(word(at + 8 + size), crc) << c.type << " at " << at;
    chunks.push_back(std::move(c));
    at += 12 + size;
  }
  EXPECT_EQ(at, bytes.size()) << "bytes past the last whole chunk";
  return chunks;
}

// The rows' stream, from its IDAT chunks, inflated by zlib.
std::vector<uint8_t> Rows(const std::vector<Chunk>& chunks, size_t size) {
  std::vector<uint8_t> stream;
  for (const Chunk& c : chunks)
    if (c.type == "IDAT") stream.insert(stream.end(), c.data.begin(), c.data.end());
  std::vector<uint8_t> rows(size + 1);
  uLongf length = static_cast<uLongf>(rows.size());
  EXPECT_EQ(uncompress(rows.data(), &length, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  rows.resize(length);
  return rows;
}

// What the file's stream must hold, from every pixel looked up one by one: the palette in the
// order colours first appear, the first row as indices, each row below as the differences to the
// one above; past 256 colours, RGB rows as the differences to the pixel on the left.
struct Expected {
  bool palette = true;
  std::vector<uint8_t> colours, rows;
};
Expected ExpectedOf(const Pixels& p) {
  Expected e;
  std::map<COLORREF, uint8_t> index;
  std::vector<uint8_t> above(static_cast<size_t>(p.width));
  for (int y = 0; y < p.height && e.palette; ++y) {
    e.rows.push_back(y == 0 ? 0 : 2);
    for (int x = 0; x < p.width; ++x) {
      COLORREF c = p.data[static_cast<size_t>(y * p.width + x)] & 0x00FFFFFF;
      auto found = index.find(c);
      if (found == index.end()) {
        if (index.size() == 256) {
          e.palette = false;
          break;
        }
        found = index.emplace(c, static_cast<uint8_t>(index.size())).first;
        e.colours.insert(e.colours.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
      }
      e.rows.push_back(static_cast<uint8_t>(found->second - (y == 0 ? 0 : above[static_cast<size_t>(x)])));
      above[static_cast<size_t>(x)] = found->second;
    }
  }
  if (e.palette) return e;
  e.colours.clear();
  e.rows.clear();
  for (int y = 0; y < p.height; ++y) {
    e.rows.push_back(1);
    uint8_t left[3] = {0, 0, 0};
    for (int x = 0; x < p.width; ++x) {
      COLORREF c = p.data[static_cast<size_t>(y * p.width + x)];
      const uint8_t rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
      for (int i = 0; i < 3; ++i) {
        e.rows.push_back(static_cast<uint8_t>(rgb[i] - left[i]));
        left[i] = rgb[i];
      }
    }
  }
  return e;
}

// The file's chunks in PNG's order, its palette and its rows' stream as `p` must give them.
void ExpectTheStreamOf(const std::string& name, const Pixels& p) {
  Expected e = ExpectedOf(p);
  std::vector<Chunk> chunks = Chunks(name);
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_TRUE(chunks.back().data.empty());
  EXPECT_EQ(chunks[1].type, e.palette ? "PLTE" : "IDAT");
  if (e.palette) {
    EXPECT_EQ(chunks[1].data, e.colours);
  }
  EXPECT_EQ(Rows(chunks, e.rows.size()), e.rows);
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
    ExpectTheStreamOf(name, c.pixels);
  }
  std::remove(name.c_str());
}

// Past PNG's chunk limit the rows' stream is split; the suite splits it early to see the split.
TEST(Png, AStreamSplitIntoChunksIsTheSameStream) {
  Pixels p = WithColours(400, 300, 200);
  std::string whole = testing::TempDir() + "kdx_png_whole.png", split = testing::TempDir() + "kdx_png_split.png";
  ASSERT_TRUE(WritePng(p, whole));
  for (size_t limit : {size_t{100}, size_t{4096}, size_t{1} << 20}) {
    SCOPED_TRACE(testing::Message() << "chunks of " << limit);
    ASSERT_TRUE(gdi::WritePixelsPng(p.data.data(), p.width, p.height, split, nullptr, limit));
    std::vector<Chunk> chunks = Chunks(split), one = Chunks(whole);
    std::vector<uint8_t> stream, wholeStream;
    size_t parts = 0;
    for (const Chunk& c : chunks)
      if (c.type == "IDAT") {
        EXPECT_LE(c.data.size(), limit);
        stream.insert(stream.end(), c.data.begin(), c.data.end());
        ++parts;
      }
    for (const Chunk& c : one)
      if (c.type == "IDAT") wholeStream.insert(wholeStream.end(), c.data.begin(), c.data.end());
    EXPECT_EQ(parts, (wholeStream.size() + limit - 1) / limit);
    EXPECT_EQ(stream, wholeStream);
    EXPECT_EQ(ReadBack(split).pixels.data, p.data);
    ExpectTheStreamOf(split, p);
  }
  std::remove(whole.c_str());
  std::remove(split.c_str());
}

// The writer keeps its deflater's memory for the next picture: what one picture leaves in it is no
// part of the next file.
TEST(Png, APictureWrittenAgainIsTheSameFile) {
  Pixels chart = WithColours(200, 150, 27), gradient = WithColours(700, 500, 5000), small{3, 2, {}};
  small.data.assign(6, RGB(4, 5, 6));
  std::string first = testing::TempDir() + "kdx_png_first.png", again = testing::TempDir() + "kdx_png_again.png",
              other = testing::TempDir() + "kdx_png_other.png";
  ASSERT_TRUE(WritePng(chart, first));
  for (const Pixels* between : {&gradient, &small, &chart}) {
    ASSERT_TRUE(WritePng(*between, other));
    ASSERT_TRUE(WritePng(chart, again));
    EXPECT_EQ(FileBytes(again), FileBytes(first));
  }
  std::remove(first.c_str());
  std::remove(again.c_str());
  std::remove(other.c_str());
}

// A file that is there already holds the new picture alone, whether it was longer or empty.
TEST(Png, AFileThereAlreadyIsWrittenOverWhole) {
  Pixels large = WithColours(300, 200, 5000), small{1, 1, {RGB(1, 2, 3)}};
  std::string name = testing::TempDir() + "kdx_png_over.png", fresh = testing::TempDir() + "kdx_png_fresh.png";
  std::remove(fresh.c_str());
  ASSERT_TRUE(WritePng(small, fresh));
  ASSERT_TRUE(WritePng(large, name));
  ASSERT_TRUE(WritePng(small, name));
  EXPECT_EQ(FileBytes(name), FileBytes(fresh));
  std::ofstream(name, std::ios::trunc).close();
  ASSERT_TRUE(FileBytes(name).empty());
  ASSERT_TRUE(WritePng(small, name));
  EXPECT_EQ(FileBytes(name), FileBytes(fresh));
  std::string error;
  EXPECT_FALSE(WritePng(small, testing::TempDir() + "no such folder/x.png", &error));
  EXPECT_EQ(error, "No such file or directory");
  std::remove(name.c_str());
  std::remove(fresh.c_str());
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
    ExpectTheStreamOf(name, want);
    // The very file of the canvas's own pixels.
    std::string copy = testing::TempDir() + "kdx_png_canvas_copy.png";
    ASSERT_TRUE(WritePng(want, copy));
    EXPECT_EQ(FileBytes(name), FileBytes(copy));
    std::remove(copy.c_str());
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
