// The font engine of the GDI: realises Windows 3.1 logical fonts on real font files (fontconfig
// finds them, FreeType renders them), with their Windows 3.1 metrics and per-glyph caches.
// DC calls reach fonts only through this header; it knows nothing of DCs or mapping modes:
// sizes are device pixels at the device's resolution. Its caches are the layer's font cache, as
// GDI keeps one; like the rest of the layer they serve one task at a time and are never emptied.
#pragma once

#include "win16_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win16::font {

// tmPitchAndFamily bits; "fixed pitch" is set for VARIABLE pitch, as Windows documents.
constexpr BYTE kTmpfFixedPitch = 0x01;
constexpr BYTE kTmpfVector = 0x02;
constexpr BYTE kTmpfTrueType = 0x04;
constexpr BYTE kTmpfDevice = 0x08;
// Families, the high nibble of lfPitchAndFamily and tmPitchAndFamily.
constexpr BYTE kFamilyDontCare = 0x00;
constexpr BYTE kFamilyRoman = 0x10;
constexpr BYTE kFamilySwiss = 0x20;
constexpr BYTE kFamilyModern = 0x30;
constexpr BYTE kFamilyScript = 0x40;
constexpr BYTE kFamilyDecorative = 0x50;
// The pitch, the low two bits of lfPitchAndFamily.
constexpr BYTE kPitchDefault = 0;
constexpr BYTE kPitchFixed = 1;
constexpr BYTE kPitchVariable = 2;
// EnumFonts font types.
constexpr int16_t kRasterFontType = 0x0001;
constexpr int16_t kDeviceFontType = 0x0002;
constexpr int16_t kTrueTypeFontType = 0x0004;

constexpr int16_t kWeightNormal = 400;
constexpr int16_t kWeightBold = 700;
constexpr BYTE kAnsiCharSet = 0;

// A run of inked pixels on one row of a glyph's bitmap, [left, right).
struct InkSpan {
  int16_t row = 0;
  int16_t left = 0;
  int16_t right = 0;
};
// One glyph as drawn, in device pixels, y growing downward. The bitmap's top-left pixel lies at
// (penX + left, penY - top) for a pen on the baseline; coverage is 0 or 255 (Windows 3.1 draws
// glyphs bilevel) so a caller may blend it or treat it as a mask.
struct Glyph {
  int16_t left = 0;
  int16_t top = 0;
  int16_t width = 0;
  int16_t height = 0;
  int32_t advanceX = 0;  // 1/64 pixel along the device x axis
  int32_t advanceY = 0;  // 1/64 pixel along the device y axis (negative: upward)
  std::vector<uint8_t> coverage;  // width * height bytes, rows top to bottom
  std::vector<InkSpan> ink;       // the same pixels as runs, row by row, for painting a run at once
};

class FontSource;  // the FreeType face behind a realised font

// A realised font. Its address stays valid for the life of the process, so a DC may keep it
// for as long as its logical font is selected.
struct RealizedFont {
  LOGFONT request{};      // the logical font as cached (face name bytes past its end zeroed)
  int16_t dpiX = 96;      // device resolution it was realised for
  int16_t dpiY = 96;
  TEXTMETRIC metrics{};   // Windows 3.1 metrics, device pixels
  std::array<int16_t, 256> widths{};  // GetCharWidth of each code, including tmOverhang
  char faceName[LF_FACESIZE] = {};    // the Windows face realised, for GetTextFace
  bool trueType = false;  // an outline face (TrueType or OpenType); false for bitmap faces
  // Escapement (tenths of a degree, counter-clockwise) the glyphs are drawn at. Bitmap faces
  // cannot rotate: like Windows they draw unrotated, so this is 0 for them whatever was asked.
  int16_t escapement = 0;
  bool rotationRefused = false;  // an escapement was asked and the face drew it unrotated
  int16_t underlineTop = 0;      // pixels below the baseline to the underline's top row
  int16_t underlineThickness = 1;
  int16_t strikeOutTop = 0;      // pixels above the baseline to the strike-out's top row
  int16_t strikeOutThickness = 1;
  std::string filePath;          // the font file fontconfig found, for diagnostics
  std::string fileFamily;        // its family as the file names it

  RealizedFont();
  ~RealizedFont();
  RealizedFont(const RealizedFont&) = delete;
  RealizedFont& operator=(const RealizedFont&) = delete;

  // The engine's own; callers reach glyphs through GetGlyph and the face through SourceOf. A
  // font recalled from an earlier run opens its face only when something needs the face.
  mutable std::unique_ptr<FontSource> source;
  mutable bool sourcePending = false;
  std::string keptKey;  // what names it among the fonts kept between runs; empty when not kept
  mutable std::array<std::unique_ptr<Glyph>, 256> glyphs;  // rendered on first use
};

// Realises a logical font for a device of dpiX x dpiY pixels per inch. Windows 3.1 semantics:
// lfHeight < 0 is the character (em) height, > 0 the cell height, 0 a 12-point default;
// lfWidth 0 is the natural width, else the average character width; lfWeight 0 is normal
// unless the face name carries "Bold". Never fails: an unknown face is substituted from
// lfPitchAndFamily. Cached by the LOGFONT bytes and the resolution: a hit touches neither
// fontconfig nor a file and returns the same pointer, until the cache is emptied for its budget.
const RealizedFont* RealizeFont(const LOGFONT& lf, int16_t dpiX, int16_t dpiY);

// The face behind a realised font, opened now if the font was recalled without it; null for a
// font without any file.
const FontSource* SourceOf(const RealizedFont& font);

// The glyph of a Windows-1252 code, rendered at the font's escapement on first use.
const Glyph& RenderGlyphOnce(const RealizedFont& font, BYTE code);
inline const Glyph& GetGlyph(const RealizedFont& font, BYTE code) {
  const std::unique_ptr<Glyph>& glyph = font.glyphs[code];
  return glyph ? *glyph : RenderGlyphOnce(font, code);
}

struct TextExtent {
  int32_t cx = 0;  // along the writing direction
  int32_t cy = 0;  // tmHeight
};
// GetTextExtent: the sum of the advances plus tmOverhang once, in pixels along the run.
TextExtent MeasureText(const RealizedFont& font, const char* text, size_t length);

struct DevicePoint {
  int32_t x = 0;
  int32_t y = 0;
};
struct DeviceRect {  // right and bottom exclusive
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
// A quadrilateral: corners in the order top-left, top-right, bottom-right, bottom-left of the
// unrotated run (so for escapement 900 the first corner is the lower-left one on the page).
struct DeviceQuad {
  DevicePoint corner[4];
  DeviceRect bounds;
};
// The quad with its bounds taken from its corners.
DeviceQuad QuadFromCorners(DevicePoint c0, DevicePoint c1, DevicePoint c2, DevicePoint c3);
struct PlacedGlyph {
  const Glyph* glyph = nullptr;
  int32_t x = 0;  // device position of the bitmap's top-left pixel
  int32_t y = 0;
};
// A run of text laid out in device space at a reference point that is the top-left corner of
// the first character cell (TA_TOP | TA_LEFT), rotated with the font's escapement.
struct TextRun {
  std::vector<PlacedGlyph> glyphs;
  DeviceQuad cell;                       // what OPAQUE mode paints
  std::vector<DeviceQuad> decorations;   // underline and strike-out bars
  DevicePoint end;                       // the reference point for text that follows
};
void LayoutText(const RealizedFont& font, const char* text, size_t length, int32_t x, int32_t y,
                TextRun& run);

// A plain 24-bit RGB target (bytes R, G, B), for tests, tools and as the rasteriser's reference.
struct RgbImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3
};
void FillQuad(RgbImage& image, const DeviceQuad& quad, COLORREF color);
void DrawTextRun(RgbImage& image, const TextRun& run, COLORREF color);

// The lengths of text metrics, heights through `y` and widths through `x`: how a font's metrics
// in device pixels become those of a DC's mapping.
template <class X, class Y>
void MapMetricLengths(TEXTMETRIC& tm, X x, Y y) {
  tm.tmHeight = y(tm.tmHeight);
  tm.tmAscent = y(tm.tmAscent);
  tm.tmDescent = y(tm.tmDescent);
  tm.tmInternalLeading = y(tm.tmInternalLeading);
  tm.tmExternalLeading = y(tm.tmExternalLeading);
  tm.tmAveCharWidth = x(tm.tmAveCharWidth);
  tm.tmMaxCharWidth = x(tm.tmMaxCharWidth);
  tm.tmOverhang = x(tm.tmOverhang);
}

// One font for EnumFonts / EnumFontFamilies.
struct FontEnumEntry {
  LOGFONT logFont{};
  TEXTMETRIC metrics{};
  int16_t fontType = 0;
};
// The fonts of a face (its styles, and its sizes for a bitmap face), or with a null or empty
// face one entry per face. A face the system does not have yields nothing.
const std::vector<FontEnumEntry>& EnumerateFonts(const char* faceName, int16_t dpiX, int16_t dpiY);
// Entry `index` of that list, null past its end; only the entries up to it are realised.
const FontEnumEntry* EnumeratedFont(const char* faceName, int16_t dpiX, int16_t dpiY, size_t index);

// Work done behind the caches since the process started, for tests of the caches.
struct FontEngineCounts {
  uint32_t fontsRealized = 0;
  uint32_t fontconfigQueries = 0;
  uint32_t familyMatches = 0;  // matches decided among one family's fonts
  uint32_t facesOpened = 0;
  uint32_t glyphsRendered = 0;
  uint32_t cacheFlushes = 0;  // times the cache was emptied for holding more than its budget
  size_t glyphBytes = 0;      // rendered glyph pixels the cache holds now
};
FontEngineCounts GetFontEngineCounts();

// For the suite: every family of the outline fonts, also written in other case and spacing, in
// each weight and slant, matched as the mapper matches an exact family and as fontconfig matches
// over all fonts; where the two chose different files, one line each. `compared` counts the cases.
std::vector<std::string> FamilyMatchDifferences(int* compared);

// The cache holds rendered glyphs up to this many bytes, and up to this many fonts (each with
// its open face); realising a new font beyond either empties the cache first, so fonts of ever
// new faces and sizes cannot take all memory. A glyph wider or taller than kMaxGlyphSide pixels
// keeps its advance but is not drawn.
constexpr size_t kGlyphCacheBudget = size_t(64) << 20;
constexpr size_t kMaxCachedFonts = 128;
constexpr int32_t kMaxGlyphSide = 2048;
// Changes whenever the cache is emptied. A realised font of the generation before stays valid
// until the next emptying; whoever keeps one longer checks the generation.
uint32_t FontCacheGeneration();

}  // namespace win16::font
