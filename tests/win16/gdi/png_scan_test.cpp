// The fast scans of PNG rows against their plain forms, over rows like a chart's and unlike, and
// the palette pass built with each against a plain lookup of every pixel.
#include "win16/gdi/png_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace win16::gdi::png {
namespace {

// Runs of a few colours, some one pixel long; `colours` 1 is a single colour throughout.
std::vector<uint32_t> RowOfRuns(std::mt19937& random, size_t width, uint32_t colours, size_t longest) {
  std::vector<uint32_t> row;
  while (row.size() < width) {
    uint32_t colour = 0x00102030u + random() % colours;
    size_t length = 1 + random() % longest;
    for (size_t i = 0; i < length && row.size() < width; ++i) row.push_back(colour);
  }
  return row;
}

struct Case {
  const char* name;
  size_t width;
  uint32_t colours;
  size_t longest;  // pixels in the longest run
  uint32_t changes;  // pixels of the row above that differ, one in `changes`
};

const Case kCases[] = {
    {"shorter than a step", 7, 3, 3, 2},
    {"one step", 8, 2, 5, 3},
    {"sixteen", 16, 3, 4, 2},
    {"long runs of two colours", 203, 2, 60, 40},
    {"single pixels of many colours", 97, 200, 1, 2},
    {"one colour, rows almost equal", 64, 1, 64, 50},
    {"every pixel differs from above", 41, 5, 4, 1},
};

TEST(PngScan, TheFastScansAreBuiltWhereTheMachineHasThem) {
#if defined(__x86_64__)
  EXPECT_TRUE(kFastScans);
  EXPECT_TRUE(kAvx2Built);
#endif
  // The writer takes the AVX2 pass exactly where the machine runs it.
  EXPECT_EQ(FastestIndexBelow() != IndexBelowFunction{IndexBelow<FastScans>}, HasAvx2());
}

TEST(PngScan, RunEndsEqualThePlainScan) {
  std::mt19937 random(7);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<uint32_t> row = RowOfRuns(random, c.width, c.colours, c.longest);
      for (size_t x = 0; x < c.width; ++x)
        for (size_t end : {x + 1, c.width, x + 1 + random() % (c.width - x)}) {
          ASSERT_EQ(RunEndFast(row.data(), x, end), RunEndPlain(row.data(), x, end)) << "x " << x << " end " << end;
        }
    }
  }
}

TEST(PngScan, PixelsChangedFromAboveEqualThePlainScan) {
  std::mt19937 random(11);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<uint32_t> row = RowOfRuns(random, c.width, c.colours, c.longest), above = row;
      // Any of the 32 bits, the top byte's too.
      for (uint32_t& p : above)
        if (random() % c.changes == 0) p ^= 1u << (random() % 32);
      for (size_t x = 0; x + 16 <= c.width; ++x)
        ASSERT_EQ(ChangedFast(row.data(), above.data(), x), ChangedPlain(row.data(), above.data(), x)) << "x " << x;
    }
  }
}

#if defined(__x86_64__)
TEST(PngScan, PixelsChangedFromAboveEqualThePlainScanWithAvx2) {
  if (!HasAvx2()) GTEST_SKIP() << "this machine has no AVX2";
  std::mt19937 random(13);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<uint32_t> row = RowOfRuns(random, c.width + 16, c.colours, c.longest), above = row;
      for (uint32_t& p : above)
        if (random() % c.changes == 0) p ^= 1u << (random() % 32);
      for (size_t x = 0; x + 32 <= row.size(); ++x)
        ASSERT_EQ(ChangedAvx2(row.data(), above.data(), x),
                  ChangedPlain(row.data(), above.data(), x) | ChangedPlain(row.data(), above.data(), x + 16) << 16)
            << "x " << x;
    }
  }
  // Each pixel alone, at each of the 32 places.
  std::vector<uint32_t> row(32, 5), above = row;
  for (unsigned i = 0; i < 32; ++i) {
    above[i] = 0x05000005;
    EXPECT_EQ(ChangedAvx2(row.data(), above.data(), 0), 1u << i);
    above[i] = 5;
  }
}
#endif

// A picture of rows at `stride` pixels, in one buffer with nothing past its last row.
struct Picture {
  size_t width = 0, height = 0, stride = 0;
  std::vector<uint32_t> pixels;
  const uint32_t* Row(size_t y) const { return pixels.data() + y * stride; }
};

// What the palette pass must give: the filtered rows, each but the first against the one above,
// and the palette in the order colours first appear, row by row from the left.
struct Filtered {
  bool indexed = false;
  std::vector<uint8_t> rows;
  std::vector<uint32_t> colours;
};

// Every pixel looked up, with nothing skipped: the top byte is no part of a colour.
Filtered Reference(const Picture& p) {
  Filtered out;
  std::map<uint32_t, uint8_t> index;
  std::vector<uint8_t> above(p.width);
  for (size_t y = 0; y < p.height; ++y)
    for (size_t x = 0; x < p.width; ++x) {
      uint32_t colour = p.Row(y)[x] & 0x00FFFFFF;
      auto found = index.find(colour);
      if (found == index.end()) {
        if (out.colours.size() == 256) return Filtered{};
        found = index.emplace(colour, static_cast<uint8_t>(out.colours.size())).first;
        out.colours.push_back(colour);
      }
      out.rows.push_back(static_cast<uint8_t>(found->second - (y == 0 ? 0 : above[x])));
      above[x] = found->second;
    }
  out.indexed = true;
  return out;
}

// The pass as the writer makes it, with one set of scans, and for the rows below the first one
// form of IndexBelow.
template <class Scans>
Filtered Pass(const Picture& p, IndexBelowFunction below = IndexBelow<Scans>) {
  Filtered out;
  Palette palette;
  std::vector<uint8_t> indices(p.width + kIndexSlack);
  out.rows.assign(p.width * p.height, 0);
  if (!IndexSpan<Scans>(p.Row(0), 0, p.width, palette, indices.data())) return Filtered{};
  std::memcpy(out.rows.data(), indices.data(), p.width);
  for (size_t y = 1; y < p.height; ++y)
    if (!below(p.Row(y), p.Row(y - 1), p.width, palette, indices.data(), out.rows.data() + y * p.width))
      return Filtered{};
  out.indexed = true;
  out.colours = palette.colours;
  return out;
}

void ExpectThePassOf(const Picture& p) {
  Filtered want = Reference(p), fast = Pass<FastScans>(p), plain = Pass<PlainScans>(p);
  ASSERT_EQ(fast.indexed, want.indexed);
  ASSERT_EQ(plain.indexed, want.indexed);
#if defined(__x86_64__)
  if (HasAvx2()) {
    ASSERT_EQ(Pass<FastScans>(p, IndexBelowAvx2).indexed, want.indexed);
  }
#endif
  if (!want.indexed) return;
  EXPECT_EQ(fast.colours, want.colours);
  EXPECT_EQ(plain.colours, want.colours);
  EXPECT_EQ(fast.rows, want.rows);
  EXPECT_EQ(plain.rows, want.rows);
#if defined(__x86_64__)
  if (HasAvx2()) {
    Filtered avx2 = Pass<FastScans>(p, IndexBelowAvx2);
    ASSERT_TRUE(avx2.indexed);
    EXPECT_EQ(avx2.colours, want.colours);
    EXPECT_EQ(avx2.rows, want.rows);
  }
#endif
}

// Each row drawn by `pixel`, at a stride past the width whose gap holds what no row may read.
template <class Pixel>
Picture Draw(size_t width, size_t height, size_t gap, Pixel pixel) {
  Picture p{width, height, width + gap, {}};
  p.pixels.assign(p.stride * (height - 1) + width, 0x00ABCDEF);
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x) p.pixels[y * p.stride + x] = pixel(x, y);
  return p;
}

TEST(PngScan, ThePalettePassEqualsALookupOfEveryPixel) {
  std::mt19937 random(3);
  for (size_t width = 1; width <= 100; ++width)
    for (size_t gap : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " gap " << gap);
      {
        SCOPED_TRACE("one colour");
        ExpectThePassOf(Draw(width, 5, gap, [](size_t, size_t) { return 0x00FFFFFFu; }));
      }
      {
        SCOPED_TRACE("two colours alternating along the rows and down them");
        ExpectThePassOf(Draw(width, 6, gap, [](size_t x, size_t y) { return (x + y) % 2 ? 0x000000FFu : 0x00FF0000u; }));
      }
      {
        SCOPED_TRACE("every pixel a colour of its own, down and across");
        ExpectThePassOf(Draw(width, 4, gap, [&](size_t x, size_t y) { return static_cast<uint32_t>(y * width + x); }));
      }
      {
        SCOPED_TRACE("the top byte set at random");
        ExpectThePassOf(Draw(width, 6, gap, [&](size_t x, size_t y) {
          return (random() % 3 == 0 ? 0x01000000u * (1 + random() % 255) : 0) | static_cast<uint32_t>((x / 3 + y) % 4);
        }));
      }
      {
        SCOPED_TRACE("runs of a few colours, changing a little from row to row");
        std::vector<uint32_t> row = RowOfRuns(random, width, 5, 9);
        std::vector<std::vector<uint32_t>> rows;
        for (int y = 0; y < 12; ++y) {
          for (uint32_t& p : row)
            if (random() % 7 == 0) p = 0x00102030u + random() % 5;
          rows.push_back(row);
        }
        ExpectThePassOf(Draw(width, rows.size(), gap, [&](size_t x, size_t y) { return rows[y][x]; }));
      }
    }
}

TEST(PngScan, ThePalettePassStopsAtA257thColour) {
  for (size_t width : {1, 15, 16, 17, 33, 70}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    for (size_t colours : {255, 256, 257, 300}) {
      SCOPED_TRACE(testing::Message() << colours << " colours");
      // The colours a pixel at a time; rows past them repeat the last so that the rows below
      // the first bring the new colours, where only changed pixels are looked up.
      size_t height = (colours + width - 1) / width + 2;
      ExpectThePassOf(Draw(width, height, 1, [&](size_t x, size_t y) {
        size_t i = std::min(y * width + x, colours - 1);
        return static_cast<uint32_t>(i * 0x010203u);
      }));
    }
  }
  // In the first row, where runs are looked up.
  for (size_t colours : {256, 257})
    for (size_t run : {1, 2, 9, 20}) {
      SCOPED_TRACE(testing::Message() << colours << " colours in runs of " << run);
      ExpectThePassOf(Draw(colours * run, 2, 0, [&](size_t x, size_t) { return static_cast<uint32_t>(x / run * 0x0101u); }));
    }
}

}  // namespace
}  // namespace win16::gdi::png
