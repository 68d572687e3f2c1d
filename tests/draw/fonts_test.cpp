// Font services: a font for a face and size with the face's own set and pitch, the "system"
// fallback, and measuring on the target.
#include "draw/fonts.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/far_block.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace kdx;

namespace {

LOGFONT LogFontOf(HFONT font) {
  LOGFONT lf{};
  GetObject(font, sizeof lf, &lf);
  return lf;
}

struct FontFixture : DrawFixture {
  FontFixture() { info().logPixelsY = 96; }
};

TEST(CreateChartFont, FaceSizeAndDirection) {
  FontFixture f;
  struct Case {
    const char* face;
    int16_t points, horizontal;
    int16_t height, escapement;
    BYTE pitchAndFamily;
  };
  // The first font of the face lends its pitch and family: Arial is a variable-pitch Swiss
  // TrueType face; a face that does not exist lends zeros and the mapper substitutes.
  const Case cases[] = {
      {"Arial", 10, 1, -13, 0, 0x27},
      {"Arial", 10, 0, -13, 900, 0x27},
      {"Arial Bold", 18, 1, -24, 0, 0x27},
      {"No Such Face", 12, 1, -16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + (c.horizontal ? " horizontal" : " vertical"));
    win16::LiveCounts before = win16::GetLiveCounts();
    HFONT font = CreateChartFont(f.info(), c.face, c.points, c.horizontal);
    ASSERT_NE(font, 0);
    LOGFONT lf = LogFontOf(font);
    EXPECT_EQ(lf.lfHeight, c.height) << "a character height, points * 96 / 72";
    EXPECT_EQ(lf.lfEscapement, c.escapement);
    EXPECT_EQ(lf.lfWeight, 0) << "the style comes from the face name";
    EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, c.pitchAndFamily);
    EXPECT_STREQ(lf.lfFaceName, c.face);
    DeleteObject(font);
    EXPECT_EQ(win16::GetLiveCounts(), before) << "the enumeration's instance and block are released";
  }
}

// The character set and pitch of a face's first font, as EnumFonts gives them on this DC.
int16_t FirstOfFace(FARPTR, FARPTR textMetric, int16_t, LPARAM data) {
  const TEXTMETRIC& tm = *win16::ResolveFar<const TEXTMETRIC>(textMetric);
  BYTE* out = win16::ResolveFar<BYTE>(static_cast<FARPTR>(data), 2);
  out[0] = tm.tmCharSet;
  out[1] = tm.tmPitchAndFamily;
  return 0;
}

std::pair<BYTE, BYTE> Enumerated(HDC dc, const char* face) {
  FarBlock got(2);
  EnumFonts(dc, face, FarProcOf(FirstOfFace), static_cast<LPARAM>(got.far()));
  return {got.bytes()[0], got.bytes()[1]};
}

// The answers kept per face and resolution are the enumeration's, on every kind of target, after
// the table has turned over, and an enumeration that could not run is asked again.
TEST(CreateChartFont, KeptFaceAnswersAreTheEnumeratedOnes) {
  FontFixture f;
  HDC printer = CreateDC("PSCRIPT", "Printer", "unused.png", nullptr);
  HDC meta = CreateMetaFile(nullptr);
  const char* faces[] = {"Arial",   "Times New Roman", "Courier New", "System", "Fixedsys", "Courier",
                         "Terminal", "Helv",           "Tms Rmn",     "Arial Bold", "No Such Face"};
  struct Target {
    const char* name;
    HDC dc;
  };
  for (int round = 0; round < 2; ++round) {
    for (Target t : {Target{"memory bitmap", f.dc}, Target{"printer", printer}, Target{"metafile", meta}}) {
      for (const char* face : faces) {
        SCOPED_TRACE(std::string(t.name) + ", " + face + (round ? ", again" : ""));
        f.info().drawDC = t.dc;
        HFONT font = CreateChartFont(f.info(), face, 10, 1);
        LOGFONT lf = LogFontOf(font);
        // A metafile enumerates on the screen, as the layer does for it.
        HDC on = t.dc == meta ? GetDC(0) : t.dc;
        std::pair<BYTE, BYTE> want = Enumerated(on, face);
        if (on != t.dc) ReleaseDC(0, on);
        EXPECT_EQ(lf.lfCharSet, want.first);
        EXPECT_EQ(lf.lfPitchAndFamily, want.second);
        DeleteObject(font);
      }
    }
  }
  f.info().drawDC = f.dc;
  win16::SetGlobalAllocBudget(0, 1);  // the enumeration's buffer cannot be had once
  HFONT lost = CreateChartFont(f.info(), "Courier", 10, 1);
  win16::SetGlobalAllocBudget(-1);
  HFONT font = CreateChartFont(f.info(), "Courier", 10, 1);
  EXPECT_EQ(LogFontOf(lost).lfPitchAndFamily, 0) << "no enumeration, zeros";
  EXPECT_EQ(LogFontOf(font).lfPitchAndFamily, Enumerated(f.dc, "Courier").second) << "and not kept";
  DeleteObject(lost);
  DeleteObject(font);
  DeleteDC(printer);
  DeleteMetaFile(CloseMetaFile(meta));
}

TEST(CreateChartFont, FallsBackToAHorizontalSystemFont) {
  FontFixture f;
  win16::SetGdiObjectBudget(0, 1);  // the face's own font cannot be made, the fallback can
  HFONT font = CreateChartFont(f.info(), "Arial", 10, 0);
  win16::SetGdiObjectBudget(-1);
  ASSERT_NE(font, 0);
  LOGFONT lf = LogFontOf(font);
  EXPECT_STREQ(lf.lfFaceName, "system");
  EXPECT_EQ(lf.lfEscapement, 0) << "horizontal whatever was asked";
  EXPECT_EQ(lf.lfHeight, -13);
  TEXTMETRIC tm;
  MeasureTextMetrics(f.dc, font, &tm);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0) << "so a vertical text is stacked";
  DeleteObject(font);

  win16::SetGdiObjectBudget(0, 2);
  EXPECT_EQ(CreateChartFont(f.info(), "Arial", 10, 1), 0) << "not even the fallback";
  win16::SetGdiObjectBudget(-1);
}

TEST(MeasureFont, WidthsAndMetricsOnTheTarget) {
  FontFixture f;
  HFONT font = CreateChartFont(f.info(), "Arial", 10, 1);
  int16_t widths[256], direct[256];
  TEXTMETRIC tm{}, directTm{};
  MeasureCharWidths(f.dc, font, 0, 255, widths);
  MeasureTextMetrics(f.dc, font, &tm);
  HGDIOBJ old = SelectObject(f.dc, font);
  GetCharWidth(f.dc, 0, 255, direct);
  GetTextMetrics(f.dc, &directTm);
  HGDIOBJ during = SelectObject(f.dc, old);
  EXPECT_EQ(during, font);
  EXPECT_EQ(std::memcmp(widths, direct, sizeof widths), 0);
  EXPECT_EQ(std::memcmp(&tm, &directTm, sizeof tm), 0);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_TRUETYPE, TMPF_TRUETYPE);
  EXPECT_EQ(SelectObject(f.dc, old), old) << "the previous font is selected back";
  DeleteObject(font);
}

TEST(MeasureFont, MetafileTargetsAreMeasuredOnTheScreen) {
  FontFixture f;
  f.info().logPixelsY = 720;  // what a metafile drawing uses
  HFONT font = CreateChartFont(f.info(), "Arial", 10, 1);
  HDC meta = CreateMetaFile(nullptr);
  TEXTMETRIC onMeta{};
  int16_t widths[256];
  MeasureTextMetrics(meta, font, &onMeta);
  MeasureCharWidths(meta, font, 0, 255, widths);
  // The same measurement by hand: the screen under 720 units per 25 mm.
  HDC screen = GetDC(0);
  SaveDC(screen);
  SetMapMode(screen, MM_ANISOTROPIC);
  SetWindowExt(screen, 720, 720);
  SetViewportExt(screen, 640 * 25 / 208, 480 * 25 / 156);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRIC byHand{};
  int16_t handWidths[256];
  GetTextMetrics(screen, &byHand);
  GetCharWidth(screen, 0, 255, handWidths);
  SelectObject(screen, old);
  RestoreDC(screen, -1);
  ReleaseDC(0, screen);
  EXPECT_EQ(std::memcmp(&onMeta, &byHand, sizeof onMeta), 0);
  EXPECT_EQ(std::memcmp(widths, handWidths, sizeof widths), 0);
  // 10 points are 100 units of 1/720 of 25 mm; the cell is a little taller.
  EXPECT_GE(onMeta.tmHeight, 100);
  EXPECT_LE(onMeta.tmHeight, 130);
  DeleteMetaFile(CloseMetaFile(meta));
  DeleteObject(font);
}

}  // namespace
