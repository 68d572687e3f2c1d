// Realising logical fonts: the cache by LOGFONT and resolution, and the Windows 3.1 metrics.
#include "win16/gdi/font/font_internal.h"

#include FT_BDF_H
#include FT_DRIVER_H
#include FT_ADVANCES_H
#include FT_GLYPH_H  // FT_Matrix_Multiply
#include FT_MODULE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace win16::font {

namespace {

constexpr int kDefaultPointSize = 12;  // lfHeight 0
constexpr BYTE kFirstChar = 0x20;
constexpr BYTE kLastChar = 0xFF;
constexpr BYTE kOutlineDefaultChar = 0x1F;
constexpr FT_Fixed kItalicShear = 0x3333;  // 0.2 in 16.16, the slant of a made-up italic

struct FontKey {
  unsigned char bytes[sizeof(LOGFONT) + 4];
  bool operator==(const FontKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};

struct FontKeyHash {
  size_t operator()(const FontKey& k) const {
    return static_cast<size_t>(HashBytes({reinterpret_cast<const char*>(k.bytes), sizeof k.bytes}));
  }
};

// The face name compares up to its terminator: bytes after it do not make another font.
LOGFONT Normalized(const LOGFONT& lf) {
  LOGFONT n = lf;
  size_t length = strnlen(lf.lfFaceName, LF_FACESIZE);
  std::memset(n.lfFaceName + length, 0, LF_FACESIZE - length);
  return n;
}

FontKey KeyOf(const LOGFONT& normalized, int16_t dpiX, int16_t dpiY) {
  FontKey key;
  std::memcpy(key.bytes, &normalized, sizeof(LOGFONT));
  std::memcpy(key.bytes + sizeof(LOGFONT), &dpiX, 2);
  std::memcpy(key.bytes + sizeof(LOGFONT) + 2, &dpiY, 2);
  return key;
}

struct Engine {
  // Declared first, so the faces in `fonts` close before it; made on the first font with a face.
  std::optional<FreeTypeLibrary> library;
  std::unordered_map<FontKey, std::unique_ptr<RealizedFont>, FontKeyHash> fonts;
  const RealizedFont* lastFont = nullptr;  // a chart realises the same font label after label
  FontKey lastKey{};
  FontEngineCounts counts;
  uint32_t generation = 0;
  // The fonts of the generation before, freed at the next emptying: a font a call is using
  // when the cache empties stays valid until that call is long over.
  std::unordered_map<FontKey, std::unique_ptr<RealizedFont>, FontKeyHash> retired;
  KeptFaces kept;
};

// Never destroyed: freeing every font and glyph as the process ends is work nobody sees.
Engine& TheEngine() {
  static Engine& engine = *new Engine;
  return engine;
}

int32_t RoundDiv(int64_t a, int64_t b) {
  if (b == 0) return 0;
  if ((a < 0) != (b < 0)) return static_cast<int32_t>((a - b / 2) / b);
  return static_cast<int32_t>((a + b / 2) / b);
}

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Tenths of a degree, counter-clockwise, into 0..3599.
int16_t NormalizedAngle(int16_t escapement) {
  int32_t a = escapement % 3600;
  return static_cast<int16_t>(a < 0 ? a + 3600 : a);
}

// The glyph transform is the run's direction: the same exact quarter turns.
FT_Matrix RotationOf(int16_t angle) {
  Direction d = DirectionOf(angle);
  return {static_cast<FT_Fixed>(d.alongX), static_cast<FT_Fixed>(d.alongY), static_cast<FT_Fixed>(d.downX),
          static_cast<FT_Fixed>(d.downY)};
}

void MapGlyphIndices(FontSource& source, bool outline, const FontChoice& choice) {
  // The map depends on the file alone, and fonts of one file at several sizes are common.
  using Key = std::tuple<std::string, int, bool>;
  static std::map<Key, std::array<FT_UInt, 256>> maps;
  Key key{choice.file, choice.index, outline};
  auto it = maps.find(key);
  if (it == maps.end()) {
    FT_Face face = source.Face();
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    std::array<FT_UInt, 256> map{};
    for (int code = 0; code < 256; ++code) {
      uint32_t c = Cp1252ToUnicode(static_cast<BYTE>(code));
      // Below the first character Windows draws the default one, which for outlines is .notdef.
      bool drawable = c != 0 && (code >= kFirstChar || !outline);
      map[static_cast<size_t>(code)] = drawable ? FT_Get_Char_Index(face, c) : 0;
    }
    it = maps.emplace(std::move(key), map).first;
  } else {
    FT_Select_Charmap(source.Face(), FT_ENCODING_UNICODE);
  }
  std::copy(it->second.begin(), it->second.end(), source.glyphIndex);
}

// Outline widths are the design advances scaled and rounded: those are what the metric-compatible
// faces share with the faces they replace, where their hinting differs.
void MeasureOutlineWidths(RealizedFont& font, int32_t ppemY) {
  FontSource& source = *font.source;
  FT_Face face = source.Use();
  int16_t emboldening = source.emboldenOutline ? static_cast<int16_t>((ppemY + 12) / 24) : 0;
  for (int code = 0; code < 256; ++code) {
    FT_Fixed advance = 0;
    FT_Get_Advance(face, source.glyphIndex[code], FT_LOAD_NO_HINTING, &advance);
    font.widths[code] = Clamp16(static_cast<int32_t>((advance + 0x8000) >> 16) + emboldening);
  }
}

void MeasureRasterWidths(RealizedFont& font, int overhang) {
  FontSource& source = *font.source;
  FT_Face face = source.Use();
  for (int code = 0; code < 256; ++code) {
    int16_t width = 0;
    if (FT_Load_Glyph(face, source.glyphIndex[code], FT_LOAD_DEFAULT) == 0)
      width = Clamp16(static_cast<int32_t>((face->glyph->advance.x + 32) >> 6) + overhang);
    font.widths[code] = width;
  }
}

void FillCommonMetrics(RealizedFont& font, const FontChoice& choice, bool fixedPitch, bool bold, bool italic) {
  TEXTMETRIC& tm = font.metrics;
  tm.tmWeight = bold ? kWeightBold : kWeightNormal;
  tm.tmItalic = italic ? 1 : 0;
  tm.tmUnderlined = font.request.lfUnderline ? 1 : 0;
  tm.tmStruckOut = font.request.lfStrikeOut ? 1 : 0;
  tm.tmPitchAndFamily = static_cast<BYTE>(choice.family | (fixedPitch ? 0 : kTmpfFixedPitch) |
                                          (font.trueType ? kTmpfTrueType | kTmpfVector : 0));
  tm.tmCharSet = kAnsiCharSet;
  int16_t widest = 0;
  for (int code = tm.tmFirstChar; code <= tm.tmLastChar; ++code) widest = std::max(widest, font.widths[code]);
  tm.tmMaxCharWidth = widest;
  std::snprintf(font.faceName, sizeof font.faceName, "%s", choice.windowsFace.c_str());
  font.filePath = choice.file;
  font.fileFamily = choice.fileFamily;
}

// An outline face's scale: Windows measures a TrueType cell by the OS/2 table's Windows ascent
// and descent, and a negative height is the em.
struct OutlineScale {
  int32_t upem = 2048;
  int32_t cellUnits = 1;     // Windows ascent + descent, font units
  int32_t avgUnits = 1024;   // average character width, font units
  int32_t ppemX = 1;
  int32_t ppemY = 1;
  int32_t ascent = 0;        // pixels
  int32_t descent = 0;
};

OutlineScale ScaleOutline(FT_Face face, const TT_OS2* os2, const RealizedFont& font, int pixelHeight) {
  OutlineScale s;
  s.upem = face->units_per_EM ? face->units_per_EM : 2048;
  int32_t winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
  int32_t winDescent = os2 && os2->usWinAscent ? os2->usWinDescent : -face->descender;
  s.cellUnits = std::max<int32_t>(1, winAscent + winDescent);
  if (pixelHeight < 0) {
    s.ppemY = -pixelHeight;
    s.ascent = RoundDiv(int64_t{winAscent} * s.ppemY, s.upem);
    s.descent = RoundDiv(int64_t{winDescent} * s.ppemY, s.upem);
  } else {
    s.ppemY = RoundDiv(int64_t{pixelHeight} * s.upem, s.cellUnits);
    s.ascent = RoundDiv(int64_t{pixelHeight} * winAscent, s.cellUnits);
    s.descent = pixelHeight - s.ascent;
  }
  s.avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : s.upem / 2;
  int32_t width = std::abs(int32_t{font.request.lfWidth});
  // lfWidth asks for an average character width; without it the em follows the device's aspect.
  s.ppemX = width > 0 ? RoundDiv(int64_t{width} * s.upem, s.avgUnits) : RoundDiv(int64_t{s.ppemY} * font.dpiX, font.dpiY);
  s.ppemX = std::clamp(s.ppemX, 1, 4096);
  s.ppemY = std::clamp(s.ppemY, 1, 4096);
  return s;
}

void SetOutlineMetrics(RealizedFont& font, const OutlineScale& s, const TT_HoriHeader* hhea) {
  TEXTMETRIC& tm = font.metrics;
  tm.tmAscent = Clamp16(s.ascent);
  tm.tmDescent = Clamp16(s.descent);
  tm.tmHeight = Clamp16(s.ascent + s.descent);
  tm.tmInternalLeading = Clamp16(std::max(0, s.ascent + s.descent - s.ppemY));
  if (hhea) {
    // The line gap beyond what the Windows cell already holds over the typographic one.
    int32_t extraUnits = hhea->Line_Gap - (s.cellUnits - (hhea->Ascender - hhea->Descender));
    tm.tmExternalLeading = Clamp16(std::max(0, RoundDiv(int64_t{extraUnits} * s.ppemY, s.upem)));
  }
  tm.tmAveCharWidth = Clamp16(std::max(1, RoundDiv(int64_t{s.avgUnits} * s.ppemX, s.upem)));
  tm.tmFirstChar = kFirstChar;
  tm.tmLastChar = kLastChar;
  tm.tmDefaultChar = kOutlineDefaultChar;
  tm.tmBreakChar = ' ';
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = font.dpiX;
  tm.tmDigitizedAspectY = font.dpiY;
}

void SetOutlineDecorations(RealizedFont& font, FT_Face face, const TT_OS2* os2, const OutlineScale& s) {
  int32_t thickness = std::max(1, RoundDiv(int64_t{face->underline_thickness} * s.ppemY, s.upem));
  font.underlineThickness = Clamp16(thickness);
  // FreeType gives the underline's centre; the bar is drawn from its top.
  int32_t centre = RoundDiv(int64_t{-face->underline_position} * s.ppemY, s.upem);
  font.underlineTop = Clamp16(std::max(1, centre - thickness / 2));
  if (os2 && os2->yStrikeoutSize > 0) {
    font.strikeOutThickness = Clamp16(std::max(1, RoundDiv(int64_t{os2->yStrikeoutSize} * s.ppemY, s.upem)));
    font.strikeOutTop = Clamp16(RoundDiv(int64_t{os2->yStrikeoutPosition} * s.ppemY, s.upem));
  } else {
    font.strikeOutThickness = font.underlineThickness;
    font.strikeOutTop = Clamp16(s.ppemY / 3);
  }
}

// Glyphs are rendered through FreeType's transform: the escapement's rotation, after a shear
// when the file has no italic of its own.
void SetOutlineTransform(RealizedFont& font, bool slant) {
  FontSource& source = *font.source;
  font.escapement = NormalizedAngle(font.request.lfEscapement);
  FT_Matrix matrix = RotationOf(font.escapement);
  if (slant) {
    FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
    FT_Matrix_Multiply(&matrix, &shear);  // shear = rotation x shear
    matrix = shear;
  }
  source.rotation = matrix;
  source.rotated = font.escapement != 0 || slant;
}

void RealizeOutline(RealizedFont& font, const FontChoice& choice, int pixelHeight) {
  FontSource& source = *font.source;
  FT_Face face = source.Use();
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  OutlineScale scale = ScaleOutline(face, os2, font, pixelHeight);
  FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(scale.ppemX), static_cast<FT_UInt>(scale.ppemY));
  source.emboldenOutline = choice.bold && !choice.fileBold;
  bool slant = choice.italic && !choice.fileItalic;
  MapGlyphIndices(source, true, choice);
  MeasureOutlineWidths(font, scale.ppemY);
  SetOutlineMetrics(font, scale, hhea);
  font.trueType = FT_IS_SFNT(face) != 0;
  FillCommonMetrics(font, choice, FT_IS_FIXED_WIDTH(face) != 0, choice.fileBold || source.emboldenOutline,
                    choice.fileItalic || slant);
  // Windows takes a TrueType face's widest character from the font's bounding box, not its advances.
  int64_t boxUnits = int64_t{face->bbox.xMax} - face->bbox.xMin;
  if (boxUnits > 0) font.metrics.tmMaxCharWidth = Clamp16(RoundDiv(boxUnits * scale.ppemX, scale.upem));
  SetOutlineDecorations(font, face, os2, scale);
  SetOutlineTransform(font, slant);
}

int16_t BdfInteger(FT_Face face, const char* name, int16_t fallback) {
  BDF_PropertyRec property;
  if (FT_Get_BDF_Property(face, name, &property) != 0) return fallback;
  if (property.type == BDF_PROPERTY_TYPE_INTEGER) return Clamp16(property.u.integer);
  if (property.type == BDF_PROPERTY_TYPE_CARDINAL) return Clamp16(static_cast<int32_t>(property.u.cardinal));
  return fallback;
}

void RealizeRaster(RealizedFont& font, const FontChoice& choice) {
  FontSource& source = *font.source;
  FT_Face face = source.Use();
  if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
  int32_t ascent = static_cast<int32_t>(face->size->metrics.ascender >> 6);
  int32_t descent = static_cast<int32_t>(-face->size->metrics.descender >> 6);
  int32_t pixelSize = choice.pixelSize > 0 ? choice.pixelSize : ascent + descent;
  // Windows makes a bold raster font by drawing each glyph twice, one pixel apart.
  source.emboldenBitmap = choice.bold && !choice.fileBold;
  int overhang = source.emboldenBitmap ? 1 : 0;
  MapGlyphIndices(source, false, choice);
  MeasureRasterWidths(font, overhang);

  TEXTMETRIC& tm = font.metrics;
  tm.tmAscent = Clamp16(ascent);
  tm.tmDescent = Clamp16(descent);
  tm.tmHeight = Clamp16(ascent + descent);
  tm.tmInternalLeading = Clamp16(std::max(0, ascent + descent - pixelSize));
  tm.tmExternalLeading = 0;
  int first = 0, last = 255;
  while (first < 255 && source.glyphIndex[first] == 0) ++first;
  while (last > first && source.glyphIndex[last] == 0) --last;
  first = std::min(first, int{kFirstChar});
  tm.tmFirstChar = static_cast<BYTE>(first);
  tm.tmLastChar = static_cast<BYTE>(last);
  tm.tmDefaultChar = static_cast<BYTE>(first > 0 ? first - 1 : 0x7F);
  tm.tmBreakChar = ' ';
  tm.tmOverhang = static_cast<int16_t>(overhang);
  tm.tmAveCharWidth = Clamp16(font.widths['x'] - overhang);  // a raster font's "average" is its x
  tm.tmDigitizedAspectX = BdfInteger(face, "RESOLUTION_X", font.dpiX);
  tm.tmDigitizedAspectY = BdfInteger(face, "RESOLUTION_Y", font.dpiY);
  font.trueType = false;
  FillCommonMetrics(font, choice, FT_IS_FIXED_WIDTH(face) != 0, choice.fileBold || source.emboldenBitmap,
                    choice.fileItalic);

  font.underlineTop = Clamp16(std::max<int16_t>(1, BdfInteger(face, "UNDERLINE_POSITION", 1)));
  font.underlineThickness = Clamp16(std::max<int16_t>(1, BdfInteger(face, "UNDERLINE_THICKNESS", 1)));
  font.strikeOutThickness = font.underlineThickness;
  font.strikeOutTop = Clamp16((pixelSize + 1) / 3);
  // Raster faces cannot rotate; Windows draws them unrotated and so do we.
  font.escapement = 0;
  font.rotationRefused = NormalizedAngle(font.request.lfEscapement) != 0;
}

// Without any font file the font still exists, so measuring and drawing stay defined.
void RealizeEmpty(RealizedFont& font, int pixelHeight) {
  int16_t height = Clamp16(std::max(1, pixelHeight < 0 ? -pixelHeight : pixelHeight));
  TEXTMETRIC& tm = font.metrics;
  tm.tmHeight = height;
  tm.tmAscent = Clamp16(height * 4 / 5);
  tm.tmDescent = Clamp16(height - tm.tmAscent);
  tm.tmAveCharWidth = Clamp16(std::max(1, height / 2));
  tm.tmMaxCharWidth = tm.tmAveCharWidth;
  tm.tmWeight = kWeightNormal;
  tm.tmFirstChar = kFirstChar;
  tm.tmLastChar = kLastChar;
  tm.tmDefaultChar = kOutlineDefaultChar;
  tm.tmBreakChar = ' ';
  tm.tmPitchAndFamily = kFamilySwiss;
  tm.tmDigitizedAspectX = font.dpiX;
  tm.tmDigitizedAspectY = font.dpiY;
  font.widths.fill(tm.tmAveCharWidth);
  std::snprintf(font.faceName, sizeof font.faceName, "%s", "System");
}

// The face of the chosen file, opened once while any font of that file lives; null when FreeType
// cannot open it.
std::shared_ptr<FreeTypeFace> SharedFace(const FontChoice& choice) {
  static std::map<std::pair<std::string, int>, std::weak_ptr<FreeTypeFace>> faces;
  std::weak_ptr<FreeTypeFace>& entry = faces[{choice.file, choice.index}];
  if (std::shared_ptr<FreeTypeFace> open = entry.lock()) return open;
  ++Counts().facesOpened;
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), choice.file.c_str(), choice.index, &face) != 0) return nullptr;
  auto open = std::make_shared<FreeTypeFace>(face);
  entry = open;
  return open;
}

// Realises from the font files; with `recall`, takes the font an earlier run kept if one holds.
std::unique_ptr<RealizedFont> Realize(const LOGFONT& lf, int16_t dpiX, int16_t dpiY, bool recall) {
  auto fresh = [&] {
    auto font = std::make_unique<RealizedFont>();
    font->request = lf;
    font->dpiX = dpiX;
    font->dpiY = dpiY;
    return font;
  };
  int pixelHeight = lf.lfHeight != 0 ? lf.lfHeight : -RoundDiv(int64_t{kDefaultPointSize} * dpiY, 72);
  FontChoice choice;
  bool chosen = ChooseFont(lf, pixelHeight, choice);
  std::string key = recall && chosen ? KeptFaceKey(lf, dpiX, dpiY, choice) : std::string();
  if (!key.empty()) {
    // A kept font that does not hold leaves nothing of itself in the one made instead.
    std::unique_ptr<RealizedFont> kept = fresh();
    if (RecallFace(key, *kept)) {
      for (const auto& glyph : kept->glyphs)
        if (glyph) Counts().glyphBytes += glyph->coverage.size() + glyph->ink.size() * sizeof(InkSpan);
      return kept;
    }
  }
  std::unique_ptr<RealizedFont> font = fresh();
  if (recall) ++Counts().fontsRealized;
  std::shared_ptr<FreeTypeFace> shared = chosen ? SharedFace(choice) : nullptr;
  FT_Size size = nullptr;
  if (!shared || FT_New_Size(shared->get(), &size) != 0) {
    RealizeEmpty(*font, pixelHeight);
    return font;
  }
  FT_Face face = shared->get();
  font->source = std::make_unique<FontSource>(std::move(shared), size);
  if (choice.raster || !FT_IS_SCALABLE(face)) {
    RealizeRaster(*font, choice);
  } else {
    RealizeOutline(*font, choice, pixelHeight);
  }
  font->keptKey = std::move(key);
  Kept().Changed(*font);
  return font;
}

}  // namespace

FreeTypeLibrary::FreeTypeLibrary() {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  // The classic hinter gives the bilevel, grid-fitted glyphs and widths of Windows' rasteriser.
  FT_UInt version = TT_INTERPRETER_VERSION_35;
  FT_Property_Set(library_, "truetype", "interpreter-version", &version);
}

RealizedFont::RealizedFont() = default;
RealizedFont::~RealizedFont() = default;

FontEngineCounts& Counts() { return TheEngine().counts; }
KeptFaces& Kept() {
  // The fonts changed in this run are written as it ends, all of them still there.
  static struct AtExit {
    ~AtExit() { TheEngine().kept.Write(); }
  } atExit;
  return TheEngine().kept;
}

const FontSource* SourceOf(const RealizedFont& font) {
  if (font.sourcePending) {
    font.sourcePending = false;
    // The same choice made again, now with the face; the metrics are those the font was kept with.
    font.source = std::move(Realize(font.request, font.dpiX, font.dpiY, false)->source);
  }
  return font.source.get();
}
FT_Library Library() {
  std::optional<FreeTypeLibrary>& library = TheEngine().library;
  if (!library) library.emplace();
  return library->get();
}
FontEngineCounts GetFontEngineCounts() { return TheEngine().counts; }
uint32_t FontCacheGeneration() { return TheEngine().generation; }

const RealizedFont* RealizeFont(const LOGFONT& lf, int16_t dpiX, int16_t dpiY) {
  if (dpiX <= 0) dpiX = 96;
  if (dpiY <= 0) dpiY = 96;
  Engine& engine = TheEngine();
  LOGFONT normalized = Normalized(lf);
  FontKey key = KeyOf(normalized, dpiX, dpiY);
  if (engine.lastFont && key == engine.lastKey) return engine.lastFont;
  auto it = engine.fonts.find(key);
  if (it == engine.fonts.end()) {
    if (engine.counts.glyphBytes > kGlyphCacheBudget || engine.fonts.size() >= kMaxCachedFonts) {
      engine.kept.Write();  // before the fonts of the generation before are freed
      engine.retired = std::move(engine.fonts);
      engine.fonts.clear();
      engine.counts.glyphBytes = 0;
      ++engine.counts.cacheFlushes;
      ++engine.generation;
    }
    it = engine.fonts.emplace(key, Realize(normalized, dpiX, dpiY, true)).first;
  }
  engine.lastFont = it->second.get();
  engine.lastKey = key;
  return engine.lastFont;
}

}  // namespace win16::font
