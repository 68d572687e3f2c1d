// LOCATEKDX on hand-made position blocks: last entry first, every shape, bad entries skipped.
#include "kdx/kdx.h"
#include "tests/support/far_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The corners run round the face from left top: (l,t), (r,t), (r,b), (l,b). Passing them in
// another order would cross the edges and change what the face covers.
KDXPOS Polygon4(int16_t id, int16_t l, int16_t t, int16_t r, int16_t b) {
  return KDXPOS{id, KDXPOS_POLYGON, 4, {l, t, r, t, r, b, l, b}};
}

// Only the first four geometry values carry the box, and pointCount stays 0: the 1..4 limit on the
// count applies to polygons alone. The shape is not checked here, so a test can also pass one that
// does not exist.
KDXPOS Box(int16_t id, uint8_t shape, int16_t l, int16_t t, int16_t r, int16_t b) {
  return KDXPOS{id, shape, 0, {l, t, r, b, 0, 0, 0, 0}};
}

// Keeps the header and the block it points into together, so the far pointer stored in the header
// stays valid as long as At can be called.
struct Located {
  FarRecord<KDXHDR> header;
  FarBlock block;
  // An empty list still gets a block of one entry, so that the header has a block to point to
  // while its count is 0.
  explicit Located(std::initializer_list<KDXPOS> entries)
      : block(static_cast<DWORD>(sizeof(KDXPOS) * (entries.size() ? entries.size() : 1))) {
    // The header is filled first; the block and the count are stored afterwards, over whatever the
    // defaults put there.
    INITKDXHDR(header.far());
    if (entries.size()) std::memcpy(block.bytes(), entries.begin(), sizeof(KDXPOS) * entries.size());
    header->positions = block.far();
    header->positionCount = static_cast<int16_t>(entries.size());
  }
  int16_t At(int16_t x, int16_t y) const { return LOCATEKDX(header.far(), x, y); }
};

// Two ways to have nothing to search: a header fresh from INITKDXHDR, and one that has a block but
// a count of 0.
TEST(Locate, NoBlockGivesMinusOne) {
  FarRecord<KDXHDR> header;
  INITKDXHDR(header.far());
  EXPECT_EQ(LOCATEKDX(header.far(), 0, 0), -1);
  Located empty({});
  empty.header->positionCount = 0;
  EXPECT_EQ(empty.At(0, 0), -1);
}

// The answer is the entry's id, not its index: at (15, 15) both polygons match, and the second one
// wins with id 0 although it stands at index 1. The ellipse has its centre at 210 and a radius of
// 10, so (201, 201), 9 off in both directions, is inside its box but outside the curve.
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
  // The faulty entries stand after the good one and are therefore met first. Each covers (5, 5),
  // so accepting one of them would give 2, 5 or 6 instead of 1.
  Located chart({Polygon4(1, 0, 0, 20, 20), Box(2, 2, 0, 0, 20, 20), tooMany, none});
  EXPECT_EQ(chart.At(5, 5), 1) << "shape 2 and point counts outside 1..4 are skipped";
}

TEST(Locate, ReadsNothingAndLeavesNothing) {
  Located chart({Polygon4(0, 0, 0, 20, 20)});
  // A byte copy of the header, compared after the calls to show that a search, hit or miss,
  // changes nothing in it.
  std::vector<BYTE> before(chart.header.bytes(), chart.header.bytes() + sizeof(KDXHDR));
  win16::LiveCounts counts = win16::GetLiveCounts();
  EXPECT_EQ(chart.At(5, 5), 0) << "index 0 is a hit, not -1";
  EXPECT_EQ(chart.At(500, 5), -1);
  EXPECT_EQ(win16::GetLiveCounts(), counts) << "every region made is deleted";
  EXPECT_EQ(std::memcmp(before.data(), chart.header.bytes(), sizeof(KDXHDR)), 0);
}

// The plain method: a region made for every entry, last to first, tested with PtInRegion.
int16_t LocateByRegions(const std::vector<KDXPOS>& entries, int16_t x, int16_t y) {
  // The test reads n before lowering it, so three entries give 2, 1, 0 and the unsigned index does
  // not wrap below 0. An empty vector goes straight to -1.
  for (size_t n = entries.size(); n-- > 0;) {
    const KDXPOS& e = entries[n];
    int16_t g[8];
    std::memcpy(g, e.geometry, sizeof g);
    HRGN region = 0;
    // The count limit also protects the four-element array below, since the random entries carry
    // counts of up to 5.
    if (e.shape == KDXPOS_POLYGON && e.pointCount >= 1 && e.pointCount <= 4) {
      POINT points[4];
      for (int16_t i = 0; i < e.pointCount; ++i) points[i] = POINT{g[2 * i], g[2 * i + 1]};
      region = CreatePolygonRgn(points, e.pointCount, ALTERNATE);
    } else if (e.shape == KDXPOS_RECTANGLE) {
      region = CreateRectRgn(g[0], g[1], g[2], g[3]);
    } else if (e.shape == KDXPOS_ELLIPSE) {
      region = CreateEllipticRgn(g[0], g[1], g[2], g[3]);
    }
    // No region means an unknown shape, a bad count or a failed creation; the search then goes on
    // to the entry before it.
    if (!region) continue;
    BOOL inside = PtInRegion(region, x, y);
    // Deleted before the result is looked at, so that the early return on a hit does not leak the
    // region.
    DeleteObject(region);
    if (inside) return e.id;
  }
  return -1;
}

// Random faces of every shape (crossed, flat, reversed, out of range counts) and points on and
// around them: LOCATEKDX answers as the region method does.
TEST(Locate, MatchesTheRegionMethod) {
  // The fixed seed gives the same faces on every run, so a reported round and point can be
  // reproduced.
  std::mt19937 random(7);
  auto coordinate = [&] { return static_cast<int16_t>(random() % 40); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<KDXPOS> entries(1 + random() % 30);
    for (size_t i = 0; i < entries.size(); ++i) {
      // Polygons are listed three times to make them the most frequent shape; 2 and 9 bring in
      // entries that have to be skipped.
      const uint8_t shapes[] = {KDXPOS_POLYGON, KDXPOS_POLYGON, KDXPOS_POLYGON, KDXPOS_RECTANGLE, KDXPOS_ELLIPSE, 2, 9};
      KDXPOS& e = entries[i];
      e.id = static_cast<int16_t>(i);
      e.shape = shapes[random() % 7];
      // Gives 0 to 5, so both counts just outside 1..4 turn up.
      e.pointCount = static_cast<int16_t>(random() % 6);
      // By index: the record is packed, so its members cannot be bound by reference.
      for (size_t k = 0; k < sizeof(e.geometry) / sizeof(int16_t); ++k) e.geometry[k] = coordinate();
    }
    FarRecord<KDXHDR> header;
    INITKDXHDR(header.far());
    FarBlock block(static_cast<DWORD>(sizeof(KDXPOS) * entries.size()));
    std::memcpy(block.bytes(), entries.data(), sizeof(KDXPOS) * entries.size());
    header->positions = block.far();
    header->positionCount = static_cast<int16_t>(entries.size());
    // Coordinates lie in 0..39 and the scan covers -2..41, so it passes over the edges and a strip
    // outside them. The first mismatch ends the test.
    for (int16_t y = -2; y < 42; ++y)
      for (int16_t x = -2; x < 42; ++x)
        if (LOCATEKDX(header.far(), x, y) != LocateByRegions(entries, x, y)) {
          ADD_FAILURE() << "at (" << x << ", " << y << ")";
          return;
        }
  }
}

// The block holds one entry while the count says two. The search begins with the last entry, so it
// reads past the block and faults before it reaches entry 0, which would have matched (5, 5).
TEST(Locate, CountBeyondTheBlockFaults) {
  win16::FaultTrap trap;
  Located chart({Polygon4(0, 0, 0, 20, 20)});
  chart.header->positionCount = 2;
  EXPECT_THROW(chart.At(5, 5), win16::ProtectionFault);
}

}  // namespace
