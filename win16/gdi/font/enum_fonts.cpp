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

// The fonts a listing holds, in order, as requests; they are realised as a caller reaches them,
// since most callbacks stop at the first.
void AddFace(const FaceStyle& style, bool firstOnly, std::vector<LOGFONT>& out) {
  if (style.raster) {
    for (int size : RasterSizes(style.windowsFace)) {
      out.push_back(RequestFor(style.windowsFace, static_cast<int16_t>(-size), style.bold, style.italic));
      if (firstOnly) return;
    }
    return;
  }
  for (int s = 0; s < 4; ++s) {
    bool bold = (s & 1) != 0, italic = (s & 2) != 0;
    if (style.styled && (bold != style.bold || italic != style.italic)) continue;
    out.push_back(RequestFor(style.windowsFace, 0, bold, italic));
    if (firstOnly) return;
  }
}

std::vector<LOGFONT> Requests(const char* faceName) {
  std::vector<LOGFONT> requests;
  FaceStyle style;
  if (faceName && *faceName) {
    if (LookUpFace(faceName, style)) AddFace(style, false, requests);
    return requests;
  }
  for (const std::string& face : KnownFaces()) {
    if (LookUpFace(face.c_str(), style)) AddFace(style, true, requests);
  }
  return requests;
}

struct FontList {
  std::vector<LOGFONT> requests;
  std::vector<FontEnumEntry> entries;  // the realised ones, the first of the requests
};

FontList& ListOf(const char* faceName, int16_t dpiX, int16_t dpiY) {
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
  static std::map<Key, FontList> lists;
  // A chart asks for its label face at every label: the last answer is checked first.
  static std::pair<const Key, FontList>* last = nullptr;
  Key key{dpiX, dpiY, {}};
  if (faceName) {
    for (int i = 0; i < LF_FACESIZE && faceName[i]; ++i)
      key.face[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(faceName[i])));
  }
  if (last && last->first == key) return last->second;
  auto it = lists.find(key);
  if (it == lists.end()) it = lists.emplace(key, FontList{Requests(faceName), {}}).first;
  last = &*it;
  return it->second;
}

}  // namespace

const FontEnumEntry* EnumeratedFont(const char* faceName, int16_t dpiX, int16_t dpiY, size_t index) {
  FontList& list = ListOf(faceName, dpiX, dpiY);
  if (index >= list.requests.size()) return nullptr;
  while (list.entries.size() <= index)
    list.entries.push_back(EntryOf(*RealizeFont(list.requests[list.entries.size()], dpiX, dpiY)));
  return &list.entries[index];
}

const std::vector<FontEnumEntry>& EnumerateFonts(const char* faceName, int16_t dpiX, int16_t dpiY) {
  FontList& list = ListOf(faceName, dpiX, dpiY);
  if (!list.requests.empty()) EnumeratedFont(faceName, dpiX, dpiY, list.requests.size() - 1);
  return list.entries;
}

}  // namespace win16::font
