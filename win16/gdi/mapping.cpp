// Mapping modes: window and viewport origins and extents, and the conversions between units.
#include "win16/gdi/gdi.h"

#include "win16/gdi/record.h"

#include <cstdlib>

namespace win16::gdi {
namespace {

// a * b / c rounded half away from zero, as MulDiv does.
int32_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  // A zero divisor gives 0, so in ToDevice and ToLogical an axis with no extent collapses onto its
  // origin instead of faulting.
  if (c == 0) return 0;
  int64_t n = a * b;
  bool negative = (n < 0) != (c < 0);
  // Numerator and divisor are doubled so that half the divisor can be added exactly even when it
  // is odd. Working on magnitudes makes halves round away from zero: 5 * 1 / 2 gives (10 + 2) / 4
  // = 3, and -5 gives -3.
  int64_t q = (std::llabs(n) * 2 + std::llabs(c)) / (std::llabs(c) * 2);
  return static_cast<int32_t>(negative ? -q : q);
}

// The metric modes fix both extents from the device's size: units per millimetre * 10.
void SetMetricExtents(Mapping& m, const DeviceCaps& caps, int32_t unitsPerTenthMm) {
  m.windowExtX = int32_t(caps.horzSize) * unitsPerTenthMm / 10;
  m.windowExtY = int32_t(caps.vertSize) * unitsPerTenthMm / 10;
  m.viewportExtX = caps.horzRes;
  // The negative extent turns the y axis over: logical y grows upwards while device rows grow
  // downwards.
  m.viewportExtY = -caps.vertRes;
}

// Shrinks the viewport extent on the axis with the larger scale so a unit is as wide as high.
void MakeIsotropic(Mapping& m) {
  // A zero window extent would leave no scale to compare, and would be the divisor below.
  if (m.mode != MM_ISOTROPIC || m.windowExtX == 0 || m.windowExtY == 0) return;
  // Compares viewport/window on both axes by cross-multiplying, which avoids fractions. Magnitudes
  // are used because a negative extent flips an axis without changing its scale.
  int64_t sx = std::llabs(int64_t(m.viewportExtX)) * std::llabs(int64_t(m.windowExtY));
  int64_t sy = std::llabs(int64_t(m.viewportExtY)) * std::llabs(int64_t(m.windowExtX));
  // With a window of 100 by 100 and a viewport of 200 by 50, sx is 20000 and sy 5000, so the x
  // extent becomes 100 * 50 / 100 = 50. The sign is put back afterwards, keeping a mirrored axis
  // mirrored.
  if (sx > sy) {
    int32_t v = MulDivRound(std::llabs(int64_t(m.windowExtX)), std::llabs(int64_t(m.viewportExtY)),
                            std::llabs(int64_t(m.windowExtY)));
    m.viewportExtX = m.viewportExtX < 0 ? -v : v;
  } else if (sy > sx) {
    int32_t v = MulDivRound(std::llabs(int64_t(m.windowExtY)), std::llabs(int64_t(m.viewportExtX)),
                            std::llabs(int64_t(m.windowExtX)));
    m.viewportExtY = m.viewportExtY < 0 ? -v : v;
  }
}

// x goes in the low word and y in the high word, each cut to 16 bits: (-1, 2) packs as 0x0002FFFF.
DWORD Pack(int32_t x, int32_t y) { return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Setters come through here so that a recording DC notes the call before it takes effect. A call
// that later leaves the mapping unchanged, such as one with a zero extent, is therefore recorded
// too. An unknown handle records nothing and returns null.
Dc* MappingDc(HDC hdc, WORD function, std::initializer_list<int16_t> params) {
  Dc* dc = FindDc(hdc);
  if (dc && dc->recorder) dc->recorder->Record(function, params);
  return dc;
}

bool Scalable(const Mapping& m) { return m.mode == MM_ISOTROPIC || m.mode == MM_ANISOTROPIC; }

}  // namespace

IntPoint ToDevice(const Mapping& m, int32_t x, int32_t y) {
  if (m.mode == MM_TEXT) return IntPoint{x - m.windowOrgX + m.viewportOrgX, y - m.windowOrgY + m.viewportOrgY};
  // With window origin 10 and extent 100, viewport origin 5 and extent 50, x = 30 maps to 20 * 50
  // / 100 + 5 = 15.
  return IntPoint{MulDivRound(x - m.windowOrgX, m.viewportExtX, m.windowExtX) + m.viewportOrgX,
                  MulDivRound(y - m.windowOrgY, m.viewportExtY, m.windowExtY) + m.viewportOrgY};
}

// Inverts ToDevice by swapping the extents and origins. Rounding can keep a round trip from being
// exact: at 50 pixels per 100 units, logical 1 goes to pixel 1, which comes back as 2.
IntPoint ToLogical(const Mapping& m, int32_t x, int32_t y) {
  if (m.mode == MM_TEXT) return IntPoint{x - m.viewportOrgX + m.windowOrgX, y - m.viewportOrgY + m.windowOrgY};
  return IntPoint{MulDivRound(x - m.viewportOrgX, m.windowExtX, m.viewportExtX) + m.windowOrgX,
                  MulDivRound(y - m.viewportOrgY, m.windowExtY, m.viewportExtY) + m.windowOrgY};
}

int32_t PenWidthToDevice(const Mapping& m, int32_t width) {
  if (m.mode == MM_TEXT) return width;
  // The x scale alone decides the width, and a mirrored axis must not make it negative. The result
  // may round to 0, which DrawPolyline draws as a one-pixel line.
  return std::abs(MulDivRound(width, m.viewportExtX, m.windowExtX));
}

}  // namespace win16::gdi

using namespace win16::gdi;

int16_t SetMapMode(HDC hdc, int16_t mode) {
  // Tested before MappingDc, so an invalid mode is never recorded.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  Dc* dc = MappingDc(hdc, META_SETMAPMODE, {mode});
  if (!dc) return 0;
  Mapping& m = dc->state.mapping;
  int16_t previous = m.mode;
  m.mode = mode;
  switch (mode) {
    case MM_TEXT: m.windowExtX = m.windowExtY = m.viewportExtX = m.viewportExtY = 1; break;
    case MM_LOMETRIC: SetMetricExtents(m, dc->caps, 10); break;
    case MM_HIMETRIC: SetMetricExtents(m, dc->caps, 100); break;
    default: break;
  }
  // The English units and twips do not divide a millimetre evenly; extents come from inches.
  if (mode == MM_LOENGLISH || mode == MM_HIENGLISH || mode == MM_TWIPS) {
    int32_t perInch = mode == MM_LOENGLISH ? 100 : mode == MM_HIENGLISH ? 1000 : 1440;
    // 254 mm is ten inches. Multiplying first keeps the precision: 240 mm at 100 units per inch
    // gives 240000 / 254 = 944.
    m.windowExtX = int32_t(dc->caps.horzSize) * perInch * 10 / 254;
    m.windowExtY = int32_t(dc->caps.vertSize) * perInch * 10 / 254;
    m.viewportExtX = dc->caps.horzRes;
    m.viewportExtY = -dc->caps.vertRes;
  }
  // Acts in MM_ISOTROPIC, which starts from the extents the previous mode left and evens out their
  // scales.
  MakeIsotropic(m);
  return previous;
}

int16_t GetMapMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.mapping.mode : 0;
}

// A return of 0 is ambiguous: it means a bad handle or a previous origin of (0, 0).
DWORD SetWindowOrg(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = MappingDc(hdc, META_SETWINDOWORG, {x, y});
  if (!dc) return 0;
  Mapping& m = dc->state.mapping;
  DWORD previous = Pack(m.windowOrgX, m.windowOrgY);
  m.windowOrgX = x;
  m.windowOrgY = y;
  return previous;
}

DWORD SetViewportOrg(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = MappingDc(hdc, META_SETVIEWPORTORG, {x, y});
  if (!dc) return 0;
  Mapping& m = dc->state.mapping;
  DWORD previous = Pack(m.viewportOrgX, m.viewportOrgY);
  m.viewportOrgX = x;
  m.viewportOrgY = y;
  return previous;
}

DWORD SetWindowExt(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = MappingDc(hdc, META_SETWINDOWEXT, {x, y});
  if (!dc) return 0;
  Mapping& m = dc->state.mapping;
  DWORD previous = Pack(m.windowExtX, m.windowExtY);
  // The other modes keep the extents SetMapMode gave them. A zero on either axis rejects both, and
  // the caller still gets the current extents back.
  if (!Scalable(m) || x == 0 || y == 0) return previous;
  m.windowExtX = x;
  m.windowExtY = y;
  MakeIsotropic(m);
  return previous;
}

DWORD SetViewportExt(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = MappingDc(hdc, META_SETVIEWPORTEXT, {x, y});
  if (!dc) return 0;
  Mapping& m = dc->state.mapping;
  DWORD previous = Pack(m.viewportExtX, m.viewportExtY);
  if (!Scalable(m) || x == 0 || y == 0) return previous;
  m.viewportExtX = x;
  m.viewportExtY = y;
  // The shrunk extent replaces the requested one, so a later window change starts from it and
  // cannot recover the larger size.
  MakeIsotropic(m);
  return previous;
}

DWORD GetWindowOrg(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? Pack(dc->state.mapping.windowOrgX, dc->state.mapping.windowOrgY) : 0;
}
DWORD GetWindowExt(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? Pack(dc->state.mapping.windowExtX, dc->state.mapping.windowExtY) : 0;
}
DWORD GetViewportOrg(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? Pack(dc->state.mapping.viewportOrgX, dc->state.mapping.viewportOrgY) : 0;
}
// In MM_ISOTROPIC this reports the extents after shrinking, which may differ from those last set.
DWORD GetViewportExt(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? Pack(dc->state.mapping.viewportExtX, dc->state.mapping.viewportExtY) : 0;
}

DWORD OffsetWindowOrg(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = MappingDc(hdc, META_OFFSETWINDOWORG, {x, y});
  if (!dc) return 0;
  Mapping& m = dc->state.mapping;
  DWORD previous = Pack(m.windowOrgX, m.windowOrgY);
  // The sum wraps to 16 bits, keeping the origin in the range the packed result can carry.
  m.windowOrgX = static_cast<int16_t>(m.windowOrgX + x);
  m.windowOrgY = static_cast<int16_t>(m.windowOrgY + y);
  return previous;
}

DWORD OffsetViewportOrg(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = MappingDc(hdc, META_OFFSETVIEWPORTORG, {x, y});
  if (!dc) return 0;
  Mapping& m = dc->state.mapping;
  DWORD previous = Pack(m.viewportOrgX, m.viewportOrgY);
  m.viewportOrgX = static_cast<int16_t>(m.viewportOrgX + x);
  m.viewportOrgY = static_cast<int16_t>(m.viewportOrgY + y);
  return previous;
}

DWORD ScaleWindowExt(HDC hdc, int16_t xNum, int16_t xDenom, int16_t yNum, int16_t yDenom) {
  Dc* dc = MappingDc(hdc, META_SCALEWINDOWEXT, {xNum, xDenom, yNum, yDenom});
  if (!dc) return 0;
  Mapping& m = dc->state.mapping;
  DWORD previous = Pack(m.windowExtX, m.windowExtY);
  if (!Scalable(m) || xDenom == 0 || yDenom == 0) return previous;
  // Multiplies before dividing and truncates towards zero: 100 scaled by 1/3 is 33.
  int32_t x = m.windowExtX * xNum / xDenom, y = m.windowExtY * yNum / yDenom;
  // If either axis truncates to nothing, neither is changed.
  if (x == 0 || y == 0) return previous;
  m.windowExtX = x;
  m.windowExtY = y;
  MakeIsotropic(m);
  return previous;
}

DWORD ScaleViewportExt(HDC hdc, int16_t xNum, int16_t xDenom, int16_t yNum, int16_t yDenom) {
  Dc* dc = MappingDc(hdc, META_SCALEVIEWPORTEXT, {xNum, xDenom, yNum, yDenom});
  if (!dc) return 0;
  Mapping& m = dc->state.mapping;
  DWORD previous = Pack(m.viewportExtX, m.viewportExtY);
  if (!Scalable(m) || xDenom == 0 || yDenom == 0) return previous;
  int32_t x = m.viewportExtX * xNum / xDenom, y = m.viewportExtY * yNum / yDenom;
  if (x == 0 || y == 0) return previous;
  m.viewportExtX = x;
  m.viewportExtY = y;
  // Scaling one axis up may be undone here: an isotropic 50 by 50 viewport over a 100 by 100
  // window, scaled by 2 in x, becomes 100 by 50 and shrinks back to 50 by 50.
  MakeIsotropic(m);
  return previous;
}

BOOL LPtoDP(HDC hdc, POINT* points, int16_t count) {
  Dc* dc = FindDc(hdc);
  if (!dc || !points) return FALSE;
  // Points are converted in place. A count of zero or less touches none and still succeeds.
  for (int16_t i = 0; i < count; ++i) {
    IntPoint p = ToDevice(dc->state.mapping, points[i].x, points[i].y);
    points[i] = POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
  }
  return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* points, int16_t count) {
  Dc* dc = FindDc(hdc);
  if (!dc || !points) return FALSE;
  for (int16_t i = 0; i < count; ++i) {
    IntPoint p = ToLogical(dc->state.mapping, points[i].x, points[i].y);
    // Results beyond 16 bits lose their high bits when stored back into a POINT.
    points[i] = POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
  }
  return TRUE;
}
