// EnumFonts' view of the faces: outline styles, raster strikes, one font per face, nothing else.
#include "tests/win16/gdi/font/font_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace win16::font {
namespace {

using test::MakeLogFont;

TEST(FontEnum, AFaceThatDoesNotExistYieldsNothing) {
  // None of these names may borrow another face's list: "Arialx" has a known name as its beginning
  // and "Bold" is only a style word, yet both must come back empty.
  for (const char* face : {"No Such Face", "Arialx", "Wingdings 9", "Bold"}) {
    SCOPED_TRACE(face);
    EXPECT_TRUE(EnumerateFonts(face, 96, 96).empty());
    // It is still realised, through the mapper's substitute.
    const RealizedFont* font = RealizeFont(MakeLogFont(face, -13), 96, 96);
    EXPECT_GT(font->metrics.tmHeight, 0);
  }
}

TEST(FontEnum, OutlineFacesListTheirStyles) {
  struct Case {
    const char* face;
    size_t count;
  };
  const Case cases[] = {{"Arial", 4}, {"arial", 4}, {"Times New Roman", 4}, {"Courier New", 4},
                        {"Arial Bold", 1}, {"Arial Bold Italic", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    const std::vector<FontEnumEntry>& entries = EnumerateFonts(c.face, 96, 96);
    ASSERT_EQ(entries.size(), c.count);
    // A set of weight and slant pairs, so two entries of one style collapse and the size check
    // after the loop fails: Arial's four entries must be four different styles.
    std::set<std::pair<int16_t, BYTE>> styles;
    for (const FontEnumEntry& e : entries) {
      EXPECT_EQ(e.fontType, kTrueTypeFontType);
      EXPECT_NE(e.metrics.tmPitchAndFamily & kTmpfTrueType, 0);
      EXPECT_EQ(e.logFont.lfWeight, e.metrics.tmWeight);
      EXPECT_EQ(e.logFont.lfHeight, e.metrics.tmHeight);
      styles.insert({e.metrics.tmWeight, e.metrics.tmItalic});
    }
    EXPECT_EQ(styles.size(), c.count);
  }
  // The count of one would hold for a single entry of any style, so the weight is checked apart.
  // Index 0 is in range because the loop's ASSERT_EQ has already ended the test otherwise.
  EXPECT_EQ(EnumerateFonts("Arial Bold", 96, 96)[0].metrics.tmWeight, kWeightBold);
}

TEST(FontEnum, RasterFacesListTheirStrikes) {
  for (const char* face : {"System", "Fixedsys", "Terminal", "Courier", "Helv", "Tms Rmn"}) {
    SCOPED_TRACE(face);
    const std::vector<FontEnumEntry>& entries = EnumerateFonts(face, 96, 96);
    ASSERT_FALSE(entries.empty());
    // From 0 upwards with a strict comparison: the first strike needs a positive height, and later
    // ones must ascend without two of equal height.
    int16_t previous = 0;
    for (const FontEnumEntry& e : entries) {
      EXPECT_EQ(e.fontType, kRasterFontType);
      EXPECT_EQ(e.metrics.tmPitchAndFamily & (kTmpfTrueType | kTmpfVector), 0);
      EXPECT_GT(e.metrics.tmHeight, previous);
      previous = e.metrics.tmHeight;
    }
  }
}

// KDX makes a font from the first enumerated entry's character set and pitch; the font it
// gets must be the face enumerated.
TEST(FontEnum, FirstEntryRecreatesItsFace) {
  for (const char* face : {"Arial", "Arial Bold", "Arial Italic", "System", "Courier", "Times New Roman"}) {
    SCOPED_TRACE(face);
    const std::vector<FontEnumEntry>& entries = EnumerateFonts(face, 96, 96);
    ASSERT_FALSE(entries.empty());
    LOGFONT lf = MakeLogFont(face, -13, 0, 0, 0, entries[0].metrics.tmPitchAndFamily);
    lf.lfCharSet = entries[0].metrics.tmCharSet;
    const RealizedFont* font = RealizeFont(lf, 96, 96);
    // Only the TrueType bit is compared, since the question is which kind of face answered, not
    // whether the other pitch bits agree.
    EXPECT_EQ(font->metrics.tmPitchAndFamily & kTmpfTrueType, entries[0].metrics.tmPitchAndFamily & kTmpfTrueType);
    // For "Arial Bold" both names are expected to be the family's, "Arial", not the name asked
    // for.
    EXPECT_STREQ(font->faceName, entries[0].logFont.lfFaceName);
  }
}

TEST(FontEnum, NullFaceGivesOneFontPerFace) {
  // Null and the empty string both ask for all faces. The cast gives both list elements one type,
  // without which the braced list would not compile.
  for (const char* none : {static_cast<const char*>(nullptr), ""}) {
    const std::vector<FontEnumEntry>& entries = EnumerateFonts(none, 96, 96);
    std::set<std::string> faces;
    for (const FontEnumEntry& e : entries) faces.insert(e.logFont.lfFaceName);
    // A face listed once per style or strike would make the entries outnumber the distinct names.
    EXPECT_EQ(faces.size(), entries.size());
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "System", "Courier", "Fixedsys"}) {
      EXPECT_EQ(faces.count(face), 1u) << face;
    }
  }
}

}  // namespace
}  // namespace win16::font
