// Logical fonts: creating them, and realising a DC's selected font for its device and mapping.
#include "win16/gdi/gdi.h"

#include "win16/gdi/font/font_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win16::gdi {
namespace {

// |length| * num / den rounded to nearest; a length that was not 0 stays at least 1, so a
// tiny font under a coarse mapping never turns into lfHeight 0 (the 12-point default).
int32_t ScaleLength(int32_t length, int32_t num, int32_t den) {
  if (length == 0 || num == 0 || den == 0) return 0;
  int64_t n = std::llabs(int64_t(length) * num);
  int64_t d = std::llabs(int64_t(den));
  int64_t q = (n * 2 + d) / (d * 2);
  return static_cast<int32_t>(q < 1 ? 1 : q);
}

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(v > 0x7FFF ? 0x7FFF : v); }

// Height and width keep their sign: a negative height asks for a character height.
int16_t SignedToDevice(int32_t length, int32_t magnitude) {
  return static_cast<int16_t>(length < 0 ? -Clamp16(magnitude) : Clamp16(magnitude));
}

LOGFONT DeviceRequest(const Mapping& m, const LOGFONT& log) {
  LOGFONT device = log;
  device.lfHeight = SignedToDevice(log.lfHeight, TextLengthToDeviceY(m, log.lfHeight));
  device.lfWidth = SignedToDevice(log.lfWidth, TextLengthToDeviceX(m, log.lfWidth));
  size_t length = strnlen(device.lfFaceName, LF_FACESIZE - 1);
  std::memset(device.lfFaceName + length, 0, LF_FACESIZE - length);
  return device;
}

}  // namespace

int32_t TextLengthToDeviceX(const Mapping& m, int32_t length) {
  if (m.mode == MM_TEXT) return std::abs(length);
  return ScaleLength(length, m.viewportExtX, m.windowExtX);
}
int32_t TextLengthToDeviceY(const Mapping& m, int32_t length) {
  if (m.mode == MM_TEXT) return std::abs(length);
  return ScaleLength(length, m.viewportExtY, m.windowExtY);
}
int32_t TextLengthToLogicalX(const Mapping& m, int32_t length) {
  if (m.mode == MM_TEXT) return std::abs(length);
  return ScaleLength(length, m.windowExtX, m.viewportExtX);
}
int32_t TextLengthToLogicalY(const Mapping& m, int32_t length) {
  if (m.mode == MM_TEXT) return std::abs(length);
  return ScaleLength(length, m.windowExtY, m.viewportExtY);
}

uint32_t NewFontSerial() {
  static uint32_t serial = 0;
  return ++serial;
}

namespace {

// Whether `cache` holds a font of the engine's current generation made for this resolution.
bool Current(const DcFontCache& cache, const Dc& dc) {
  return cache.font && cache.generation == font::FontCacheGeneration() && cache.dpiX == dc.caps.logPixelsX &&
         cache.dpiY == dc.caps.logPixelsY;
}

// And for this logical font under this text scaling, which make the same request again.
bool Holds(const DcFontCache& cache, const Dc& dc, uint32_t serial, const Mapping& m) {
  return Current(cache, dc) && cache.serial == serial && cache.mode == m.mode && cache.windowExtX == m.windowExtX &&
         cache.windowExtY == m.windowExtY && cache.viewportExtX == m.viewportExtX && cache.viewportExtY == m.viewportExtY;
}

}  // namespace

const font::RealizedFont* DcFont(Dc& dc) {
  if (dc.recorder || dc.kind == DeviceKind::Metafile) return nullptr;
  const auto* object = Get<FontObject>(dc.state.font);
  if (!object) object = Get<FontObject>(StockHandle(SYSTEM_FONT));
  const Mapping& m = dc.state.mapping;
  DcFontCache& cache = dc.fontCache;
  if (Holds(cache, dc, object->serial, m)) return cache.font;
  // The last font realised for a raster DC: a font measured on one DC and drawn on another of
  // the same resolution and scaling is realised once.
  static DcFontCache last;
  bool raster = !dc.vector;
  if (raster && Holds(last, dc, object->serial, m)) {
    cache = last;
    return cache.font;
  }
  bool current = Current(cache, dc);
  LOGFONT request = DeviceRequest(m, object->log);
  cache.serial = object->serial;
  cache.mode = m.mode;
  cache.windowExtX = m.windowExtX;
  cache.windowExtY = m.windowExtY;
  cache.viewportExtX = m.viewportExtX;
  cache.viewportExtY = m.viewportExtY;
  if (!current || std::memcmp(&cache.request, &request, sizeof request) != 0) {
    cache.request = request;
    cache.dpiX = dc.caps.logPixelsX;
    cache.dpiY = dc.caps.logPixelsY;
    cache.font = raster ? font::RealizeFont(request, cache.dpiX, cache.dpiY) : dc.vector->Font(request);
    cache.generation = font::FontCacheGeneration();
  }
  if (raster) last = cache;
  return cache.font;
}

}  // namespace win16::gdi

using namespace win16::gdi;

HFONT CreateFont(int16_t height, int16_t width, int16_t escapement, int16_t orientation, int16_t weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, const char* face) {
  LOGFONT log{};
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  log.lfItalic = italic;
  log.lfUnderline = underline;
  log.lfStrikeOut = strikeOut;
  log.lfCharSet = charSet;
  log.lfOutPrecision = outPrecision;
  log.lfClipPrecision = clipPrecision;
  log.lfQuality = quality;
  log.lfPitchAndFamily = pitchAndFamily;
  if (face) std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&log);
}

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return 0;
  FontObject object{*font};
  // A face name that fills the array is cut to leave its terminating zero.
  object.log.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddFontObject(object);
}

int16_t GetTextFace(HDC hdc, int16_t count, char* face) {
  Dc* dc = FindDc(hdc);
  const win16::font::RealizedFont* font = dc ? DcFont(*dc) : nullptr;
  if (!font) return 0;
  size_t length = strnlen(font->faceName, LF_FACESIZE - 1);
  if (!face) return static_cast<int16_t>(length + 1);
  if (count <= 0) return 0;
  size_t n = std::min(length, static_cast<size_t>(count) - 1);
  std::memcpy(face, font->faceName, n);
  face[n] = 0;
  return static_cast<int16_t>(n);
}
