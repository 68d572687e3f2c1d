// Text measurement: metrics, character widths and extents of the selected font, in logical units.
#include "win16/gdi/gdi.h"

#include "win16/gdi/font/font_engine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace win16::gdi {
namespace {

int16_t LogicalX(const Mapping& m, int32_t device) {
  int32_t v = TextLengthToLogicalX(m, device);
  return static_cast<int16_t>(v > 0x7FFF ? 0x7FFF : v);
}
int16_t LogicalY(const Mapping& m, int32_t device) {
  int32_t v = TextLengthToLogicalY(m, device);
  return static_cast<int16_t>(v > 0x7FFF ? 0x7FFF : v);
}

// Device and logical units agree: each length is its magnitude, kept in range.
int16_t Magnitude(int16_t v) { return static_cast<int16_t>(v >= 0 ? v : (v == INT16_MIN ? 0x7FFF : -v)); }

const font::RealizedFont* MeasuringFont(HDC hdc, Dc** dc) {
  *dc = FindDc(hdc);
  return *dc ? DcFont(**dc) : nullptr;
}

}  // namespace
}  // namespace win16::gdi

using namespace win16::gdi;

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
  Dc* dc = nullptr;
  const win16::font::RealizedFont* font = MeasuringFont(hdc, &dc);
  if (!font || !metrics) return FALSE;
  const Mapping& m = dc->state.mapping;
  TEXTMETRIC tm = font->metrics;
  // In device units each length is its magnitude, without asking the mapping.
  const bool device = m.mode == MM_TEXT;
  auto y = [&](int16_t v) { return device ? Magnitude(v) : LogicalY(m, v); };
  auto x = [&](int16_t v) { return device ? Magnitude(v) : LogicalX(m, v); };
  win16::font::MapMetricLengths(tm, x, y);
  *metrics = tm;
  return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int16_t* widths) {
  Dc* dc = nullptr;
  const win16::font::RealizedFont* font = MeasuringFont(hdc, &dc);
  if (!font || !widths || first > last || last > 255) return FALSE;
  const Mapping& m = dc->state.mapping;
  if (m.mode == MM_TEXT) {
    // Device and logical units agree: each width is its magnitude. Widths are never negative in
    // practice, and then they are copied as they are.
    size_t n = last - first + 1;
    const int16_t* source = font->widths.data() + first;
    int16_t sign = 0;
    for (size_t i = 0; i < n; ++i) sign = static_cast<int16_t>(sign | source[i]);
    if (sign >= 0) {
      std::memcpy(widths, source, n * sizeof(int16_t));
      return TRUE;
    }
    for (size_t i = 0; i < n; ++i) widths[i] = Magnitude(source[i]);
    return TRUE;
  }
  for (UINT code = first; code <= last; ++code) widths[code - first] = LogicalX(m, font->widths[code]);
  return TRUE;
}

DWORD GetTextExtent(HDC hdc, const char* text, int16_t count) {
  Dc* dc = nullptr;
  const win16::font::RealizedFont* font = MeasuringFont(hdc, &dc);
  if (!font || count < 0 || (count > 0 && !text)) return 0;
  win16::font::TextExtent extent = win16::font::MeasureText(*font, text, static_cast<size_t>(count));
  const Mapping& m = dc->state.mapping;
  return MAKELONG(static_cast<WORD>(LogicalX(m, extent.cx)), static_cast<WORD>(LogicalY(m, extent.cy)));
}
