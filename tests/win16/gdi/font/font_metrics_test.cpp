// Realised fonts: Windows 3.1 metrics against FreeType's own figures, the mapper, the cache.
#include "tests/win16/gdi/font/font_test_util.h"
#include "win16/gdi/font/font_internal.h"
#include "win16.h"
#include "win16_gdi_layer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_SYNTHESIS_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace win16::font {
namespace {

using test::CharHeight;
using test::MakeLogFont;

// The Liberation Sans file as the system's own fontconfig finds it, opened by a FreeType of the
// test's own: an independent reader of the figures the engine reports.
class ReferenceFace {
 public:
  // Fontconfig answers with its nearest font when the family is not installed, so a face that
  // opens is no proof of the family. face() stays null when no file was matched or the file could
  // not be opened, and path() is empty in the first case; the caller has to check.
  explicit ReferenceFace(const char* family) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // Both substitutions come before the match: the first applies the configuration's rules, such
    // as aliases, and the second fills in what the pattern leaves unset. FcFontMatch expects a
    // pattern prepared this way.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    // The string belongs to the match pattern, so it is copied into path_ before that pattern is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path_ = reinterpret_cast<char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    FT_Init_FreeType(&library_);
    if (!path_.empty()) FT_New_Face(library_, path_.c_str(), 0, &face_);
  }
  // The face goes before its library, because FT_Done_FreeType destroys whatever faces are still
  // open and would leave face_ dangling.
  ~ReferenceFace() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  // Borrowed: the face is closed with this object, so neither it nor a table read from it may
  // outlive the object.
  FT_Face face() const { return face_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

TEST(FontMetrics, LiberationSansTenPointsMatchesFreeType) {
  ReferenceFace reference("Liberation Sans");
  ASSERT_NE(reference.face(), nullptr);
  FT_Face face = reference.face();
  // Ten points at 96 dpi: (10 * 96 + 36) / 72 = 996 / 72, which integer division makes 13, negated
  // to ask for an em and not a cell.
  const int16_t em = CharHeight(10, 96);
  ASSERT_EQ(em, -13);
  const RealizedFont* font = RealizeFont(MakeLogFont("Arial", em), 96, 96);
  // The engine and the reference must read the same file, or the figures compared below would
  // belong to different fonts.
  EXPECT_EQ(font->filePath, reference.path());

  // The table is owned by the face and holds unscaled design units.
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  // Pixels per design unit at an em of 13. In a face of 2048 units to the em, an ascent of 1854
  // units becomes 1854 * 13 / 2048 = 11.77, which rounds to 12.
  double scale = 13.0 / face->units_per_EM;
  const TEXTMETRIC& tm = font->metrics;
  EXPECT_EQ(tm.tmAscent, std::lround(os2->usWinAscent * scale));
  EXPECT_EQ(tm.tmDescent, std::lround(os2->usWinDescent * scale));
  // The height is the sum of the two rounded figures, not a rounding of their unrounded sum, so a
  // baseline placed tmAscent below the top leaves exactly tmDescent rows under it.
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13);  // a negative height is the em
  EXPECT_EQ(tm.tmAveCharWidth, std::lround(os2->xAvgCharWidth * scale));

  // FreeType's scaled hhea figures bound the cell the same way within a pixel.
  FT_Set_Pixel_Sizes(face, 0, 13);
  // FreeType keeps these in 64ths of a pixel, and its descender is negative below the baseline,
  // hence the change of sign on the next line. The pixel of tolerance allows for another source
  // table and FreeType's own rounding.
  EXPECT_NEAR(tm.tmAscent, face->size->metrics.ascender / 64.0, 1.0);
  EXPECT_NEAR(tm.tmDescent, -face->size->metrics.descender / 64.0, 1.0);

  // The widths are FreeType's linear advances rounded: the design widths the face shares with
  // the one it replaces.
  int16_t widest = 0;
  for (int code = 0x20; code < 0x7F; ++code) {
    SCOPED_TRACE(code);
    // linearHoriAdvance is a 16.16 number of pixels, so dividing by 65536 gives the unhinted
    // advance. An advance of 1366 units in an em of 2048 comes to 8.67 at 13 pixels and must be
    // reported as 9.
    ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_NO_HINTING), 0);
    double linear = face->glyph->linearHoriAdvance / 65536.0;
    EXPECT_EQ(font->widths[code], std::lround(linear));
    widest = std::max(widest, font->widths[code]);
  }
  // Only a lower bound here; the exact figure is the subject of the next test.
  EXPECT_GE(tm.tmMaxCharWidth, widest);
}

TEST(FontMetrics, WidestCharacterIsTheBoundingBoxScaled) {
  // Windows' figures for the metric-compatible faces: wider than any advance.
  struct Case {
    const char* face;
    int16_t height;
    int16_t weight;
    BYTE pitchAndFamily;
    int16_t want;
  };
  // With a negative height the figure follows the em in proportion: 125 at 100 pixels means 1.25
  // ems, so 13 gives 16.25, reported as 16, and 8 gives 10. A positive height is a cell with a
  // smaller em inside it, which is why Arial at 13 is only 15 wide. Courier New has 25 at 40, so
  // 8.125 at 13 is reported as 8.
  const Case cases[] = {
      {"Arial", -13, kWeightNormal, kFamilySwiss, 16},     {"Arial", -8, kWeightNormal, kFamilySwiss, 10},
      {"Arial", -100, kWeightNormal, kFamilySwiss, 125},   {"Arial", -100, kWeightBold, kFamilySwiss, 125},
      {"Arial", 13, kWeightNormal, kFamilySwiss, 15},      {"Arial", 20, kWeightBold, kFamilySwiss, 22},
      {"Times New Roman", -20, kWeightNormal, kFamilyRoman, 24},
      {"Courier New", -13, kWeightNormal, kPitchFixed | kFamilyModern, 8},
      {"Courier New", -40, kWeightNormal, kPitchFixed | kFamilyModern, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height) + " weight " + std::to_string(c.weight));
    const RealizedFont* font = RealizeFont(MakeLogFont(c.face, c.height, 0, c.weight, 0, c.pitchAndFamily), 96, 96);
    EXPECT_EQ(font->metrics.tmMaxCharWidth, c.want);
  }
}

TEST(FontMetrics, PitchAndFamilyTellsTrueTypeFromRaster) {
  struct Case {
    const char* face;
    bool trueType;
    BYTE family;
    bool variablePitch;
  };
  // Case does not matter to the lookup, for outline and raster names alike. The long names
  // Helvetica and MS Sans Serif are served by an outline face, whereas the short Helv and Tms Rmn
  // keep their strikes; a change to the substitutions must not mix the two groups.
  const Case cases[] = {
      {"Arial", true, kFamilySwiss, true},          {"arial", true, kFamilySwiss, true},
      {"Helvetica", true, kFamilySwiss, true},      {"MS Sans Serif", true, kFamilySwiss, true},
      {"Times New Roman", true, kFamilyRoman, true}, {"Courier New", true, kFamilyModern, false},
      {"System", false, kFamilySwiss, true},        {"system", false, kFamilySwiss, true},
      {"SYSTEM", false, kFamilySwiss, true},        {"Fixedsys", false, kFamilyModern, false},
      {"Terminal", false, kFamilyModern, false},    {"Courier", false, kFamilyModern, false},
      {"Helv", false, kFamilySwiss, true},          {"Tms Rmn", false, kFamilyRoman, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    const RealizedFont* font = RealizeFont(MakeLogFont(c.face, -13), 96, 96);
    BYTE pf = font->metrics.tmPitchAndFamily;
    EXPECT_EQ((pf & kTmpfTrueType) != 0, c.trueType);
    // The engine states this twice, in the metrics for the application and in its own flag, and
    // the two have to agree.
    EXPECT_EQ(font->trueType, c.trueType);
    // The high four bits are the family and the low four the pitch flags, so the mask keeps the
    // pitch out of the comparison.
    EXPECT_EQ(pf & 0xF0, c.family);
    EXPECT_EQ((pf & kTmpfFixedPitch) != 0, c.variablePitch);  // set means variable
    EXPECT_EQ(font->metrics.tmCharSet, kAnsiCharSet);
    // Raster faces come from a file as well, so an empty path would mean that nothing was opened.
    EXPECT_FALSE(font->filePath.empty());
  }
}

TEST(FontMetrics, StyleComesFromTheNameOrTheFields) {
  struct Case {
    const char* face;
    int16_t weight;
    BYTE italic;
    int16_t wantWeight;
    bool wantItalic;
  };
  // A weight of 0 states no preference and leaves the choice to the face: "Arial" gives 400,
  // "Arial Bold" gives 700 by its name, and System gives 700 unasked. The rows with 700 or italic
  // 1 ask through the fields under the plain family name and must reach the same styles.
  const Case cases[] = {
      {"Arial", 0, 0, 400, false},         {"Arial Bold", 0, 0, 700, false},
      {"Arial Italic", 0, 0, 400, true},   {"Arial Bold Italic", 0, 0, 700, true},
      {"arial bold", 0, 0, 700, false},    {"Arial", 700, 0, 700, false},
      {"Arial", 0, 1, 400, true},          {"Times New Roman Bold", 0, 0, 700, false},
      {"Courier New Italic", 0, 0, 400, true}, {"System", 0, 0, 700, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    const RealizedFont* font = RealizeFont(MakeLogFont(c.face, -13, 0, c.weight, c.italic), 96, 96);
    EXPECT_EQ(font->metrics.tmWeight, c.wantWeight);
    EXPECT_EQ(font->metrics.tmItalic != 0, c.wantItalic);
  }
  // The styled names realise other files, so the style is drawn, not only reported.
  const RealizedFont* regular = RealizeFont(MakeLogFont("Arial", -24), 96, 96);
  const RealizedFont* bold = RealizeFont(MakeLogFont("Arial Bold", -24), 96, 96);
  const RealizedFont* italic = RealizeFont(MakeLogFont("Arial Italic", -24), 96, 96);
  EXPECT_NE(regular->filePath, bold->filePath);
  EXPECT_NE(regular->filePath, italic->filePath);
  EXPECT_NE(bold->filePath, italic->filePath);
  // A styled name is resolved to family plus style, so the font reports the family, not the name
  // asked for.
  EXPECT_STREQ(bold->faceName, "Arial");
  int32_t regularInk = 0, boldInk = 0;
  for (BYTE c : {'H', 'e', 'l', 'o'}) {
    for (uint8_t v : GetGlyph(*regular, c).coverage) regularInk += v != 0;
    for (uint8_t v : GetGlyph(*bold, c).coverage) boldInk += v != 0;
  }
  // Bold needs over a quarter more inked pixels than regular. Multiplying first keeps the
  // fraction: 402 regular pixels give 2010 / 4 = 502, so bold must have at least 503.
  EXPECT_GT(boldInk, regularInk * 5 / 4);
}

// A fixed pitch asked for outweighs the face name, which outweighs the family; a face's own
// pitch and family as KDX passes them (0x27, 0x21) keep the face.
TEST(FontMetrics, FaceIsMappedByPitchFaceNameAndFamily) {
  struct Case {
    const char* face;
    BYTE pitchAndFamily;
    const char* wantFace;
  };
  const Case cases[] = {
      {"No Such Face", 0, "Arial"},
      {"No Such Face", kFamilySwiss | kPitchVariable, "Arial"},
      {"No Such Face", kFamilyRoman, "Times New Roman"},
      {"No Such Face", kFamilyModern, "Courier New"},
      {"No Such Face", kPitchFixed, "Courier New"},
      {"No Such Face", kFamilyRoman | kPitchFixed, "Courier New"},
      {"No Such Face", kFamilyModern | kPitchVariable, "Courier New"},
      {"", 0, "Arial"},
      {"Arial Narrowish", kFamilyRoman | kPitchVariable, "Times New Roman"},
      {"Arial", kPitchFixed, "Courier New"},
      {"Arial", kPitchFixed | kPitchVariable, "Courier New"},
      {"Arial", kFamilyRoman | kPitchFixed, "Courier New"},
      {"Times New Roman", kPitchFixed, "Courier New"},
      {"Arial", kFamilySwiss | kPitchFixed, "Arial"},
      {"Arial", 0x27, "Arial"},
      {"Arial Bold", 0x27, "Arial"},
      {"Arial", kFamilyRoman, "Arial"},
      {"Courier New", kPitchVariable, "Courier New"},
      {"Courier New", 0x36, "Courier New"},
      {"System", 0x21, "System"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    SCOPED_TRACE(c.pitchAndFamily);
    const RealizedFont* font = RealizeFont(MakeLogFont(c.face, -13, 0, 0, 0, c.pitchAndFamily), 96, 96);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->faceName, c.wantFace);
    EXPECT_EQ(font->trueType, std::strcmp(c.wantFace, "System") != 0);
    EXPECT_GT(font->metrics.tmHeight, 0);
    EXPECT_GT(font->widths['M'], 0);
  }
}

TEST(FontMetrics, NegativeHeightIsTheEmAndPositiveTheCell) {
  struct Case {
    const char* face;
    int16_t height;
  };
  // The same faces and sizes in both signs. 16 must give a tmHeight of 16, while -16 must give 16
  // only after the internal leading is taken off, so its cell comes out taller.
  const Case cases[] = {
      {"Arial", 13}, {"Arial", 16}, {"Arial", 40}, {"Times New Roman", 20}, {"Courier New", 11},
      {"Arial", -13}, {"Arial", -16}, {"Arial", -40}, {"Times New Roman", -20}, {"Courier New", -11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    SCOPED_TRACE(c.height);
    const TEXTMETRIC& tm = RealizeFont(MakeLogFont(c.face, c.height), 96, 96)->metrics;
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    if (c.height > 0) {
      EXPECT_EQ(tm.tmHeight, c.height);
    } else {
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height);
    }
  }
  // The same number as a cell is a smaller font than as an em.
  const TEXTMETRIC& cell = RealizeFont(MakeLogFont("Arial", 20), 96, 96)->metrics;
  const TEXTMETRIC& em = RealizeFont(MakeLogFont("Arial", -20), 96, 96)->metrics;
  EXPECT_LT(cell.tmHeight, em.tmHeight);
  EXPECT_LT(cell.tmAveCharWidth, em.tmAveCharWidth);
}

TEST(FontMetrics, DefaultHeightAndWidthAndResolution) {
  // lfHeight 0 is twelve points at the device's resolution.
  const TEXTMETRIC& byDefault = RealizeFont(MakeLogFont("Arial", 0), 96, 96)->metrics;
  // CharHeight(12, 96) is -((1152 + 36) / 72) = -16, so the default is an em of 16 pixels and not
  // a cell of 16.
  const TEXTMETRIC& twelve = RealizeFont(MakeLogFont("Arial", CharHeight(12, 96)), 96, 96)->metrics;
  EXPECT_EQ(byDefault.tmHeight, twelve.tmHeight);
  // A printer's 300 dpi gives the same point size more pixels.
  const TEXTMETRIC& printer = RealizeFont(MakeLogFont("Arial", 0), 300, 300)->metrics;
  // Twelve points at 300 dpi are 12 * 300 / 72 = 50 pixels of em.
  EXPECT_EQ(printer.tmHeight - printer.tmInternalLeading, 50);
  EXPECT_EQ(int{printer.tmDigitizedAspectX}, 300);  // a copy: the packed field is misaligned
  // lfWidth asks for an average character width.
  LOGFONT wide = MakeLogFont("Arial", -20);
  // Set by hand because MakeLogFont leaves the width at 0, which asks for the face's natural
  // proportions.
  wide.lfWidth = 20;
  const TEXTMETRIC& stretched = RealizeFont(wide, 96, 96)->metrics;
  EXPECT_NEAR(stretched.tmAveCharWidth, 20, 1);
  // The width request stretches across only; the height stays that of the unstretched font.
  EXPECT_EQ(stretched.tmHeight, RealizeFont(MakeLogFont("Arial", -20), 96, 96)->metrics.tmHeight);
}

TEST(FontMetrics, RasterFacesPickAStrikeWithoutScaling) {
  for (const char* face : {"System", "Courier", "Helv", "Tms Rmn", "Fixedsys"}) {
    SCOPED_TRACE(face);
    const std::vector<FontEnumEntry>& strikes = EnumerateFonts(face, 96, 96);
    ASSERT_FALSE(strikes.empty());
    // The em of a strike is its cell less the internal leading, the figure that a negative
    // lfHeight names.
    auto emOf = [](const TEXTMETRIC& tm) { return tm.tmHeight - tm.tmInternalLeading; };
    for (const FontEnumEntry& strike : strikes) {
      // An em or a cell the face has is realised exactly, from either sign of lfHeight.
      const TEXTMETRIC& byEm = RealizeFont(MakeLogFont(face, static_cast<int16_t>(-emOf(strike.metrics))), 96, 96)->metrics;
      // The request named an em, so the em is compared and the cell height is left open, in case
      // more than one strike has that em.
      EXPECT_EQ(emOf(byEm), emOf(strike.metrics));
      const TEXTMETRIC& byCell = RealizeFont(MakeLogFont(face, strike.metrics.tmHeight), 96, 96)->metrics;
      EXPECT_EQ(byCell.tmHeight, strike.metrics.tmHeight);
    }
    // Beyond the strikes the nearest one serves; a raster face is never scaled.
    EXPECT_EQ(RealizeFont(MakeLogFont(face, -200), 96, 96)->metrics.tmHeight, strikes.back().metrics.tmHeight);
    // front() and back() stand for the smallest and largest strike, which holds only as long as
    // enumeration lists them in ascending height.
    EXPECT_EQ(RealizeFont(MakeLogFont(face, -1), 96, 96)->metrics.tmHeight, strikes.front().metrics.tmHeight);
  }
}

// An exact family is matched among that family's fonts only; over every family installed, in
// every weight and slant and written in other case and spacing, that picks fontconfig's file.
TEST(FontMapper, AFamilyMatchedAmongItsOwnFontsIsFontconfigsChoice) {
  int compared = 0;
  // The engine's counters run on across tests, so the test works with a difference from here and
  // not with the total.
  uint32_t before = GetFontEngineCounts().familyMatches;
  std::vector<std::string> differences = FamilyMatchDifferences(&compared);
  // Above 32 comparisons, so an empty list of differences cannot come from having compared next to
  // nothing.
  EXPECT_GT(compared, 8 * 4) << "the Liberation fonts at least";
  // Families that are installed are matched among their own fonts, not over all of them.
  EXPECT_GT(GetFontEngineCounts().familyMatches - before, static_cast<uint32_t>(compared / 2));
  // The message is evaluated only when the check fails, that is when the list has an element, so
  // front() is never called on an empty vector.
  EXPECT_TRUE(differences.empty()) << differences.front();
}

// Fonts of one file share a face, each at its own size and turn: glyphs rendered with several of
// them in turn are those of a face of their own, set to that font's size and transform alone.
TEST(FontCache, FontsSharingAFaceDrawAsFontsWithFacesOfTheirOwn) {
  // The first and third have the same em of 9 pixels and differ in turn alone, so a transform left
  // over from another font would show. The others change the size, the angle or the slant.
  const LOGFONT requests[] = {MakeLogFont("Arial", -9), MakeLogFont("Arial", -41), MakeLogFont("Arial", -9, 900),
                              MakeLogFont("Arial", -23, 450), MakeLogFont("Arial", -30, 0, 0, 1)};
  std::vector<const RealizedFont*> fonts;
  for (const LOGFONT& lf : requests) fonts.push_back(RealizeFont(lf, 96, 96));
  // Read after all requests are realised, so a rise can come only from the further size asked for
  // next.
  uint32_t opened = GetFontEngineCounts().facesOpened;
  EXPECT_EQ(RealizeFont(MakeLogFont("Arial", -12), 96, 96)->source->Face(), fonts[0]->source->Face())
      << "a font of a file already open shares its face";
  EXPECT_EQ(GetFontEngineCounts().facesOpened, opened);
  // A library apart from the engine's, so that no size, transform or setting is shared between the
  // two sides of the comparison.
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  // Hinting moves outlines and depends on the interpreter's version, and the pixels below are
  // compared exactly. The version is therefore set outright, before a face is opened in this
  // library, and not left to FreeType's default.
  FT_UInt version = TT_INTERPRETER_VERSION_35;
  FT_Property_Set(library, "truetype", "interpreter-version", &version);
  for (BYTE code : {'A', 'g', 'W', '9', '%'}) {
    // The fonts are the inner loop on purpose: each step goes to a font of another size or turn,
    // so a shared face has to be set anew before it renders. With the codes inside, settings left
    // from the previous glyph would mostly be right by luck.
    for (const RealizedFont* font : fonts) {
      SCOPED_TRACE(std::string(1, static_cast<char>(code)) + " at " + std::to_string(font->request.lfHeight) + ", " +
                   std::to_string(font->request.lfEscapement));
      const Glyph& glyph = GetGlyph(*font, code);
      const FontSource& source = *font->source;
      FT_Face own = nullptr;
      // A font file can hold several faces, so the engine's own index is used to open the same
      // one.
      ASSERT_EQ(FT_New_Face(library, font->filePath.c_str(), source.Face()->face_index, &own), 0);
      // A negative height is the em in pixels.
      FT_UInt em = static_cast<FT_UInt>(-font->request.lfHeight);
      FT_Set_Pixel_Sizes(own, em, em);
      FT_Matrix rotation = source.rotation;
      // Null stands for the identity in FreeType. The matrix is a local copy because the call
      // takes a pointer to non-const.
      FT_Set_Transform(own, source.rotated ? &rotation : nullptr, nullptr);
      // Loading applies the size and the transform, so both had to be set first. The index comes
      // from the engine, so this test is about the drawing and not about how codes map to glyphs.
      ASSERT_EQ(FT_Load_Glyph(own, source.glyphIndex[code], FT_LOAD_TARGET_MONO), 0);
      // Emboldening works on the loaded outline, so it has to fall between the load and the
      // render.
      if (source.emboldenOutline) FT_GlyphSlot_Embolden(own->glyph);
      ASSERT_EQ(FT_Render_Glyph(own->glyph, FT_RENDER_MODE_MONO), 0);
      const FT_Bitmap& bitmap = own->glyph->bitmap;
      EXPECT_EQ(glyph.left, own->glyph->bitmap_left);
      EXPECT_EQ(glyph.top, own->glyph->bitmap_top);
      // Asserted, not merely expected, because the loops below index the engine's coverage with
      // this bitmap's dimensions.
      ASSERT_EQ(glyph.width, static_cast<int16_t>(bitmap.width));
      ASSERT_EQ(glyph.height, static_cast<int16_t>(bitmap.rows));
      for (unsigned y = 0; y < bitmap.rows; ++y) {
        for (unsigned x = 0; x < bitmap.width; ++x) {
          // FreeType packs eight pixels to a byte, leftmost in the highest bit, with rows pitch
          // bytes apart. Pixel 10 is in byte 1 and is shifted down by 7 - 2 = 5. The engine's
          // coverage has a byte for each pixel and rows exactly width apart.
          bool on = (bitmap.buffer[y * static_cast<unsigned>(bitmap.pitch) + x / 8] >> (7 - x % 8)) & 1;
          EXPECT_EQ(glyph.coverage[y * bitmap.width + x] != 0, on) << x << ", " << y;
        }
      }
      FT_Done_Face(own);
    }
  }
  FT_Done_FreeType(library);
}

TEST(FontCache, SameLogFontSamePointerAndNoWorkOnAHit) {
  LOGFONT lf = MakeLogFont("Arial", -17);
  const RealizedFont* first = RealizeFont(lf, 96, 96);
  // A second font, so that the hits below have to be found among several.
  const RealizedFont* other = RealizeFont(MakeLogFont("Arial", -13), 96, 96);
  LOGFONT sameFace = lf;
  // "Arial" and its terminator take bytes 0 to 5, so index 6 is the first byte that means nothing.
  // The cache must compare names only up to the terminator; comparing whole structures would make
  // a second font of this one.
  std::memset(sameFace.lfFaceName + 6, 'x', LF_FACESIZE - 6);  // bytes after the terminator
  FontEngineCounts before = GetFontEngineCounts();
  EXPECT_EQ(RealizeFont(lf, 96, 96), first);
  EXPECT_EQ(RealizeFont(sameFace, 96, 96), first);
  EXPECT_EQ(RealizeFont(MakeLogFont("Arial", -13), 96, 96), other);
  EXPECT_EQ(RealizeFont(lf, 96, 96), first);
  FontEngineCounts after = GetFontEngineCounts();
  EXPECT_EQ(after.fontconfigQueries, before.fontconfigQueries);
  EXPECT_EQ(after.facesOpened, before.facesOpened);
  // Other resolution or another field: another font.
  EXPECT_NE(RealizeFont(lf, 96, 72), first);
  LOGFONT rotated = lf;
  rotated.lfEscapement = 900;
  EXPECT_NE(RealizeFont(rotated, 96, 96), first);
  // Glyphs render once per font and code.
  GetGlyph(*first, 'Q');
  // Read after 'Q' has been fetched once, so both further fetches have to come from the cache.
  // Equal addresses show that the glyph is not handed out as a copy.
  uint32_t rendered = GetFontEngineCounts().glyphsRendered;
  EXPECT_EQ(&GetGlyph(*first, 'Q'), &GetGlyph(*first, 'Q'));
  EXPECT_EQ(GetFontEngineCounts().glyphsRendered, rendered);
}


// Fonts of ever new sizes, as a hostile template or chart asks for them, do not take all memory:
// the cache empties itself past its budget, and a DC that held a font of before draws on.
TEST(FontCache, StaysWithinItsBudgetAndDrawsOnAfterEmptying) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 60, 60);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT x = CreateFont(-40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, x);
  // The white fill wipes the previous drawing, so each call counts only its own text, drawn in the
  // DC's default black.
  auto ink = [&] {
    RECT all{0, 0, 60, 60};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOut(dc, 5, 5, "X", 1);
    win16::Pixels p = win16::GetBitmapPixels(bitmap);
    return std::count(p.data.begin(), p.data.end(), RGB(0, 0, 0));
  };
  const auto inkBefore = ink();
  EXPECT_GT(inkBefore, 100);
  const FontEngineCounts start = GetFontEngineCounts();
  size_t largest = 0;
  // Sizes rise by 20 until the first flush. The bound of 2000 makes a cache that never flushes end
  // after 55 sizes and fail the check below, where it would otherwise go on.
  for (int16_t size = 900; GetFontEngineCounts().cacheFlushes == start.cacheFlushes && size < 2000; size += 20) {
    const RealizedFont* font = RealizeFont(MakeLogFont("Arial", static_cast<int16_t>(-size)), 96, 96);
    size_t before = GetFontEngineCounts().glyphBytes;
    for (char c : std::string("WMQ@#%&")) GetGlyph(*font, static_cast<BYTE>(c));
    largest = std::max(largest, GetFontEngineCounts().glyphBytes - before);
    EXPECT_LE(GetFontEngineCounts().glyphBytes, kGlyphCacheBudget + largest);
  }
  EXPECT_GT(GetFontEngineCounts().cacheFlushes, start.cacheFlushes);
  EXPECT_LT(GetFontEngineCounts().glyphBytes, kGlyphCacheBudget);
  EXPECT_EQ(ink(), inkBefore) << "the DC realises its font again after the cache emptied";
  // The DC's former objects are selected again first, since a font or bitmap must not be deleted
  // while a DC holds it.
  SelectObject(dc, oldFont);
  DeleteObject(x);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(FontCache, HoldsABoundedNumberOfFonts) {
  const FontEngineCounts start = GetFontEngineCounts();
  const RealizedFont* first = RealizeFont(MakeLogFont("Arial", -7), 96, 96);
  // This asks for kMaxCachedFonts sizes, one more than the limit together with the font above, so
  // at least one flush must follow. The horizontal resolution of 97 keeps them apart from fonts
  // that other tests have cached at 96.
  for (int16_t size = 8; size < static_cast<int16_t>(8 + kMaxCachedFonts); ++size)
    RealizeFont(MakeLogFont("Arial", static_cast<int16_t>(-size)), 97, 96);
  EXPECT_GT(GetFontEngineCounts().cacheFlushes, start.cacheFlushes);
  FontEngineCounts before = GetFontEngineCounts();
  RealizeFont(MakeLogFont("Arial", -7), 96, 96);
  // The counter is the only sure sign. A new font may be given the address of the old one, so
  // comparing pointers could not tell them apart.
  EXPECT_EQ(GetFontEngineCounts().fontsRealized, before.fontsRealized + 1) << "realised again after the cache emptied";
  (void)first;
}

TEST(FontCache, AGlyphBeyondTheLargestSideKeepsItsAdvanceButIsNotDrawn) {
  const RealizedFont* huge = RealizeFont(MakeLogFont("Arial", -3000), 96, 96);
  const Glyph& w = GetGlyph(*huge, 'W');
  EXPECT_TRUE(w.coverage.empty());
  // The advance is in 64ths of a pixel, so this asks for more than 2000 pixels: layout still moves
  // the pen past a glyph that leaves no ink.
  EXPECT_GT(w.advanceX, 2000 * 64);
  // Half that size is still drawn, which puts the limit somewhere between the two.
  const RealizedFont* large = RealizeFont(MakeLogFont("Arial", -1500), 96, 96);
  EXPECT_FALSE(GetGlyph(*large, 'W').coverage.empty());
}

}  // namespace
}  // namespace win16::font
