// Text placement as OutputText computes it, and the label font's text extent.
#include "draw/text.h"
#include "tests/support/chart_fixture.h"

#include <gtest/gtest.h>

using namespace kdx;

namespace {

// A made-up font: every character 10 wide, M 12, the space 4; 16 high with ascent 13.
struct Metrics {
  // Zeroing leaves overhang and italic at 0, so a run's length is the plain sum of its widths
  // until a test sets them.
  TEXTMETRIC tm{};
  int16_t widths[256];
  Metrics() {
    tm.tmHeight = 16;
    tm.tmAscent = 13;
    tm.tmDescent = 3;
    tm.tmWeight = 400;
    // The TrueType bit is what lets vertical text be rotated; without it the text is stacked, as
    // the raster case below checks.
    tm.tmPitchAndFamily = TMPF_TRUETYPE;
    // The fill has to come first, since the entries for M and the space then replace two of its
    // values.
    for (int16_t& w : widths) w = 10;
    widths['M'] = 12;
    widths[' '] = 4;
  }
};

struct TextFixture : ChartFixture {
  TextFixture() {
    info().resX = info().resY = 200;  // one chart unit per device unit
    info().logPixelsX = info().logPixelsY = 96;
  }
  // The zeroed request has no caller's font and an empty box at 0, 0. A coordinate of -1 asks for
  // placement from the box on that axis, while another value is taken as the position itself.
  KDXTEXT Request(const char* text, int16_t x, int16_t y, int16_t horizontal = 1) {
    KDXTEXT r{};
    r.text = text;
    r.textSize = 60;
    r.x = x;
    r.y = y;
    r.horizontal = horizontal;
    return r;
  }
};

// Box edges are inclusive. From 100 to 199 is 100 wide, so 50 units of text start at 100 + (100 -
// 50) / 2 = 125; from 200 to 231 is 32 high, giving 200 + (32 - 16) / 2 = 208. A box 20 wide
// cannot hold the text, which then starts at the left edge and not at a negative offset.
TEST(PlanText, HorizontalPlacement) {
  TextFixture f;
  Metrics m;
  struct Case {
    const char* name;
    int16_t x, y, boxLeft, boxTop, boxRight, boxBottom;
    int16_t wantX, wantY;
  };
  // "abcde" is 50 wide and 16 high.
  const Case cases[] = {
      {"explicit point", 30, 40, 0, 0, 0, 0, 30, 40},
      {"centred in a box", -1, -1, 100, 200, 199, 231, 125, 208},
      {"one-point box puts the corner at the point", -1, -1, 80, 90, 80, 90, 80, 90},
      {"wider than its box starts at its edge", -1, 5, 60, 0, 79, 0, 60, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KDXTEXT r = f.Request("abcde", c.x, c.y);
    r.boxLeft = c.boxLeft, r.boxTop = c.boxTop, r.boxRight = c.boxRight, r.boxBottom = c.boxBottom;
    KDXTEXTPLAN plan;
    PlanText(f.info(), r, m.tm, m.widths, plan);
    EXPECT_EQ(plan.extentX, 50);
    EXPECT_EQ(plan.extentY, 16);
    ASSERT_EQ(plan.callCount, 1);
    EXPECT_EQ(plan.calls[0].x, c.wantX);
    EXPECT_EQ(plan.calls[0].y, c.wantY);
    EXPECT_EQ(plan.calls[0].count, 5);
    EXPECT_EQ(plan.bottom, c.wantY + 16);
  }
}

// The overhang is taken off each character's width, and bold puts one back for the whole run: 3 *
// (10 - 2) + 2 = 26. Italic adds the width of a space, 30 + 4 = 34.
TEST(PlanText, RunLengthCorrections) {
  TextFixture f;
  struct Case {
    const char* name;
    int16_t weight, overhang;
    BYTE italic;
    int16_t want;
  };
  const Case cases[] = {
      {"plain", 400, 0, 0, 30},
      {"bold adds one overhang", 700, 2, 0, 3 * (10 - 2) + 2},
      {"weight 401 counts as bold", 401, 1, 0, 3 * 9 + 1},
      {"overhang without bold is only taken off", 400, 1, 0, 27},
      {"italic adds one space", 400, 0, 1, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that one case's weight, overhang or slant does not carry over
    // to the next.
    Metrics m;
    m.tm.tmWeight = c.weight;
    m.tm.tmOverhang = c.overhang;
    m.tm.tmItalic = c.italic;
    KDXTEXTPLAN plan;
    PlanText(f.info(), f.Request("abc", 0, 0), m.tm, m.widths, plan);
    EXPECT_EQ(plan.extentX, c.want);
  }
}

// Rotation swaps the extents: four characters of 10 make 40 upward, and the height of 16 becomes
// the width. In a box of 100 by 100 that gives x = (100 - 16) / 2 = 42 and a top of (100 - 40) / 2
// = 30. The drawing point is the lower end, 30 + 40 = 70, because the text runs upward from it.
TEST(PlanText, RotatedGrowsUpwardFromItsPoint) {
  TextFixture f;
  Metrics m;
  KDXTEXT r = f.Request("abcd", -1, -1, 0);
  r.boxLeft = 0, r.boxRight = 99, r.boxTop = 0, r.boxBottom = 99;
  KDXTEXTPLAN plan;
  PlanText(f.info(), r, m.tm, m.widths, plan);
  EXPECT_EQ(plan.rotated, 1);
  EXPECT_EQ(plan.extentX, 16);
  EXPECT_EQ(plan.extentY, 40);
  ASSERT_EQ(plan.callCount, 1);
  EXPECT_EQ(plan.calls[0].x, 42);
  EXPECT_EQ(plan.calls[0].y, 30 + 40) << "centred, then moved to the text's lower end";
}

// Stacked characters step down by the ascent, 13, and not by the full height of 16. The column is
// as wide as an M, and each character gets a call of its own with the same x.
TEST(PlanText, StackedColumns) {
  TextFixture f;
  struct Case {
    const char* name;
    BYTE pitch;
    HFONT callerFont;
  };
  // A raster face, and a caller's own TrueType font: both stack, never rotate.
  const Case cases[] = {{"raster face", 0, 0}, {"caller's font", TMPF_TRUETYPE, 0x1234}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Metrics m;
    m.tm.tmPitchAndFamily = c.pitch;
    // The escape ends at E9 because x is no hex digit, so the text has five characters. The byte
    // E9 lies outside a..z and keeps its place, while b and the final x are raised by 3.
    KDXTEXT r = f.Request("Ab9\xE9x", 20, 100, 0);
    r.font = c.callerFont;
    KDXTEXTPLAN plan;
    PlanText(f.info(), r, m.tm, m.widths, plan);
    EXPECT_EQ(plan.stacked, 1);
    EXPECT_EQ(plan.extentX, 12) << "the letter M";
    EXPECT_EQ(plan.extentY, 5 * 13);
    ASSERT_EQ(plan.callCount, 5);
    const int16_t want[5] = {100, 113 - 3, 126, 139, 152 - 3};  // only a..z are raised by the descent
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(plan.calls[i].x, 20);
      EXPECT_EQ(plan.calls[i].y, want[i]) << "character " << i;
      EXPECT_EQ(plan.calls[i].count, 1);
    }
    EXPECT_EQ(plan.bottom, 100 + 5 * 13 + 16) << "below the last character";
  }
}

// With no call to take a position from, the bottom is still the requested y plus one line height,
// 50 + 16 = 66.
TEST(PlanText, EmptyTextDrawsNothingButHasABottom) {
  TextFixture f;
  Metrics m;
  KDXTEXTPLAN plan;
  PlanText(f.info(), f.Request("", 10, 50), m.tm, m.widths, plan);
  EXPECT_EQ(plan.callCount, 0);
  EXPECT_EQ(plan.bottom, 66);
}

TEST(PlanText, ReadsNoFurtherThanTheField) {
  TextFixture f;
  Metrics m;
  const char field[4] = {'a', 'b', 'c', 'd'};  // fills its array without a NUL
  KDXTEXT r = f.Request(field, 0, 0);
  // The size bounds the scan for the terminating NUL. Left at the 60 that Request sets, it would
  // allow reading past the four bytes of the array.
  r.textSize = 4;
  KDXTEXTPLAN plan;
  PlanText(f.info(), r, m.tm, m.widths, plan);
  ASSERT_EQ(plan.callCount, 1);
  EXPECT_EQ(plan.calls[0].count, 4);
}

// With resX at 100 each device unit counts as two chart units. Horizontally "a1" measures (7 + 5)
// * 2 = 24; stacked it is two ascents, 2 * 11 * 2 = 44.
TEST(LabelTextExtent, FromTheMeasuredLabelFont) {
  ChartFixture f;
  KDXINFO& info = f.info();
  for (int16_t& w : info.charWidths) w = 7;
  info.charWidths['1'] = 5;
  info.labelAscent = 11;
  info.resX = 100;  // two chart units per device unit
  info.labelTrueType = 0;
  EXPECT_EQ(LabelTextExtent(info, "a1", 10, 1), (7 + 5) * 2);
  EXPECT_EQ(LabelTextExtent(info, "a1", 10, 0), 2 * 11 * 2) << "a stacked column";
  // Just this flag changes between the two vertical measurements, so it alone decides between the
  // stacked length of 44 and the rotated length of 24.
  info.labelTrueType = 1;
  EXPECT_EQ(LabelTextExtent(info, "a1", 10, 0), (7 + 5) * 2) << "rotated text runs along its widths";
}

}  // namespace
