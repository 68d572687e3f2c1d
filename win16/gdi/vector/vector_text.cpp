// Text on the vector printer: where the glyphs of the layer's FreeType faces go, so documents
// embed subsets and their text can be searched; bitmap faces drawn in an outline face of their metrics.
#include "win16/gdi/vector/vector_device.h"

#include "win16/gdi/font/font_internal.h"

#include <map>
#include <string>

namespace win16::gdi::vector {
namespace {

// What stands in for a bitmap face: the strike the raster printer would use, and the outline
// face whose glyphs are drawn at its positions.
struct Substitute {
  const font::RealizedFont* strike = nullptr;
  const font::RealizedFont* outline = nullptr;
};

struct Fonts {
  uint32_t generation = 0;  // of the layer's font cache the fonts below were made from
  // by strike and the device's logical inch
  std::map<std::pair<const font::RealizedFont*, int16_t>, std::unique_ptr<font::RealizedFont>> scaled;
  std::map<const font::RealizedFont*, Substitute> substitutes;                    // by scaled font
};

// Like the layer's font cache, kept for the life of the process, and emptied when it is.
Fonts& TheFonts() {
  static Fonts& fonts = *new Fonts;
  if (fonts.generation != font::FontCacheGeneration()) {
    fonts.scaled.clear();
    fonts.substitutes.clear();
    fonts.generation = font::FontCacheGeneration();
  }
  return fonts;
}

bool IsBitmapFace(const font::RealizedFont& f) {
  const font::FontSource* source = font::SourceOf(f);
  return source && !FT_IS_SCALABLE(source->Face());
}

// v * num / den rounded half away from zero; a length that was not 0 stays at least 1.
int32_t Scale(int32_t v, int32_t num, int32_t den) {
  if (v == 0) return 0;
  int64_t n = int64_t(v < 0 ? -v : v) * num * 2 + den;
  auto q = static_cast<int32_t>(n / (int64_t(den) * 2));
  if (q < 1) q = 1;
  return v < 0 ? -q : q;
}

// A device's logical inch in its units, and the raster device whose strikes it lays text out with.
struct TextUnits {
  int16_t unitsPerInch = kUnitsPerInch;
  int16_t dotsPerInch = kRasterDotsPerInch;
  int16_t ToUnits(int32_t dots) const { return static_cast<int16_t>(Scale(dots, unitsPerInch, dotsPerInch)); }
};

const char* OutlineFaceOf(BYTE pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case font::kFamilyRoman: return "Times New Roman";
    case font::kFamilyModern: return "Courier New";
    default: return "Arial";
  }
}

// The strike's metrics and widths in this device's units.
const font::RealizedFont* ScaledStrike(const font::RealizedFont& strike, const TextUnits& u) {
  Fonts& fonts = TheFonts();
  auto key = std::make_pair(&strike, u.unitsPerInch);
  auto found = fonts.scaled.find(key);
  if (found != fonts.scaled.end()) return found->second.get();
  auto ToUnits = [&u](int32_t dots) { return u.ToUnits(dots); };
  auto scaled = std::make_unique<font::RealizedFont>();
  scaled->request = strike.request;
  scaled->dpiX = scaled->dpiY = u.unitsPerInch;
  TEXTMETRIC tm = strike.metrics;  // packed: its fields are scaled one by one, never by address
  auto units = [&](int16_t v) { return ToUnits(v); };
  font::MapMetricLengths(tm, units, units);
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = u.unitsPerInch;
  scaled->metrics = tm;
  for (int code = 0; code < 256; ++code) scaled->widths[code] = ToUnits(strike.widths[code]);
  std::copy(std::begin(strike.faceName), std::end(strike.faceName), scaled->faceName);
  scaled->rotationRefused = strike.rotationRefused;
  scaled->underlineTop = ToUnits(strike.underlineTop);
  scaled->underlineThickness = ToUnits(strike.underlineThickness);
  scaled->strikeOutTop = ToUnits(strike.strikeOutTop);
  scaled->strikeOutThickness = ToUnits(strike.strikeOutThickness);
  scaled->filePath = strike.filePath;
  scaled->fileFamily = strike.fileFamily;

  LOGFONT lf{};
  lf.lfHeight = static_cast<int16_t>(-ToUnits(strike.metrics.tmHeight - strike.metrics.tmInternalLeading));
  lf.lfWeight = strike.metrics.tmWeight;
  lf.lfItalic = strike.metrics.tmItalic;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", OutlineFaceOf(strike.metrics.tmPitchAndFamily));
  Substitute substitute{&strike, font::RealizeFont(lf, u.unitsPerInch, u.unitsPerInch)};
  const font::RealizedFont* result = scaled.get();
  // Realising the outline may have emptied the layer's cache: the entries join the new one.
  Fonts& now = TheFonts();
  now.substitutes[result] = substitute;
  now.scaled.emplace(key, std::move(scaled));
  return result;
}

}  // namespace

std::string Utf8FromCp1252(const char* text, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = font::Cp1252ToUnicode(static_cast<BYTE>(text[i]));
    if (c == 0) c = 0xFFFD;  // the five codes the page leaves undefined
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

const font::RealizedFont* RealizeVectorFont(const LOGFONT& request, int16_t unitsPerInch, int16_t dotsPerInch) {
  const TextUnits u{unitsPerInch, dotsPerInch};
  const font::RealizedFont* font = font::RealizeFont(request, u.unitsPerInch, u.unitsPerInch);
  if (!IsBitmapFace(*font)) return font;
  // A bitmap face takes the strike the raster device takes, so the chart is laid out alike.
  LOGFONT dots = request;
  dots.lfHeight = static_cast<int16_t>(Scale(request.lfHeight, u.dotsPerInch, u.unitsPerInch));
  dots.lfWidth = static_cast<int16_t>(Scale(request.lfWidth, u.dotsPerInch, u.unitsPerInch));
  const font::RealizedFont* strike = font::RealizeFont(dots, u.dotsPerInch, u.dotsPerInch);
  return IsBitmapFace(*strike) ? ScaledStrike(*strike, u) : strike;
}

bool PlaceGlyphs(Dc& dc, const font::RealizedFont& font, const font::TextRun& run, const char* text, size_t count,
                 const int16_t* dx, GlyphPlacement* out) {
  const font::RealizedFont* outline = &font;
  auto substitute = TheFonts().substitutes.find(&font);
  if (substitute != TheFonts().substitutes.end()) outline = substitute->second.outline;
  // Only outlines can be embedded; a font without them fails the call.
  const font::FontSource* source = font::SourceOf(*outline);
  if (!source || IsBitmapFace(*outline)) return false;
  GlyphPlacement& p = *out;
  p.outline = outline;
  FT_Face ft = source->Use();
  p.ppemX = ft->size->metrics.x_ppem;
  p.ppemY = ft->size->metrics.y_ppem;
  p.fileBold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  p.fileItalic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  p.emboldened = source->emboldenOutline;
  bool slant = outline->metrics.tmItalic && !p.fileItalic;
  p.shear = slant ? -0.2 * p.ppemY : 0;  // the layer's made-up italic
  font::Direction d = font::DirectionOf(font.escapement);
  p.ax = d.alongX / 65536.0, p.ay = d.alongY / 65536.0, p.bx = d.downX / 65536.0, p.by = d.downY / 65536.0;
  const TEXTMETRIC& tm = font.metrics;
  p.penX = run.cell.corner[0].x + p.bx * tm.tmAscent;
  p.penY = run.cell.corner[0].y + p.by * tm.tmAscent;
  p.glyphs.resize(count);
  p.advances.resize(count);
  double advance = 0;
  for (size_t i = 0; i < count; ++i) {
    auto code = static_cast<BYTE>(text[i]);
    p.glyphs[i] = source->glyphIndex[code];
    p.advances[i] = advance;
    if (dx) {
      int32_t step = TextLengthToDeviceX(dc.state.mapping, dx[i]);
      advance += dx[i] < 0 ? -step : step;
    } else {
      advance += font.widths[code] - tm.tmOverhang;
    }
  }
  return true;
}

}  // namespace win16::gdi::vector
