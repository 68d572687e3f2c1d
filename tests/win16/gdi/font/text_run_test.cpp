// Text runs: glyph placement, cells and decorations, upright and at escapement 900.
#include "tests/win16/gdi/font/font_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace win16::font {
namespace {

using test::MakeLogFont;

using Pixel = std::pair<int32_t, int32_t>;

// Shifts each glyph's bitmap to its place in the run and collects the device pixels with any
// coverage. Being a set, it counts a pixel once even where neighbouring glyphs overlap. Coverage
// is stored row by row, width bytes to a row without padding.
std::set<Pixel> InkOf(const TextRun& run) {
  std::set<Pixel> ink;
  for (const PlacedGlyph& p : run.glyphs) {
    for (int32_t row = 0; row < p.glyph->height; ++row) {
      for (int32_t col = 0; col < p.glyph->width; ++col) {
        if (p.glyph->coverage[static_cast<size_t>(row) * p.glyph->width + col]) ink.insert({p.x + col, p.y + row});
      }
    }
  }
  return ink;
}

// Right and bottom are outside, as in a RECT: a cell from 30 to 40 holds columns 30 to 39.
bool Within(const Pixel& p, const DeviceRect& r) {
  return p.first >= r.left && p.first < r.right && p.second >= r.top && p.second < r.bottom;
}

TEST(FontTextRun, UprightRunFillsItsCellFromTheReferencePoint) {
  struct Case {
    const char* face;
    int16_t height;
  };
  const Case cases[] = {{"Arial", -13}, {"Arial Bold", -24}, {"Times New Roman", -16}, {"System", -13},
                        {"Courier", -10}, {"Courier New", -11}};
  // Descenders reach below the baseline, the spaces leave no ink but still take width, and AVAWA
  // has pairs that kerning would pull together.
  const char* text = "Kdx gyp 2048 AVAWA";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    const RealizedFont* font = RealizeFont(MakeLogFont(c.face, c.height), 96, 96);
    const TEXTMETRIC& tm = font->metrics;
    TextRun run;
    LayoutText(*font, text, std::strlen(text), 30, 40, run);
    int32_t extent = MeasureText(*font, text, std::strlen(text)).cx;
    EXPECT_EQ(run.cell.bounds.left, 30);
    EXPECT_EQ(run.cell.bounds.top, 40);
    EXPECT_EQ(run.cell.bounds.right, 30 + extent);
    EXPECT_EQ(run.cell.bounds.bottom, 40 + tm.tmHeight);
    // The end is on the line of the reference point, the top of the cell, not on the baseline.
    EXPECT_EQ(run.end.x, 30 + extent);
    EXPECT_EQ(run.end.y, 40);
    // Ink stays in the cell's rows; 'x' sits on the baseline, 'g' and 'p' hang below it.
    int32_t baseline = 40 + tm.tmAscent;
    // Collected over all the ink, because only some letters hang down; the check after the loop
    // needs just the lowest row.
    int32_t lowest = 0;
    for (const Pixel& p : InkOf(run)) {
      EXPECT_GE(p.second, 40);
      EXPECT_LT(p.second, 40 + tm.tmHeight);
      lowest = std::max(lowest, p.second);
    }
    // Row 40 + tmAscent is the first one below the baseline, so equality already means that a
    // descender reaches under it.
    EXPECT_GE(lowest, baseline);
    const Glyph& x = GetGlyph(*font, 'x');
    EXPECT_EQ(x.top - x.height, 0);  // the x's bottom row is the one just above the baseline
  }
}

TEST(FontTextRun, PenAdvancesByTheMeasuredWidths) {
  const RealizedFont* font = RealizeFont(MakeLogFont("Arial", -13), 96, 96);
  const char* text = "Wij illustreren 1,234.5";
  TextRun run;
  LayoutText(*font, text, std::strlen(text), 7, 9, run);
  // Counts placed glyphs and not characters: a space has no bitmap, gets no entry in the run, and
  // only moves the pen.
  size_t placed = 0;
  int32_t pen = 7;
  for (const char* p = text; *p; ++p) {
    const Glyph& g = GetGlyph(*font, static_cast<BYTE>(*p));
    if (g.width > 0) {
      ASSERT_LT(placed, run.glyphs.size());
      // The addresses are compared because a run points at the font's cached glyphs and holds no
      // copies, so it depends on those glyphs staying in place.
      EXPECT_EQ(run.glyphs[placed].glyph, &g);
      EXPECT_EQ(run.glyphs[placed].x, pen + g.left) << *p;
      // Glyph tops count upwards from the baseline and device rows downwards. With an ascent of 12
      // and a top of 9, the bitmap starts at row 9 + 12 - 9 = 12.
      EXPECT_EQ(run.glyphs[placed].y, 9 + font->metrics.tmAscent - g.top) << *p;
      ++placed;
    }
    // The pen moves by the whole-pixel width of each character, blank or not, with no kerning
    // between pairs.
    pen += font->widths[static_cast<BYTE>(*p)];
  }
  EXPECT_EQ(placed, run.glyphs.size());
  EXPECT_EQ(run.end.x, pen);
}

TEST(FontTextRun, Escapement900ReadsUpwardFromItsPoint) {
  struct Case {
    const char* face;
    int16_t height;
  };
  const Case cases[] = {{"Arial", -13}, {"Arial", -16}, {"Arial Bold", -24}, {"Arial Italic", -19},
                        {"Times New Roman", -20}};
  const char* text = "Sales 1994 (Fy)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    LOGFONT lf = MakeLogFont(c.face, c.height);
    const RealizedFont* upright = RealizeFont(lf, 96, 96);
    lf.lfEscapement = 900;
    const RealizedFont* rotated = RealizeFont(lf, 96, 96);
    // Asserted because the geometry below means nothing for a font that stayed upright.
    ASSERT_EQ(rotated->escapement, 900);
    EXPECT_FALSE(rotated->rotationRefused);
    // Turned text keeps the upright widths, so the same string is as long in either direction.
    EXPECT_EQ(rotated->widths, upright->widths);
    const int32_t x0 = 50, y0 = 300;
    TextRun run;
    LayoutText(*rotated, text, std::strlen(text), x0, y0, run);
    int32_t extent = MeasureText(*rotated, text, std::strlen(text)).cx;
    // The cell's top-left is the point, now its lower-left: the box rises from the point and
    // reaches right by the cell height.
    EXPECT_EQ(run.cell.corner[0].x, x0);
    EXPECT_EQ(run.cell.corner[0].y, y0);
    EXPECT_EQ(run.cell.bounds.left, x0);
    EXPECT_EQ(run.cell.bounds.right, x0 + rotated->metrics.tmHeight);
    // Rows count downwards, so a run that reads upwards ends at the smaller y.
    EXPECT_EQ(run.cell.bounds.top, y0 - extent);
    EXPECT_EQ(run.cell.bounds.bottom, y0);
    EXPECT_EQ(run.end.x, x0);
    EXPECT_EQ(run.end.y, y0 - extent);

    // The ink is the upright run's ink turned a quarter counter-clockwise about the point:
    // (along, down) from the point goes to (x0 + down, y0 - along).
    TextRun flat;
    // Laid out at the origin, so each pixel's coordinates are directly its distance along and down
    // the run.
    LayoutText(*upright, text, std::strlen(text), 0, 0, flat);
    std::set<Pixel> turned;
    // The extra 1 comes from turning a pixel and not a point: a pixel spanning 0 to 1 along the
    // run spans y0 - 1 to y0 afterwards and is named by its upper edge. The first column thus
    // lands on row 299, the last row inside a box that ends at 300.
    for (const Pixel& p : InkOf(flat)) turned.insert({x0 + p.second, y0 - 1 - p.first});
    std::set<Pixel> ink = InkOf(run);
    size_t shared = 0;
    for (const Pixel& p : ink) {
      EXPECT_TRUE(Within(p, run.cell.bounds)) << p.first << "," << p.second;
      shared += turned.count(p);
    }
    // Without ink on either side both percentages below would hold as 0 >= 0.
    ASSERT_FALSE(ink.empty());
    // At least 97 in 100 pixels must agree, seen from both sides: this line catches ink that
    // should not be there, the next one ink that is missing. An exact match is not asked for,
    // since a turned outline may rasterise a little differently.
    EXPECT_GE(shared * 100, ink.size() * 97);
    EXPECT_GE(shared * 100, turned.size() * 97);
  }
}

TEST(FontTextRun, OtherAnglesTurnTheRunAboutItsPoint) {
  const char* text = "Revenue 1994";
  // Escapement is in tenths of a degree, counter-clockwise, so -900 has to come out the same as
  // 2700.
  for (int16_t escapement : {450, 1800, 2700, 3150, -900}) {
    SCOPED_TRACE(escapement);
    const RealizedFont* font = RealizeFont(MakeLogFont("Arial", -16, escapement), 96, 96);
    EXPECT_FALSE(font->rotationRefused);
    const int32_t x0 = 200, y0 = 200;
    TextRun run;
    LayoutText(*font, text, std::strlen(text), x0, y0, run);
    int32_t extent = MeasureText(*font, text, std::strlen(text)).cx;
    // Brings the angle into one turn before converting it. In C++ the remainder keeps the sign, so
    // -900 stays -900, and adding 3600 makes it 2700, or 270 degrees.
    double angle = ((escapement % 3600) + 3600) % 3600 * M_PI / 1800.0;
    double c = std::cos(angle), s = std::sin(angle);
    EXPECT_EQ(run.cell.corner[0].x, x0);
    EXPECT_EQ(run.cell.corner[0].y, y0);
    EXPECT_NEAR(run.end.x, x0 + extent * c, 1.0);
    EXPECT_NEAR(run.end.y, y0 - extent * s, 1.0);
    // Every inked pixel, taken back into the run's own frame, lies in the cell.
    std::set<Pixel> ink = InkOf(run);
    ASSERT_FALSE(ink.empty());
    double alongSum = 0;
    for (const Pixel& p : ink) {
      // Half a pixel is added to measure from the pixel's centre.
      double dx = p.first + 0.5 - x0, dy = p.second + 0.5 - y0;
      // The inverse turn, with y counting downwards. At 90 degrees, where c is 0 and s is 1, a
      // pixel 10 above the point has dy = -10 and comes back as 10 along and 0 down.
      double along = dx * c - dy * s, down = dx * s + dy * c;
      EXPECT_GT(along, -1.5);
      EXPECT_LT(along, extent + 1.5);
      EXPECT_GT(down, -1.5);
      EXPECT_LT(down, font->metrics.tmHeight + 1.5);
      alongSum += along;
    }
    // The mean position must be near the middle of the run. The limits above alone would also
    // accept glyphs all heaped at one end.
    EXPECT_NEAR(alongSum / ink.size(), extent / 2.0, extent / 6.0);
  }
}

TEST(FontTextRun, RasterBoldIsMadeWithAnOverhang) {
  // The fixed strikes without a bold of their own are made bold by a second, shifted drawing.
  size_t made = 0;
  for (const FontEnumEntry& strike : EnumerateFonts("Fixedsys", 96, 96)) {
    SCOPED_TRACE(strike.metrics.tmHeight);
    const RealizedFont* regular = RealizeFont(MakeLogFont("Fixedsys", strike.metrics.tmHeight), 96, 96);
    const RealizedFont* bold = RealizeFont(MakeLogFont("Fixedsys", strike.metrics.tmHeight, 0, 700), 96, 96);
    EXPECT_EQ(bold->metrics.tmWeight, kWeightBold);
    if (bold->metrics.tmOverhang == 0) continue;
    ++made;
    EXPECT_EQ(int{bold->metrics.tmOverhang}, 1);
    EXPECT_EQ(bold->widths['m'], regular->widths['m'] + 1);
    EXPECT_EQ(GetGlyph(*bold, 'm').width, GetGlyph(*regular, 'm').width + 1);
    // Each width includes the one pixel of overhang, but in a string the next character covers it,
    // so it counts once. If the regular m were 8 wide, the bold one would be 9 and four of them 4
    // * 8 + 1 = 33, not 36.
    EXPECT_EQ(MeasureText(*bold, "mmmm", 4).cx, MeasureText(*regular, "mmmm", 4).cx + 1);
    TextRun run;
    LayoutText(*bold, "mm", 2, 0, 0, run);
    ASSERT_EQ(run.glyphs.size(), 2u);
    EXPECT_EQ(run.glyphs[1].x - run.glyphs[0].x, regular->widths['m']);
  }
  // Strikes without an overhang are skipped above, so without this count the test could pass
  // having checked none.
  EXPECT_GT(made, 0u);
}

TEST(FontTextRun, RasterFacesDrawUnrotated) {
  for (const char* face : {"System", "Courier", "Helv", "Tms Rmn", "Fixedsys", "Terminal"}) {
    SCOPED_TRACE(face);
    const RealizedFont* font = RealizeFont(MakeLogFont(face, -13, 900), 96, 96);
    // A refused turn is reported as 0 along with the flag, so layout can go by escapement alone
    // and place the text upright.
    EXPECT_EQ(font->escapement, 0);
    EXPECT_TRUE(font->rotationRefused);
    TextRun run;
    LayoutText(*font, "Ab", 2, 10, 20, run);
    EXPECT_EQ(run.cell.bounds.top, 20);
    EXPECT_EQ(run.cell.bounds.bottom, 20 + font->metrics.tmHeight);
    // The flag records a turn that was asked for and refused, not merely that the face is raster.
    EXPECT_FALSE(RealizeFont(MakeLogFont(face, -13), 96, 96)->rotationRefused);
  }
}

TEST(FontTextRun, OpaqueCellAndDecorations) {
  LOGFONT lf = MakeLogFont("Arial", -16);
  lf.lfUnderline = 1;
  lf.lfStrikeOut = 1;
  for (int16_t escapement : {0, 900}) {
    SCOPED_TRACE(escapement);
    lf.lfEscapement = escapement;
    const RealizedFont* font = RealizeFont(lf, 96, 96);
    TextRun run;
    LayoutText(*font, "Total", 5, 40, 60, run);
    int32_t extent = MeasureText(*font, "Total", 5).cx;
    // The cell has to lie wholly inside, or the painted count falls short of its area. At 900 the
    // run rises from row 60, so its extent may be at most 60 pixels.
    RgbImage image{120, 120, std::vector<uint8_t>(120 * 120 * 3, 255)};
    FillQuad(image, run.cell, RGB(0, 0, 0));
    size_t painted = 0;
    // Pixels are three bytes each, so stepping by 3 reads one channel of each pixel, 0 where the
    // black cell was painted and 255 elsewhere.
    for (size_t i = 0; i < image.pixels.size(); i += 3) painted += image.pixels[i] == 0;
    EXPECT_EQ(painted, static_cast<size_t>(extent) * font->metrics.tmHeight);
    // The order matters to what follows: the underline is first and the strike-out second.
    ASSERT_EQ(run.decorations.size(), 2u);
    // Underline below the baseline, strike-out above it, both inside the cell.
    for (const DeviceQuad& d : run.decorations) {
      EXPECT_GE(d.bounds.left, run.cell.bounds.left);
      EXPECT_LE(d.bounds.right, run.cell.bounds.right);
      EXPECT_GE(d.bounds.top, run.cell.bounds.top);
      EXPECT_LE(d.bounds.bottom, run.cell.bounds.bottom);
    }
    int32_t baselineOffset = font->metrics.tmAscent;
    const DeviceRect& under = run.decorations[0].bounds;
    const DeviceRect& strike = run.decorations[1].bounds;
    if (escapement == 0) {
      EXPECT_GE(under.top, 60 + baselineOffset);
      EXPECT_LT(strike.bottom, 60 + baselineOffset);
    } else {
      // A quarter turn sends down to the right, so the baseline is now a column tmAscent right of
      // the point, and below it means further right.
      EXPECT_GE(under.left, 40 + baselineOffset);
      EXPECT_LT(strike.right, 40 + baselineOffset);
    }
  }
}

TEST(FontTextRun, ExtentCountsTheOverhangOnce) {
  const RealizedFont* font = RealizeFont(MakeLogFont("Arial", -13), 96, 96);
  // Empty text has no width, but it still has the height of a line.
  EXPECT_EQ(MeasureText(*font, "", 0).cx, 0);
  EXPECT_EQ(MeasureText(*font, "", 0).cy, font->metrics.tmHeight);
  // A hex escape takes in every hex digit after it, so each one here is followed by a space, an
  // 'o' or the end of the string and stays a single byte.
  const char* text = "\x80 caf\xE9 \x93ok\x94";  // the euro, an e acute, curly quotes
  int32_t sum = 0;
  // Through BYTE, because where char is signed a code such as 0x80 would be negative and index
  // before the array.
  for (const char* p = text; *p; ++p) sum += font->widths[static_cast<BYTE>(*p)];
  EXPECT_EQ(MeasureText(*font, text, std::strlen(text)).cx, sum);
  // Code page 1252: the euro and the quotes are real glyphs, not the default character.
  EXPECT_NE(font->widths[0x80], font->widths[0x1F]);
  EXPECT_GT(GetGlyph(*font, 0x80).width, 0);
  EXPECT_GT(GetGlyph(*font, 0x93).width, 0);
}

// Text is painted from each glyph's ink runs: they hold exactly its inked pixels, once each,
// for outline and bitmap faces, synthesised bold and turned text.
TEST(FontTextRun, InkRunsAreTheGlyphsInkedPixels) {
  const LOGFONT fonts[] = {MakeLogFont("Arial", -13), MakeLogFont("Arial", -24, 900),
                           MakeLogFont("Times New Roman", -16, 0, 700, 1), MakeLogFont("System", -16, 0, 700),
                           MakeLogFont("Courier", -10), MakeLogFont("Arial", -40, 450)};
  for (const LOGFONT& lf : fonts) {
    SCOPED_TRACE(testing::Message() << lf.lfFaceName << " " << lf.lfHeight << " " << lf.lfEscapement);
    const RealizedFont* font = RealizeFont(lf, 96, 96);
    // An int, since a BYTE would wrap from 255 to 0 and never reach the end of the loop.
    for (int code = 32; code < 256; ++code) {
      const Glyph& g = GetGlyph(*font, static_cast<BYTE>(code));
      // A pixel counts as ink here from a coverage of 128, half of the full range, and the spans
      // have to follow that same threshold.
      std::set<Pixel> fromCoverage, fromRuns;
      for (int32_t row = 0; row < g.height; ++row)
        for (int32_t col = 0; col < g.width; ++col)
          if (g.coverage[static_cast<size_t>(row) * g.width + col] >= 128) fromCoverage.insert({col, row});
      size_t painted = 0;
      for (const InkSpan& span : g.ink) {
        // An empty or reversed span is ruled out first, as its negative length would wrap when it
        // is added to painted.
        ASSERT_LT(span.left, span.right);
        for (int32_t col = span.left; col < span.right; ++col) fromRuns.insert({col, span.row});
        painted += static_cast<size_t>(span.right - span.left);
      }
      EXPECT_EQ(fromRuns, fromCoverage) << "code " << code;
      // The set hides repeats but the summed lengths do not. Spans 2 to 5 and 4 to 7 on one row
      // add up to 6 and cover only 5 pixels, so the two figures would differ.
      EXPECT_EQ(painted, fromRuns.size()) << "code " << code << ": runs overlap";
    }
  }
}

}  // namespace
}  // namespace win16::font
