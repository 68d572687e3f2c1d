// Value labels and descriptions: which are drawn, their texts, and where they are anchored.
#include "draw/bars.h"
#include "draw/decorations.h"
#include "draw/text.h"
#include "tests/support/chart_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace kdx;

namespace {

// Angles 0 and one chart unit per device unit, so projected points are the chart's own;
// label height 27, every character 7 units wide, ascent 11.
struct DecorationFixture : ChartFixture {
  DecorationFixture() : ChartFixture(1) {
    Prepare(27);
    KDXINFO& i = info();
    i.angleH = i.angleV = 0;
    i.resX = i.resY = 200;
    // With both angles 0, chart point (x, y) lands on device point (160 + x, 813 - y); the
    // expected anchors below are written in that form.
    i.axisOriginX = 160;
    i.axisOriginY = 813;
    for (int16_t& w : i.charWidths) w = 7;
    i.labelAscent = 11;
    i.labelTrueType = 1;
    // All four values have two digits, so every number label is 2 * 7 = 14 units long.
    bar(0).low = 20, bar(0).high = 70, bar(0).open = 30, bar(0).close = 60;
    KDXBARLAYOUT& l = layout(0);
    // The body spans x 100 to 148 and y 200 to 500, so its centre is at (124, 350).
    l.x = 100, l.y = 200, l.z = 24, l.width = 48, l.height = 300, l.depth = 48;
    // The table is written by hand so that the indices are fixed: 0 is the open marker, 1 the
    // close marker and 2 the body. The tests pass these numbers as the box to label.
    i.boxCount = 3;
    i.boxes[0] = KDXBOX{84, 250, 24, 16, 8, 48, 1, 0, BOX_OPEN_MARKER};
    i.boxes[1] = KDXBOX{148, 300, 24, 16, 8, 48, 1, 0, BOX_CLOSE_MARKER};
    i.boxes[2] = KDXBOX{100, 200, 24, 48, 300, 48, 1, 0, BOX_WHOLE_BODY};
  }
};

struct Want {
  const char* name;
  int16_t box;
  LabelType type;
  const char* text;
  int16_t x, y;
};

// Runs each case against the same chart, so one fixture serves a whole table; count must not
// exceed the length of cases.
void CheckLabels(DecorationFixture& f, const Want* cases, size_t count, int16_t horizontal) {
  for (size_t k = 0; k < count; ++k) {
    const Want& c = cases[k];
    SCOPED_TRACE(c.name);
    char buffer[20];
    KDXTEXT r;
    // The request is filled only when a label is due, so a false result has to stop the checks
    // before r is read. The assertion leaves this helper, not the test that called it.
    ASSERT_TRUE(ValueLabelRequest(f.info(), c.box, c.type, buffer, r));
    EXPECT_EQ(std::string(r.text), c.text);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.horizontal, horizontal);
    EXPECT_EQ(r.boxLeft, r.x) << "a one-point box at the anchor";
    EXPECT_EQ(r.boxTop, r.y);
  }
}

TEST(ValueLabels, UprightBarAnchors) {
  DecorationFixture f;
  // Two-digit labels are 14 units long; the origin sits at (160, 813) from the chart's corner.
  const Want cases[] = {
      {"low centred under the body", 2, LABEL_LOW, "20", 160 + 124 - 7, 813 - 200},
      {"high centred over the body", 2, LABEL_HIGH, "70", 160 + 124 - 7, 813 - (500 + 27)},
      {"open ends where the marker meets the body", 0, LABEL_OPEN, "30", 160 + 100 - 14, 813 - (258 + 27)},
      {"close starts where the marker leaves it", 1, LABEL_CLOSE, "60", 160 + 148, 813 - (308 + 27)},
  };
  CheckLabels(f, cases, 4, 1);
}

TEST(ValueLabels, LyingBarAnchors) {
  struct Face {
    const char* name;
    int16_t trueType;
    int16_t e;  // vertical extent of a two-character label
  };
  // The extent e along the vertical is 2 * 7 = 14 for rotated text, which uses character widths,
  // and 2 * 11 = 22 for stacked characters, which use the ascent.
  for (Face face : {Face{"rotated TrueType labels rise", 1, 14}, Face{"stacked raster labels hang", 0, 22}}) {
    SCOPED_TRACE(face.name);
    DecorationFixture f;
    f.hdr().barAxis = 1;
    f.info().labelTrueType = face.trueType;
    // Both kinds are centred on the body's middle, device y 813 - 350 = 463, but from opposite
    // ends. Rising text starts below it at 463 + 7 = 470, and hanging text above it at 463 - 11 =
    // 452.
    int16_t e = face.e, sign = face.trueType ? -1 : 1;
    const Want cases[] = {
        {"low beside the body's left end", 2, LABEL_LOW, "20", 160 + 100 - 27, static_cast<int16_t>(813 - (350 + sign * e / 2))},
        {"high beside its right end", 2, LABEL_HIGH, "70", 160 + 148, static_cast<int16_t>(813 - (350 + sign * e / 2))},
        {"open beside its marker", 0, LABEL_OPEN, "30", 160 + 100, static_cast<int16_t>(813 - (258 - (face.trueType ? e : 0)))},
        {"close beside its marker", 1, LABEL_CLOSE, "60", 160 + 164, static_cast<int16_t>(813 - (300 + (face.trueType ? 0 : e)))},
    };
    CheckLabels(f, cases, 4, 0);
  }
}

TEST(ValueLabels, WhichAreDrawnAndTheirTexts) {
  DecorationFixture f;
  char buffer[20];
  KDXTEXT r;
  f.bar(0).labelFlags = 0;
  // Each type is asked of the box that carries it: open and close of their markers, low and high
  // of the body. A false answer then comes from the flags and not from a mismatched box.
  for (LabelType t : {LABEL_OPEN, LABEL_CLOSE, LABEL_LOW, LABEL_HIGH})
    EXPECT_FALSE(ValueLabelRequest(f.info(), t == LABEL_OPEN ? 0 : t == LABEL_CLOSE ? 1 : 2, t, buffer, r));
  // 15 turns on all four labels, so the refusal that follows can only come from the zero marker
  // length.
  f.bar(0).labelFlags = 15;
  f.bar(0).openLength = 0;
  EXPECT_FALSE(ValueLabelRequest(f.info(), 0, LABEL_OPEN, buffer, r)) << "no open label without an open marker";
  f.bar(0).low = -5;
  ASSERT_TRUE(ValueLabelRequest(f.info(), 2, LABEL_LOW, buffer, r));
  EXPECT_STREQ(buffer, "-5");
  std::memcpy(f.bar(0).highLabel, "Top\0", 4);
  ASSERT_TRUE(ValueLabelRequest(f.info(), 2, LABEL_HIGH, buffer, r));
  EXPECT_STREQ(buffer, "Top") << "a host's text instead of the number";
  // Ten characters leave no room for a terminator in the field; the 20-byte buffer has room for
  // them and the NUL.
  std::memcpy(f.bar(0).highLabel, "ABCDEFGHIJ", 10);  // fills its field without a NUL
  ASSERT_TRUE(ValueLabelRequest(f.info(), 2, LABEL_HIGH, buffer, r));
  EXPECT_STREQ(buffer, "ABCDEFGHIJ") << "read to the field's end, never past it";
}

TEST(Descriptions, PlacedFromTheWholeBody) {
  struct Case {
    const char* name;
    int16_t place, flags, useBox;
    int16_t kind;
    bool drawn;
    int16_t x, y;
  };
  // "Up" is 14 units long; the body runs from (100, 200) to (148, 500).
  const Case cases[] = {
      {"high end, high label shown", 0, 2, 0, BOX_WHOLE_BODY, true, 160 + 124 - 7, 813 - (500 + 27 + 27)},
      {"high end, no labels", 0, 0, 0, BOX_WHOLE_BODY, true, 160 + 124 - 7, 813 - (500 + 27)},
      {"low end, low label shown", 1, 1, 0, BOX_WHOLE_BODY, true, 160 + 124 - 7, 813 - (200 - 27)},
      {"any other place counts as the low end", 7, 1, 0, BOX_WHOLE_BODY, true, 160 + 124 - 7, 813 - (200 - 27)},
      {"callout text beside its box", 0, 2, 1, BOX_WHOLE_BODY, true, 160 + 148 + 58, 813 - (500 + 50 + 27)},
      {"a lower part does not hold the high end", 0, 2, 0, BOX_LOWER_PART, false, 0, 0},
      {"an upper part holds it", 0, 2, 0, BOX_UPPER_PART, true, 160 + 124 - 7, 813 - (500 + 54)},
      {"a marker never", 0, 2, 0, BOX_OPEN_MARKER, false, 0, 0},
  };
  // A value label at the same end pushes the description one label height of 27 further out. At
  // the high end the anchor is 813 - 527 = 286 without labels and 813 - 554 = 259 with one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecorationFixture f;
    std::memcpy(f.bar(0).description, "Up", 3);
    f.bar(0).descPlace = c.place;
    f.bar(0).labelFlags = c.flags;
    f.bar(0).useDescBox = c.useBox;
    // Only the kind changes. The layout still describes the full body, so an upper part gets the
    // same anchor as a whole one.
    f.info().boxes[2].kind = c.kind;
    KDXTEXT r;
    ASSERT_EQ(DescriptionRequest(f.info(), 2, r), c.drawn);
    // When nothing is to be drawn, r holds no request to compare.
    if (!c.drawn) continue;
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.horizontal, 1);
  }
  // A fresh fixture, so the box is still the whole body and only the empty text can refuse the
  // description.
  DecorationFixture empty;
  KDXTEXT r;
  empty.bar(0).description[0] = 0;
  EXPECT_FALSE(DescriptionRequest(empty.info(), 2, r)) << "an empty description is not drawn";
}

}  // namespace
