// The fast scans of PNG rows against their plain forms, over rows like a chart's and unlike.
#include "win16/gdi/png_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    {"long runs of two colours", 203, 2, 60, 40},
    {"single pixels of many colours", 97, 200, 1, 2},
    {"one colour, rows almost equal", 64, 1, 64, 50},
    {"every pixel differs from above", 41, 5, 4, 1},
};

TEST(PngScan, TheFastScansAreBuiltWhereTheMachineHasThem) {
#if defined(__x86_64__)
  EXPECT_TRUE(kFastScans);
#endif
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

TEST(PngScan, PixelsEqualAboveEqualThePlainScan) {
  std::mt19937 random(11);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<uint32_t> row = RowOfRuns(random, c.width, c.colours, c.longest), above = row;
      for (uint32_t& p : above)
        if (random() % c.changes == 0) p ^= 1u << (random() % 32);
      for (size_t x = 0; x + 8 <= c.width; ++x)
        ASSERT_EQ(EqualAboveFast(row.data(), above.data(), x), EqualAbovePlain(row.data(), above.data(), x))
            << "x " << x;
    }
  }
}

}  // namespace
}  // namespace win16::gdi::png
