// EnumFonts: the styles of an outline face, the strikes of a raster face, or one font per face.
#include "win16/gdi/font/font_internal.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

namespace win16::font {

namespace {

// Precisions and quality as Windows reports them for enumerated fonts.
constexpr BYTE kOutStringPrecision = 1;
constexpr BYTE kOutStrokePrecision = 3;
constexpr BYTE kClipStrokePrecision = 2;
constexpr BYTE kDraftQuality = 1;

LOGFONT RequestFor(const std::string& face, int16_t height, bool bold, bool italic) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? kWeightBold : kWeightNormal;
  lf.lfItalic = italic ? 1 : 0;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
  return lf;
}

FontEnumEntry EntryOf(const RealizedFont& font) {
  FontEnumEntry e;
  const TEXTMETRIC& tm = font.metrics;
  e.metrics = tm;
  e.fontType = font.trueType ? kTrueTypeFontType : kRasterFontType;
  LOGFONT& lf = e.logFont;
  lf.lfHeight = tm.tmHeight;
  lf.lfWidth = tm.tmAveCharWidth;
  lf.lfWeight = tm.tmWeight;
  lf.lfItalic = tm.tmItalic;
  lf.lfCharSet = tm.tmCharSet;
  lf.lfOutPrecision = font.trueType ? kOutStrokePrecision : kOutStringPrecision;
  lf.lfClipPrecision = kClipStrokePrecision;
  lf.lfQuality = kDraftQuality;
  bool variable = (tm.tmPitchAndFamily & kTmpfFixedPitch) != 0;
  lf.lfPitchAndFamily = static_cast<BYTE>((tm.tmPitchAndFamily & 0xF0) | (variable ? kPitchVariable : kPitchFixed));
  std::memcpy(lf.lfFaceName, font.faceName, LF_FACESIZE);
  return e;
}

void AddFace(const FaceStyle& style, int16_t dpiX, int16_t dpiY, bool firstOnly, std::vector<FontEnumEntry>& out) {
  if (style.raster) {
    for (int size : RasterSizes(style.windowsFace)) {
      LOGFONT lf = RequestFor(style.windowsFace, static_cast<int16_t>(-size), style.bold, style.italic);
      out.push_back(EntryOf(*RealizeFont(lf, dpiX, dpiY)));
      if (firstOnly) return;
    }
    return;
  }
  for (int s = 0; s < 4; ++s) {
    bool bold = (s & 1) != 0, italic = (s & 2) != 0;
    if (style.styled && (bold != style.bold || italic != style.italic)) continue;
    out.push_back(EntryOf(*RealizeFont(RequestFor(style.windowsFace, 0, bold, italic), dpiX, dpiY)));
    if (firstOnly) return;
  }
}

std::vector<FontEnumEntry> Enumerate(const char* faceName, int16_t dpiX, int16_t dpiY) {
  std::vector<FontEnumEntry> entries;
  FaceStyle style;
  if (faceName && *faceName) {
    if (LookUpFace(faceName, style)) AddFace(style, dpiX, dpiY, false, entries);
    return entries;
  }
  for (const std::string& face : KnownFaces()) {
    if (LookUpFace(face.c_str(), style)) AddFace(style, dpiX, dpiY, true, entries);
  }
  return entries;
}

}  // namespace

const std::vector<FontEnumEntry>& EnumerateFonts(const char* faceName, int16_t dpiX, int16_t dpiY) {
  // One key: the resolution and the face in lower case, to its terminator or LF_FACESIZE bytes.
  struct Key {
    int16_t dpiX, dpiY;
    char face[LF_FACESIZE];
    bool operator<(const Key& o) const {
      return std::tie(dpiX, dpiY) != std::tie(o.dpiX, o.dpiY) ? std::tie(dpiX, dpiY) < std::tie(o.dpiX, o.dpiY)
                                                              : std::memcmp(face, o.face, sizeof face) < 0;
    }
    bool operator==(const Key& o) const {
      return dpiX == o.dpiX && dpiY == o.dpiY && std::memcmp(face, o.face, sizeof face) == 0;
    }
  };
  static std::map<Key, std::vector<FontEnumEntry>> cache;
  // A chart asks for its label face at every label: the last answer is checked first.
  static const std::pair<const Key, std::vector<FontEnumEntry>>* last = nullptr;
  Key key{dpiX, dpiY, {}};
  if (faceName) {
    for (int i = 0; i < LF_FACESIZE && faceName[i]; ++i)
      key.face[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(faceName[i])));
  }
  if (last && last->first == key) return last->second;
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Enumerate(faceName, dpiX, dpiY)).first;
  last = &*it;
  return it->second;
}

}  // namespace win16::font
