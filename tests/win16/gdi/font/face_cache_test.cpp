// Fonts kept between runs: what a kept font's bytes give back is the font FreeType made, glyph for
// glyph, and damaged bytes give back nothing rather than glyphs outside their bitmaps.
#include "tests/win16/gdi/font/font_test_util.h"
#include "win16/gdi/font/font_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace win16::font {
namespace {

using test::MakeLogFont;

// Every glyph drawn, so the kept bytes hold all 256.
const RealizedFont& Drawn(const LOGFONT& lf) {
  // RealizeFont's result is dereferenced unchecked, and the reference is const, yet GetGlyph still
  // fills the font's glyphs table. The tests read made.glyphs directly, so each code must be asked
  // for here first.
  const RealizedFont& font = *RealizeFont(lf, 96, 96);
  for (int code = 0; code < 256; ++code) GetGlyph(font, static_cast<BYTE>(code));
  return font;
}

// The ASSERT on the ink count leaves this helper before the loop can index past the shorter list;
// the calling test runs on.
void ExpectSameGlyph(const Glyph& a, const Glyph& b) {
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.advanceX, b.advanceX);
  EXPECT_EQ(a.advanceY, b.advanceY);
  EXPECT_TRUE(a.coverage == b.coverage);
  ASSERT_EQ(a.ink.size(), b.ink.size());
  for (size_t i = 0; i < a.ink.size(); ++i) {
    EXPECT_EQ(a.ink[i].row, b.ink[i].row);
    EXPECT_EQ(a.ink[i].left, b.ink[i].left);
    EXPECT_EQ(a.ink[i].right, b.ink[i].right);
  }
}

// What a decoded glyph may hold whatever the bytes were: ink inside its bitmap, and its coverage.
void ExpectSound(const Glyph& g) {
  // Signs are checked before the product: a width of -1 cast to size_t would wrap to a huge number
  // and make the size comparison meaningless.
  ASSERT_GE(g.width, 0);
  ASSERT_GE(g.height, 0);
  ASSERT_EQ(g.coverage.size(), static_cast<size_t>(g.width) * g.height);
  for (const InkSpan& s : g.ink) {
    // Spans are half open and never empty: in a glyph 5 wide, left 3 and right 5 cover columns 3
    // and 4, and right may equal the width.
    ASSERT_TRUE(s.row >= 0 && s.row < g.height && s.left >= 0 && s.left < s.right && s.right <= g.width);
    // This holds one way only: inked pixels must be 255, but covered pixels that no span names are
    // not looked for.
    for (int x = s.left; x < s.right; ++x) ASSERT_EQ(g.coverage[static_cast<size_t>(s.row) * g.width + x], 255);
  }
}

TEST(FontFaceCache, AKeptFontIsTheFontFreeTypeMade) {
  const struct {
    const char* name;
    LOGFONT lf;
    bool raster;
  } cases[] = {
      {"outline", MakeLogFont("Arial", -13), false},
      {"outline turned a quarter", MakeLogFont("Arial", -13, 900), false},
      {"outline at another angle", MakeLogFont("Times New Roman", -17, 450), false},
      {"bold italic of the file", MakeLogFont("Courier New", -11, 0, 700, 1), false},
      {"large", MakeLogFont("Arial", -96), false},
      {"raster", MakeLogFont("Helv", 13), true},
      {"raster made bold", MakeLogFont("System", 16, 0, 700), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RealizedFont& made = Drawn(c.lf);
    EXPECT_EQ(made.trueType, !c.raster);
    const std::string bytes = EncodeFace(made);
    RealizedFont kept;
    ASSERT_TRUE(DecodeFace(bytes, kept));
    // Comparing the raw bytes covers every metrics field at once.
    EXPECT_EQ(std::memcmp(&kept.metrics, &made.metrics, sizeof made.metrics), 0);
    EXPECT_TRUE(kept.widths == made.widths);
    EXPECT_STREQ(kept.faceName, made.faceName);
    EXPECT_EQ(kept.trueType, made.trueType);
    EXPECT_EQ(kept.escapement, made.escapement);
    EXPECT_EQ(kept.rotationRefused, made.rotationRefused);
    EXPECT_EQ(kept.underlineTop, made.underlineTop);
    EXPECT_EQ(kept.underlineThickness, made.underlineThickness);
    EXPECT_EQ(kept.strikeOutTop, made.strikeOutTop);
    EXPECT_EQ(kept.strikeOutThickness, made.strikeOutThickness);
    EXPECT_EQ(kept.filePath, made.filePath);
    EXPECT_EQ(kept.fileFamily, made.fileFamily);
    size_t inked = 0;
    for (int code = 0; code < 256; ++code) {
      SCOPED_TRACE(code);
      // A decoded font must hold all its glyphs already, as nothing here calls GetGlyph on it; the
      // ASSERT guards the dereference below.
      ASSERT_TRUE(kept.glyphs[code]);
      ExpectSameGlyph(*kept.glyphs[code], *made.glyphs[code]);
      inked += made.glyphs[code]->ink.size();
    }
    // Without any ink the span comparisons above would pass having compared nothing.
    EXPECT_GT(inked, 0u);
    // Encoding again also catches a stored value that decoding lost and no line above compares.
    EXPECT_EQ(EncodeFace(kept), bytes);
  }
}

TEST(FontFaceCache, DamagedBytesGiveBackNoGlyphOutsideItsBitmap) {
  const std::string bytes = EncodeFace(Drawn(MakeLogFont("Arial", -12)));
  auto decode = [](const std::string& damaged) {
    RealizedFont font;
    bool decoded = DecodeFace(damaged, font);
    for (const auto& glyph : font.glyphs) {
      if (!glyph) continue;
      EXPECT_TRUE(decoded) << "a refused font keeps no glyph";
      ExpectSound(*glyph);
    }
    return decoded;
  };
  EXPECT_TRUE(decode(bytes));
  EXPECT_FALSE(decode(bytes.substr(0, 100))) << "cut inside the metrics";
  // Offset 0 tries the empty string. Results are ignored, since a changed byte may still decode,
  // or may equal the one it replaces; only the checks inside decode count.
  for (size_t at = 0; at < bytes.size(); at += 3) {
    decode(bytes.substr(0, at));
    // As signed bytes these are 0, 127, -128 and -1, the ends of the range and its middle.
    for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(value);
      decode(damaged);
    }
  }
}

}  // namespace
}  // namespace win16::font
