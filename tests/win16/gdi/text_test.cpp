// Fonts on DCs: creating and selecting them, metrics, widths and extents under the mapping,
// enumeration through a far callback, and what a recording DC does with text.
#include "tests/win16/gdi/canvas.h"
#include "tests/win16/gdi/font/font_test_util.h"
#include "win16/gdi/gdi.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace win16::test {
namespace {

using font::test::MakeLogFont;

// Leaves the weight, italic and width arguments at zero, so bold or italic can come only from the
// face name, as in "Arial Bold". A negative height asks for a character height without internal
// leading, and escapement counts tenths of a degree, so 900 is a quarter turn.
HFONT MakeFont(const char* face, int16_t height, int16_t escapement = 0) {
  return CreateFont(height, 0, escapement, 0, 0, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, face);
}

// Selects a font for the life of a scope and puts the previous one back.
class Selected {
 public:
  // SelectObject returns what it displaces, and that handle is all that is needed to undo the
  // selection later.
  Selected(HDC dc, HFONT font) : dc_(dc), previous_(SelectObject(dc, font)) {}
  // DeleteObject refuses a font that a DC still holds, so tests place this object in an inner
  // block and delete the font after the block ends.
  ~Selected() { SelectObject(dc_, previous_); }
  // A copy would restore the old font a second time, possibly after another font had been
  // selected.
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Checks a DC in its default mapping against the font engine called directly. One logical unit is
// one device unit here, so every number must match without conversion.
TEST(TextMetrics, ArialAtTenPointsIsTheEnginesFont) {
  Canvas canvas(40, 40);
  HFONT arial = MakeFont("Arial", -13);
  {
    Selected selected(canvas.dc(), arial);
    // The same request is realised at 96 dpi both ways. Ten points at 96 dpi is 10 * 96 / 72 =
    // 13.3, hence the height of -13.
    const font::RealizedFont* engine = font::RealizeFont(MakeLogFont("Arial", -13), 96, 96);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
    // Compares the whole structure byte for byte, so a field that GetTextMetrics failed to fill in
    // would show up as well.
    EXPECT_EQ(std::memcmp(&tm, &engine->metrics, sizeof tm), 0);
    int16_t widths[256];
    ASSERT_TRUE(GetCharWidth(canvas.dc(), 0, 255, widths));
    for (int code = 0; code < 256; ++code) ASSERT_EQ(widths[code], engine->widths[code]) << code;
    font::TextExtent extent = font::MeasureText(*engine, "Hello, world", 12);
    // The result packs two numbers into one DWORD, the width in the low word and the height in the
    // high word.
    DWORD got = GetTextExtent(canvas.dc(), "Hello, world", 12);
    EXPECT_EQ(LOWORD(got), extent.cx);
    EXPECT_EQ(HIWORD(got), extent.cy);
    char face[LF_FACESIZE];
    // The returned length is that of "Arial" without its terminator.
    EXPECT_EQ(GetTextFace(canvas.dc(), sizeof face, face), 5);
    EXPECT_STREQ(face, "Arial");
  }
  EXPECT_TRUE(DeleteObject(arial));
}

// Each font is requested with weight and italic at zero, so the values read back show what the
// face name alone selected. The lower-case "system" also checks that names match regardless of
// case.
TEST(TextMetrics, FaceNamesGiveTrueTypeBitWeightAndItalic) {
  struct Case {
    const char* face;
    bool trueType;
    int16_t weight;
    BYTE italic;
  };
  // The system font of Windows 3.1 is a bold raster face.
  const Case cases[] = {{"Arial", true, 400, 0},       {"Arial Bold", true, 700, 0}, {"Arial Italic", true, 400, 1},
                        {"Times New Roman", true, 400, 0}, {"system", false, 700, 0}, {"Fixedsys", false, 400, 0}};
  Canvas canvas(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    HFONT font = MakeFont(c.face, -13);
    {
      Selected selected(canvas.dc(), font);
      TEXTMETRIC tm{};
      ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
      EXPECT_EQ((tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0, c.trueType);
      // Unary plus turns the field into a plain int value, so the macro does not bind a reference
      // to the structure member, and a BYTE prints as a number on failure.
      EXPECT_EQ(+tm.tmWeight, c.weight);
      EXPECT_EQ(+tm.tmItalic, c.italic);
    }
    DeleteObject(font);
  }
}

TEST(TextMetrics, AFreshDcHasTheSystemFont) {
  Canvas canvas(10, 10);
  HFONT arial = MakeFont("Arial", -13);
  // The first selection returns whatever the new DC held, which is how the default font is
  // identified without measuring anything.
  EXPECT_EQ(SelectObject(canvas.dc(), arial), GetStockObject(SYSTEM_FONT));
  // Selecting the stock font again hands back arial and frees it from the DC, so the deletion at
  // the end can succeed.
  EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT)), arial);
  char face[LF_FACESIZE];
  GetTextFace(canvas.dc(), sizeof face, face);
  EXPECT_STREQ(face, "System");
  DeleteObject(arial);
}

TEST(FontObjects, GetObjectGivesTheLogFontAndSelectedFontsStay) {
  HFONT font = CreateFont(-20, 7, 900, 900, 700, 1, 1, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY,
                          VARIABLE_PITCH | FF_SWISS, "A face name much longer than thirty-one bytes");
  ASSERT_NE(font, 0);
  LOGFONT lf{};
  // GetObject reports the number of bytes it copied, which must be the full LOGFONT.
  EXPECT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int16_t>(sizeof lf));
  EXPECT_EQ(+lf.lfHeight, -20);
  EXPECT_EQ(+lf.lfWidth, 7);
  EXPECT_EQ(+lf.lfEscapement, 900);
  EXPECT_EQ(+lf.lfWeight, 700);
  EXPECT_EQ(+lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
  // The face field holds 32 bytes including the terminator, so the long name is cut to its first
  // 31 characters.
  EXPECT_EQ(std::string(lf.lfFaceName), "A face name much longer than th");
  Canvas canvas(10, 10);
  HGDIOBJ previous = SelectObject(canvas.dc(), font);
  EXPECT_FALSE(DeleteObject(font));  // still selected
  SelectObject(canvas.dc(), previous);
  EXPECT_TRUE(DeleteObject(font));
  // Stock objects belong to the system, so deleting one must fail, and the loop below can still
  // read this one.
  EXPECT_FALSE(DeleteObject(GetStockObject(ANSI_VAR_FONT)));
  for (int16_t stock : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                        SYSTEM_FIXED_FONT}) {
    SCOPED_TRACE(stock);
    EXPECT_EQ(GetObject(GetStockObject(stock), sizeof lf, &lf), static_cast<int16_t>(sizeof lf));
  }
}

TEST(FontObjects, SaveDcAndRestoreDcKeepTheFont) {
  Canvas canvas(10, 10);
  HFONT plain = MakeFont("Arial", -13), bold = MakeFont("Arial Bold", -13);
  HGDIOBJ previous = SelectObject(canvas.dc(), plain);
  // The saved level remembers plain as the selected font, so the later restore must both bring it
  // back and let go of bold.
  int16_t level = SaveDC(canvas.dc());
  SelectObject(canvas.dc(), bold);
  TEXTMETRIC tm{};
  GetTextMetrics(canvas.dc(), &tm);
  EXPECT_EQ(+tm.tmWeight, 700);
  EXPECT_TRUE(RestoreDC(canvas.dc(), level));
  GetTextMetrics(canvas.dc(), &tm);
  EXPECT_EQ(+tm.tmWeight, 400);
  EXPECT_TRUE(DeleteObject(bold));  // no longer selected anywhere
  SelectObject(canvas.dc(), previous);
  EXPECT_TRUE(DeleteObject(plain));
}

TEST(FontObjects, CountsReturnToZero) {
  // Taken before the canvas exists and compared after it is gone, so the test looks for a
  // difference and does not depend on the count starting at zero.
  LiveCounts before = GetLiveCounts();
  {
    Canvas canvas(60, 30);
    for (const char* face : {"Arial", "Arial Bold", "System", "No Such Face"}) {
      for (int16_t escapement : {0, 900}) {
        HFONT font = MakeFont(face, -13, escapement);
        HGDIOBJ previous = SelectObject(canvas.dc(), font);
        int16_t widths[256];
        // Measuring and drawing make the DC realise the font, so whatever is created on that path
        // is covered by the count too. The results themselves do not matter here.
        GetCharWidth(canvas.dc(), 0, 255, widths);
        TextOut(canvas.dc(), 5, 25, "12", 2);
        SelectObject(canvas.dc(), previous);
        EXPECT_TRUE(DeleteObject(font));
      }
    }
  }
  EXPECT_EQ(GetLiveCounts(), before) << DescribeLiveCounts(GetLiveCounts());
}

TEST(TextMetrics, BadArgumentsMeasureNothing) {
  Canvas canvas(10, 10);
  int16_t widths[4];
  // The first code lies after the last, so the range is empty and must be rejected.
  EXPECT_FALSE(GetCharWidth(canvas.dc(), 10, 9, widths));
  // Code 256 is past the last one-byte character. The range would also need seven entries while
  // the buffer has four, so the refusal has to come before any write.
  EXPECT_FALSE(GetCharWidth(canvas.dc(), 250, 256, widths));
  EXPECT_FALSE(GetCharWidth(canvas.dc(), 0, 3, nullptr));
  EXPECT_FALSE(GetTextMetrics(canvas.dc(), nullptr));
  EXPECT_EQ(GetTextExtent(canvas.dc(), nullptr, 3), 0u);
  // A negative count must give zero rather than be taken as a large unsigned length.
  EXPECT_EQ(GetTextExtent(canvas.dc(), "abc", -1), 0u);
  EXPECT_EQ(GetTextExtent(0, "abc", 3), 0u);
  EXPECT_EQ(CreateFontIndirect(nullptr), 0);
}

// The 720-per-25-mm mapping a metafile is measured in, on the screen.
void SetMetafileMeasuring(HDC dc) {
  // The extents can be changed freely only in this mode, or set in the isotropic one, so the mode
  // has to come first.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 720, 720);
  // The viewport extent is the number of pixels in 25 mm. A screen 800 pixels and 200 mm wide
  // would give 800 * 25 / 200 = 100, so 720 logical units would cover 100 pixels.
  SetViewportExt(dc, static_cast<int16_t>(GetDeviceCaps(dc, HORZRES) * 25 / GetDeviceCaps(dc, HORZSIZE)),
                 static_cast<int16_t>(GetDeviceCaps(dc, VERTRES) * 25 / GetDeviceCaps(dc, VERTSIZE)));
}

// Multiplies by num / den and rounds to the nearest integer, halves upward: Round(13, 1, 2) is (26
// + 2) / 4 = 7. Division truncates toward zero, so this holds for non-negative products and a
// positive den; callers pass magnitudes and add any sign afterwards.
int32_t Round(int32_t v, int32_t num, int32_t den) { return (v * num * 2 + den) / (den * 2); }

TEST(TextMetrics, AnisotropicMeasuresInLogicalUnits) {
  HDC screen = GetDC(0);
  // The mapping is changed on a screen DC, so its state is saved first and put back before the DC
  // is released.
  int16_t level = SaveDC(screen);
  SetMetafileMeasuring(screen);
  DWORD viewport = GetViewportExt(screen);
  int32_t vx = LOWORD(viewport), vy = HIWORD(viewport);
  // 10 points at 720 units per inch.
  HFONT arial = MakeFont("Arial", -100);
  HGDIOBJ previous = SelectObject(screen, arial);
  // The expected font is the logical height of 100 carried over to device units and rounded. With
  // a vertical extent of 100, Round(100, 100, 720) gives 14, so the engine would be asked for -14.
  const font::RealizedFont* device =
      font::RealizeFont(MakeLogFont("Arial", static_cast<int16_t>(-Round(100, vy, 720))), 96, 96);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(screen, &tm));
  // Metrics go the other way, from the realised device font back to logical units, with the
  // vertical ratio for heights and the horizontal one for widths.
  EXPECT_EQ(+tm.tmHeight, Round(device->metrics.tmHeight, 720, vy));
  EXPECT_EQ(+tm.tmAscent, Round(device->metrics.tmAscent, 720, vy));
  EXPECT_EQ(+tm.tmAveCharWidth, Round(device->metrics.tmAveCharWidth, 720, vx));
  EXPECT_EQ((tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0, true);
  int16_t widths[256];
  ASSERT_TRUE(GetCharWidth(screen, 0, 255, widths));
  for (int code = 32; code < 256; ++code) {
    SCOPED_TRACE(code);
    // With a horizontal extent of 100, a device width of 7 becomes Round(7, 720, 100) = 50, and
    // going back gives Round(50, 100, 720) = 7. The trip loses nothing as long as logical units
    // are finer than pixels.
    ASSERT_EQ(widths[code], Round(device->widths[code], 720, vx));
    // Back on the device the logical width is the device width again.
    ASSERT_EQ(Round(widths[code], vx, 720), device->widths[code]);
  }
  DWORD extent = GetTextExtent(screen, "1,234.56", 8);
  // The string is measured on the device and converted once. Adding up logical widths that were
  // rounded one by one could give a different total.
  EXPECT_EQ(LOWORD(extent), Round(font::MeasureText(*device, "1,234.56", 8).cx, 720, vx));
  EXPECT_EQ(HIWORD(extent), tm.tmHeight);
  SelectObject(screen, previous);
  DeleteObject(arial);
  RestoreDC(screen, level);
  ReleaseDC(0, screen);
}

TEST(TextMetrics, ScaledMappingsScaleTheRequestAndTheAnswer) {
  struct Case {
    const char* name;
    int16_t windowX, windowY, viewportX, viewportY;
    int16_t deviceHeight;  // the height the engine is asked for, for a logical -13
  };
  // A logical 13 becomes 13 * 2 = 26 for "double" and 13 / 2 = 6.5, rounded to 7, for "half". A
  // flipped axis does not change the size, and "wide" keeps 13 because the vertical ratio decides
  // the height requested.
  const Case cases[] = {{"double", 1, 1, 2, 2, -26}, {"half", 2, 2, 1, 1, -7}, {"flipped y", 1, -1, 1, 1, -13},
                        {"wide", 1, 1, 3, 1, -13}};
  Canvas canvas(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExt(canvas.dc(), c.windowX, c.windowY);
    SetViewportExt(canvas.dc(), c.viewportX, c.viewportY);
    HFONT font = MakeFont("Arial", -13);
    HGDIOBJ previous = SelectObject(canvas.dc(), font);
    const font::RealizedFont* device = font::RealizeFont(MakeLogFont("Arial", c.deviceHeight), 96, 96);
    int16_t widths[256];
    ASSERT_TRUE(GetCharWidth(canvas.dc(), 0, 255, widths));
    // The signs of the extents give direction, not size, and Round needs non-negative values.
    int32_t sx = std::abs(c.windowX), dx = std::abs(c.viewportX);
    // In the "wide" case the glyphs are not stretched on the device; their widths are divided by 3
    // to give logical units, so a device width of 11 reads as 4.
    EXPECT_EQ(widths['M'], Round(device->widths['M'], sx, dx));
    TEXTMETRIC tm{};
    GetTextMetrics(canvas.dc(), &tm);
    EXPECT_EQ(+tm.tmHeight, Round(device->metrics.tmHeight, std::abs(c.windowY), std::abs(c.viewportY)));
    SelectObject(canvas.dc(), previous);
    DeleteObject(font);
  }
}

// The DC keeps the font it realised for the font in its slot: a change of mapping, or a new
// font under a deleted one's handle, realises again.
TEST(TextMetrics, TheDcFollowsItsSlotAndItsMapping) {
  Canvas canvas(10, 10);
  HDC dc = canvas.dc();
  // Asks the DC again on every call, so each check sees the font as realised for the state at that
  // moment.
  auto height = [&] {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    return +tm.tmHeight;
  };
  HFONT small = MakeFont("Arial", -13);
  HGDIOBJ stock = SelectObject(dc, small);
  const int16_t smallHeight = font::RealizeFont(MakeLogFont("Arial", -13), 96, 96)->metrics.tmHeight;
  const int16_t doubleHeight = font::RealizeFont(MakeLogFont("Arial", -26), 96, 96)->metrics.tmHeight;
  EXPECT_EQ(height(), smallHeight);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 1, 1);
  SetViewportExt(dc, 2, 2);
  int16_t widths[256];
  // This is the first query after the mapping change, so GetCharWidth itself has to notice the
  // change instead of relying on an earlier GetTextMetrics. A range of one code fills just
  // widths[0].
  GetCharWidth(dc, 'M', 'M', widths);
  EXPECT_EQ(widths[0], Round(font::RealizeFont(MakeLogFont("Arial", -26), 96, 96)->widths['M'], 1, 2));
  EXPECT_EQ(height(), Round(doubleHeight, 1, 2));
  SetMapMode(dc, MM_TEXT);
  EXPECT_EQ(height(), smallHeight);

  // Nothing is measured while the stock font is selected, so the last font measured on this DC is
  // still the one the deleted handle named.
  SelectObject(dc, stock);
  DeleteObject(small);
  HFONT large = 0;
  // Creates and deletes fonts until the freed handle value is handed out again. Win16 handles have
  // 16 bits, so 70000 tries exceed the number of distinct values. The matching font is kept
  // because the loop ends before deleting it.
  for (int i = 0; i < 70000 && large != small; ++i) {
    if (large) DeleteObject(large);
    large = MakeFont("Arial", -40);
  }
  ASSERT_EQ(large, small) << "the handle came round again";
  SelectObject(dc, large);
  EXPECT_EQ(height(), font::RealizeFont(MakeLogFont("Arial", -40), 96, 96)->metrics.tmHeight);
  // The same font on a DC of another resolution is realised for that resolution: the default
  // height is 12 points there.
  HFONT twelve = MakeFont("Arial", 0);
  SelectObject(dc, twelve);
  EXPECT_EQ(height(), font::RealizeFont(MakeLogFont("Arial", 0), 96, 96)->metrics.tmHeight);
  HDC printer = CreateDC("PSCRIPT", "Printer", "unused.png", nullptr);
  ASSERT_NE(printer, 0);
  int16_t dpiX = GetDeviceCaps(printer, LOGPIXELSX), dpiY = GetDeviceCaps(printer, LOGPIXELSY);
  // If both devices had the same resolution, the comparison below could not tell a font realised
  // for the printer from one realised for the canvas.
  ASSERT_NE(dpiY, 96);
  HGDIOBJ printerFont = SelectObject(printer, twelve);
  TEXTMETRIC onPrinter{};
  GetTextMetrics(printer, &onPrinter);
  EXPECT_EQ(+onPrinter.tmHeight, font::RealizeFont(MakeLogFont("Arial", 0), dpiX, dpiY)->metrics.tmHeight);
  // Measured again after the printer has used the same handle, to show that the second realisation
  // did not replace the first.
  EXPECT_EQ(height(), font::RealizeFont(MakeLogFont("Arial", 0), 96, 96)->metrics.tmHeight) << "the first DC keeps its own";
  SelectObject(printer, printerFont);
  DeleteDC(printer);
  // The font was selected into two DCs and must be out of both before it can be deleted; large
  // follows the same rule two lines further on.
  SelectObject(dc, large);
  DeleteObject(twelve);
  SelectObject(dc, stock);
  DeleteObject(large);
}

// What the enumeration callback saw, read back through the far pointers it was given.
struct Seen {
  std::string face;
  int16_t lfWeight;
  int16_t tmWeight;
  int16_t fontType;
  LPARAM data;
  // Stays empty unless RecordFamily fills it in after RecordFont has added the entry.
  std::string fullName;
};
// The callbacks are plain functions and keep their results here, so each test clears the list
// before it enumerates.
std::vector<Seen> seen;
int stopAfter = 0;

// Copies what it needs out of the far records during the call. It returns 1 while fewer than
// stopAfter entries exist and 0 after that: with stopAfter at 2, the first call returns 1 and the
// second returns 0.
int16_t RecordFont(FARPTR logFont, FARPTR textMetric, int16_t fontType, LPARAM data) {
  const auto* lf = ResolveFar<LOGFONT>(logFont);
  const auto* tm = ResolveFar<TEXTMETRIC>(textMetric);
  seen.push_back({lf->lfFaceName, lf->lfWeight, tm->tmWeight, fontType, data, ""});
  return static_cast<int16_t>(static_cast<int>(seen.size()) < stopAfter);
}

int16_t RecordFamily(FARPTR logFont, FARPTR textMetric, int16_t fontType, LPARAM data) {
  // The return value is dropped on purpose, since this callback goes on to the end whatever
  // stopAfter was left at.
  RecordFont(logFont, textMetric, fontType, data);
  // ENUMLOGFONT begins with a LOGFONT, so the pointer that RecordFont read can also be read as the
  // longer record.
  seen.back().fullName = ResolveFar<ENUMLOGFONT>(logFont)->elfFullName;
  return 1;
}

TEST(EnumFonts, CallsBackWithReadableRecordsAndStopsOnZero) {
  FaultTrap trap;
  Canvas canvas(10, 10);
  FARPROC proc = FarProcOf(RecordFont);
  struct Case {
    const char* face;
    int stopAfter;
    size_t calls;
    int16_t result;
  };
  // Without a stop, Arial gives four calls, one for each style, and the callback's last value, 1,
  // is the result. Stopping gives 0, and an unknown face makes no calls and yields 1.
  const Case cases[] = {{"Arial", 100, 4, 1}, {"Arial", 1, 1, 0}, {"Arial", 2, 2, 0}, {"No Such Face", 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " stopping after " + std::to_string(c.stopAfter));
    seen.clear();
    stopAfter = c.stopAfter;
    // Both halves of the data value are non-zero, so losing either 16-bit word on the way to the
    // callback would show.
    EXPECT_EQ(EnumFonts(canvas.dc(), c.face, proc, 0x12345678), c.result);
    ASSERT_EQ(seen.size(), c.calls);
    for (const Seen& s : seen) {
      EXPECT_EQ(s.face, "Arial");
      EXPECT_EQ(s.lfWeight, s.tmWeight);
      EXPECT_EQ(s.fontType, TRUETYPE_FONTTYPE);
      EXPECT_EQ(s.data, 0x12345678);
    }
  }
  seen.clear();
  stopAfter = 1;
  EnumFonts(canvas.dc(), "System", proc, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].fontType, RASTER_FONTTYPE);
}

TEST(EnumFonts, FamiliesNameEachStyle) {
  FaultTrap trap;
  Canvas canvas(10, 10);
  seen.clear();
  EnumFontFamilies(canvas.dc(), "Arial", FarProcOf(RecordFamily), 0);
  std::vector<std::string> names;
  for (const Seen& s : seen) names.push_back(s.fullName);
  // Sorting keeps the test independent of the order in which the styles are enumerated.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Arial", "Arial Bold", "Arial Bold Italic", "Arial Italic"}));
}

// A recording DC, as a metafile DC is: text is handed over, nothing is measured or drawn.
class TextRecorder : public gdi::DcRecorder {
 public:
  void Record(WORD, std::initializer_list<int16_t>) override {}
  void RecordPoints(WORD, const POINT*, const int16_t*, int16_t) override {}
  HGDIOBJ RecordSelect(HGDIOBJ) override { return 1; }
  void RecordTextOut(int16_t x, int16_t y, const char* text, int16_t count) override {
    // Takes exactly count characters, since the text may continue beyond them.
    calls.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + std::string(text, count));
  }
  void RecordExtTextOut(int16_t x, int16_t y, UINT, const RECT*, const char* text, int16_t count,
                        const int16_t*) override {
    calls.push_back("ext " + std::to_string(x) + "," + std::to_string(y) + ":" + std::string(text, count));
  }
  std::vector<std::string> calls;
};

TEST(TextOnRecorder, TextIsRecordedAndNotMeasured) {
  Canvas canvas(30, 30);
  // The DC takes ownership below, and the raw pointer is kept to read the calls. It stays valid
  // until the recorder is reset.
  auto owned = std::make_unique<TextRecorder>();
  TextRecorder* recorder = owned.get();
  gdi::FindDc(canvas.dc())->recorder = std::move(owned);
  // The count of 2 is shorter than the string, so the record must hold "Hi" alone.
  EXPECT_TRUE(TextOut(canvas.dc(), 3, 4, "Hi there", 2));
  RECT box{0, 0, 10, 10};
  EXPECT_TRUE(ExtTextOut(canvas.dc(), 5, 6, ETO_OPAQUE, &box, "Yo", 2, nullptr));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"3,4:Hi", "ext 5,6:Yo"}));
  TEXTMETRIC tm{};
  int16_t widths[256];
  EXPECT_FALSE(GetTextMetrics(canvas.dc(), &tm));
  EXPECT_FALSE(GetCharWidth(canvas.dc(), 0, 255, widths));
  EXPECT_EQ(GetTextExtent(canvas.dc(), "Hi", 2), 0u);
  // Destroys the recorder, so its calls had to be checked before this line.
  gdi::FindDc(canvas.dc())->recorder.reset();
  // The text colour was left at its default, black, so any black pixel would mean that text had
  // reached the bitmap as well.
  EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 0);
}

}  // namespace
}  // namespace win16::test
