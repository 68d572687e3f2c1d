// LOCATEKDX on hand-made position blocks: last entry first, every shape, bad entries skipped.
#include "kdx/kdx.h"
#include "tests/support/far_block.h"

#include <gtest/gtest.h>

namespace {

KDXPOS Polygon4(int16_t id, int16_t l, int16_t t, int16_t r, int16_t b) {
  return KDXPOS{id, KDXPOS_POLYGON, 4, {l, t, r, t, r, b, l, b}};
}

KDXPOS Box(int16_t id, uint8_t shape, int16_t l, int16_t t, int16_t r, int16_t b) {
  return KDXPOS{id, shape, 0, {l, t, r, b, 0, 0, 0, 0}};
}

struct Located {
  FarRecord<KDXHDR> header;
  FarBlock block;
  explicit Located(std::initializer_list<KDXPOS> entries)
      : block(static_cast<DWORD>(sizeof(KDXPOS) * (entries.size() ? entries.size() : 1))) {
    INITKDXHDR(header.far());
    if (entries.size()) std::memcpy(block.bytes(), entries.begin(), sizeof(KDXPOS) * entries.size());
    header->positions = block.far();
    header->positionCount = static_cast<int16_t>(entries.size());
  }
  int16_t At(int16_t x, int16_t y) const { return LOCATEKDX(header.far(), x, y); }
};

TEST(Locate, NoBlockGivesMinusOne) {
  FarRecord<KDXHDR> header;
  INITKDXHDR(header.far());
  EXPECT_EQ(LOCATEKDX(header.far(), 0, 0), -1);
  Located empty({});
  empty.header->positionCount = 0;
  EXPECT_EQ(empty.At(0, 0), -1);
}

TEST(Locate, LastDrawnEntryWins) {
  Located chart({Polygon4(3, 0, 0, 20, 20), Polygon4(0, 10, 10, 30, 30), Box(7, KDXPOS_RECTANGLE, 100, 100, 110, 110),
                 Box(8, KDXPOS_ELLIPSE, 200, 200, 220, 220)});
  struct Case {
    const char* name;
    int16_t x, y, want;
  };
  const Case cases[] = {
      {"only the first face", 5, 5, 3},   {"overlap: the later face", 15, 15, 0}, {"only the second", 25, 25, 0},
      {"outside everything", 50, 50, -1}, {"rectangle", 105, 105, 7},         {"ellipse centre", 210, 210, 8},
      {"ellipse corner", 201, 201, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chart.At(c.x, c.y), c.want);
  }
}

TEST(Locate, BadEntriesAreSkipped) {
  KDXPOS tooMany = Polygon4(5, 0, 0, 20, 20);
  tooMany.pointCount = 5;
  KDXPOS none = Polygon4(6, 0, 0, 20, 20);
  none.pointCount = 0;
  Located chart({Polygon4(1, 0, 0, 20, 20), Box(2, 2, 0, 0, 20, 20), tooMany, none});
  EXPECT_EQ(chart.At(5, 5), 1) << "shape 2 and point counts outside 1..4 are skipped";
}

TEST(Locate, ReadsNothingAndLeavesNothing) {
  Located chart({Polygon4(0, 0, 0, 20, 20)});
  std::vector<BYTE> before(chart.header.bytes(), chart.header.bytes() + sizeof(KDXHDR));
  win16::LiveCounts counts = win16::GetLiveCounts();
  EXPECT_EQ(chart.At(5, 5), 0) << "index 0 is a hit, not -1";
  EXPECT_EQ(chart.At(500, 5), -1);
  EXPECT_EQ(win16::GetLiveCounts(), counts) << "every region made is deleted";
  EXPECT_EQ(std::memcmp(before.data(), chart.header.bytes(), sizeof(KDXHDR)), 0);
}

TEST(Locate, CountBeyondTheBlockFaults) {
  win16::FaultTrap trap;
  Located chart({Polygon4(0, 0, 0, 20, 20)});
  chart.header->positionCount = 2;
  EXPECT_THROW(chart.At(5, 5), win16::ProtectionFault);
}

}  // namespace
