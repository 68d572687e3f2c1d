// Record layouts at the byte level, and the initialisers' defaults and the bytes they keep.
#include "kdx/kdx.h"
#include "tests/support/far_block.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Puts the byte at the lowest address in the least significant place, so the result does not
// depend on the byte order of the machine running the test: the bytes 34 12 read with width 2 give
// 0x1234. The value is zero-extended, never sign-extended. The width must stay at or below 4,
// since a fifth byte would be shifted past the end of a DWORD.
DWORD ReadLE(const BYTE* p, size_t width) {
  DWORD v = 0;
  for (size_t i = 0; i < width; ++i) v |= static_cast<DWORD>(p[i]) << (8 * i);
  return v;
}

// Each field written through the record lands little-endian at its offset.
TEST(RecordLayout, FieldsAtTheirOffsets) {
  // Offsets count from the start of KDXHDR. For a nested record they are written as its start plus
  // the offset inside it, so mainTitle.font is 78 + 74 = 152. The wanted value is the raw bit
  // pattern: -2 stored in two bytes reads back as 0xFFFE.
  struct Case {
    const char* name;
    size_t offset, width;
    std::function<void(KDXHDR&)> set;
    DWORD want;
  };
  const Case cases[] = {
      {"hdc", 0, 2, [](KDXHDR& h) { h.hdc = 0x1234; }, 0x1234},
      {"hBitmap", 8, 2, [](KDXHDR& h) { h.hBitmap = 0xBEEF; }, 0xBEEF},
      {"chartBackColor", 36, 4, [](KDXHDR& h) { h.chartBackColor = 0x00112233; }, 0x00112233},
      {"labelPointSize", 44, 2, [](KDXHDR& h) { h.labelPointSize = -2; }, 0xFFFE},
      {"mainTitle.font", 78 + 74, 2, [](KDXHDR& h) { h.mainTitle.font = 0x0102; }, 0x0102},
      {"subTitle.backColor", 154 + 70, 4, [](KDXHDR& h) { h.subTitle.backColor = 0x00ABCDEF; }, 0x00ABCDEF},
      {"axisH.titleColor", 230 + 86, 4, [](KDXHDR& h) { h.axisH.titleColor = 0x00010203; }, 0x00010203},
      {"axisV.titleFont", 322 + 90, 2, [](KDXHDR& h) { h.axisV.titleFont = 0x4321; }, 0x4321},
      {"labelCallback", 414, 4, [](KDXHDR& h) { h.labelCallback = 0x00170004; }, 0x00170004},
      {"bars", 420, 4, [](KDXHDR& h) { h.bars = 0x01270000; }, 0x01270000},
      {"legends", 436, 4, [](KDXHDR& h) { h.legends = 0x012F0000; }, 0x012F0000},
      {"positionCount", 444, 2, [](KDXHDR& h) { h.positionCount = 2400; }, 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KDXHDR h;
    // Starting from zero means a non-zero byte found later came from the setter; the counts below
    // depend on this.
    std::memset(&h, 0, sizeof h);
    c.set(h);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&h);
    EXPECT_EQ(ReadLE(bytes + c.offset, c.width), c.want);
    // The two counts are compared with each other and not with the width, because a value may
    // itself contain zero bytes: 0x00112233 fills four bytes but adds three to both counts.
    size_t nonzero = 0;
    for (size_t i = 0; i < sizeof h; ++i) nonzero += bytes[i] != 0;
    size_t inField = 0;
    for (size_t i = 0; i < c.width; ++i) inField += bytes[c.offset + i] != 0;
    EXPECT_EQ(nonzero, inField) << "no byte outside the field changed";
  }
}

TEST(RecordLayout, BarAndLegendBrushes) {
  KDXBAR b;
  std::memset(&b, 0, sizeof b);
  // Three different values make a swapped or padded member show up. The colour follows the
  // two-byte style directly, at 28 + 2 = 30, and the hatch word comes at 30 + 4 = 34.
  b.sideBrush = LOGBRUSH{2, 0x00C0FFEE, 5};
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&b);
  EXPECT_EQ(ReadLE(bytes + 28, 2), 2u);
  EXPECT_EQ(ReadLE(bytes + 30, 4), 0x00C0FFEEu);
  EXPECT_EQ(ReadLE(bytes + 34, 2), 5u);
  KDXLEGEND l;
  std::memset(&l, 0, sizeof l);
  l.fillBrush.lbHatch = 3;
  // The hatch word sits six bytes into a brush, so finding it at 40 puts the start of the legend's
  // brush at 34.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(&l)[40], 3);
}

TEST(Initialisers, HeaderDefaults) {
  FarRecord<KDXHDR> h;
  // A non-zero fill separates a field set to 0 from one never written: keepBitmap must become 0,
  // while the untouched hBitmap still reads 0x5A5A.
  std::memset(&*h, 0x5A, sizeof(KDXHDR));
  EXPECT_EQ(INITKDXHDR(h.far()), 1);
  // Unary plus passes a promoted copy to the macro, which would otherwise take a reference to the
  // field. Fields in these records need not be aligned; a brush colour, for example, starts at
  // byte 30.
  EXPECT_EQ(+h->copyToTarget, 1);
  EXPECT_EQ(+h->keepBitmap, 0);
  EXPECT_EQ(+h->hBitmap, 0x5A5A) << "hBitmap is left unchanged";
  EXPECT_EQ(+h->widthMM, 150);
  EXPECT_EQ(+h->heightMM, 130);
  EXPECT_EQ(+h->viewAngleH, 20);
  EXPECT_EQ(+h->viewAngleV, 25);
  EXPECT_EQ(+h->marginLeft, 20);
  EXPECT_EQ(+h->marginRight, 15);
  EXPECT_EQ(+h->marginTop, 30);
  EXPECT_EQ(+h->marginBottom, 25);
  EXPECT_EQ(+h->clearBackground, 1);
  EXPECT_EQ(+h->chartBackColor, 0x00000000u);
  EXPECT_EQ(+h->barBackColor, 0x00FF0000u);
  EXPECT_EQ(+h->labelPointSize, 10);
  EXPECT_STREQ(h->fontName, "Arial");
  // "Arial" and its NUL occupy indexes 0 to 5, so index 6 is the first byte the initialiser must
  // leave alone.
  EXPECT_EQ(+h->fontName[6], 0x5A) << "bytes after the NUL keep what they held";
  EXPECT_STREQ(h->mainTitle.text, "High-Low Bar Graph");
  EXPECT_STREQ(h->subTitle.text, "");
  EXPECT_EQ(+h->subTitle.text[1], 0x5A);
  for (const KDXTITLE* t : {&h->mainTitle, &h->subTitle}) {
    EXPECT_EQ(+t->x, -1);
    EXPECT_EQ(+t->y, -1);
    EXPECT_EQ(+t->textColor, 0x000000FFu);
    EXPECT_EQ(+t->hasBackground, 0);
    EXPECT_EQ(+t->backColor, 0x00FFFF00u);
    EXPECT_EQ(+t->font, 0);
  }
  // Among the values checked here, the axes differ in line colour and title; the loop below covers
  // what they share.
  EXPECT_EQ(+h->axisH.lineColor, 0x00F0F0F0u);
  EXPECT_EQ(+h->axisV.lineColor, 0x00FFFFFFu);
  EXPECT_STREQ(h->axisH.title, "Position");
  EXPECT_STREQ(h->axisV.title, "Value");
  for (const KDXAXIS* a : {&h->axisH, &h->axisV}) {
    EXPECT_EQ(+a->showLine, 1);
    EXPECT_EQ(+a->origin, 0);
    EXPECT_EQ(+a->maximum, 100);
    EXPECT_EQ(+a->minimum, 0);
    EXPECT_EQ(+a->depth, -1);
    EXPECT_EQ(+a->majorStep, 20);
    EXPECT_EQ(+a->minorStep, 10);
    EXPECT_EQ(+a->majorMarkerLength, 4);
    EXPECT_EQ(+a->minorMarkerLength, 2);
    EXPECT_EQ(+a->majorMarkerColor, 0x00FFFF00u);
    EXPECT_EQ(+a->minorMarkerColor, 0x00FFFF00u);
    EXPECT_EQ(+a->printValues, 1);
    EXPECT_EQ(+a->titleX, -1);
    EXPECT_EQ(+a->titleY, -1);
    EXPECT_EQ(+a->titleColor, 0x0000FFFFu);
    EXPECT_EQ(+a->titleFont, 0);
  }
  EXPECT_EQ(+h->labelCallback, 0u);
  EXPECT_EQ(+h->barCount, 0);
  EXPECT_EQ(+h->bars, 0u);
  EXPECT_EQ(+h->legendPlace, 4);
  EXPECT_EQ(+h->legendBoxColor, 0x00FF0000u);
  EXPECT_EQ(+h->legendCount, 0);
  EXPECT_EQ(+h->positions, 0u);
  EXPECT_EQ(+h->positionCount, 0);
}

TEST(Initialisers, HeaderDropsButDoesNotFreeThePositionBlock) {
  FarRecord<KDXHDR> h;
  FarBlock positions(21 * 12);
  h->positions = positions.far();
  h->positionCount = 5;
  // The initialiser overwrites the pointer without releasing what it refers to. A host that
  // initialises a used header again must therefore keep the handle, or free the block first, or it
  // loses its way to the memory.
  INITKDXHDR(h.far());
  EXPECT_EQ(+h->positions, 0u);
  EXPECT_EQ(+h->positionCount, 0);
  // GlobalSize gives 0 for a handle that has been freed, so any other result shows that the block
  // survived.
  EXPECT_NE(GlobalSize(positions.handle()), 0u) << "the old block stays allocated";
}

TEST(Initialisers, BarDefaultsKeepHatchWordsAndLabelTails) {
  FarRecord<KDXBAR> b;
  std::memset(&*b, 0x77, sizeof(KDXBAR));
  EXPECT_EQ(INITKDX(b.far()), 1);
  const BYTE* bytes = b.bytes();
  // These are the hatch words of the two brushes: sideBrush starts at 28 and has its hatch at 34,
  // and frontBrush lies eight bytes earlier with its hatch at 26. Both get style 0, a solid brush,
  // for which GDI ignores the hatch.
  for (size_t i : {26u, 27u, 34u, 35u}) EXPECT_EQ(bytes[i], 0x77) << "byte " << i;
  for (size_t label : {92u, 102u, 112u, 122u}) {
    EXPECT_EQ(bytes[label], 0);
    EXPECT_EQ(bytes[label + 1], 0x77) << "only the first byte of a label text is set";
  }
  EXPECT_EQ(+b->position, 0);
  EXPECT_EQ(+b->low, 0);
  EXPECT_EQ(+b->high, 0);
  EXPECT_EQ(+b->z, 3);
  EXPECT_EQ(+b->openLength, 2);
  EXPECT_EQ(+b->closeLength, 2);
  EXPECT_EQ(+b->openWidth, 1);
  EXPECT_EQ(+b->closeWidth, 1);
  EXPECT_EQ(+b->frontBrush.lbStyle, 0);
  EXPECT_EQ(+b->frontBrush.lbColor, 0x00F0F0F0u);
  EXPECT_EQ(+b->sideBrush.lbStyle, 0);
  EXPECT_EQ(+b->sideBrush.lbColor, 0x00F0F0F0u);
  EXPECT_EQ(+b->outlineColor, 0u);
  EXPECT_EQ(+b->solid, 1);
  EXPECT_EQ(+b->shadow, 0);
  EXPECT_EQ(+b->width, 6);
  EXPECT_EQ(+b->depth, 6);
  EXPECT_EQ(+b->description[0], 0);
  EXPECT_EQ(+b->descPlace, 0);
  EXPECT_EQ(+b->descTextColor, 0x00FFFFFFu);
  EXPECT_EQ(+b->useDescBox, 1);
  EXPECT_EQ(+b->descBackColor, 0x000000FFu);
  EXPECT_EQ(+b->labelFlags, 15);
  EXPECT_EQ(+b->labelTextColor, 0x00FFFFFFu);
}

TEST(Initialisers, LegendDefaultsKeepTheHatchWord) {
  FarRecord<KDXLEGEND> l;
  std::memset(&*l, 0x33, sizeof(KDXLEGEND));
  EXPECT_EQ(INITKDXLEGEND(l.far()), 1);
  EXPECT_EQ(+l->text[0], 0);
  EXPECT_EQ(+l->outlineColor, 0x00FFFFFFu);
  EXPECT_EQ(+l->fillBrush.lbStyle, 0);
  EXPECT_EQ(+l->fillBrush.lbColor, 0x00F0F0F0u);
  EXPECT_EQ(l.bytes()[40], 0x33);
  EXPECT_EQ(l.bytes()[41], 0x33);
}

TEST(Initialisers, BadPointerFaults) {
  win16::FaultTrap trap;
  // One byte short of a header: the pointer itself is valid, but the record does not fit behind
  // it, so a check of the first byte alone would not be enough.
  FarBlock tooSmall(sizeof(KDXHDR) - 1);
  EXPECT_THROW(INITKDXHDR(tooSmall.far()), win16::ProtectionFault);
  EXPECT_THROW(INITKDX(0), win16::ProtectionFault);
}

}  // namespace
