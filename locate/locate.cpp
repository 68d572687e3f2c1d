// LOCATEKDX: the entries of the last drawing, searched from the last drawn to the first, so the
// face in front wins.
#include "kdx/kdx.h"

#include <algorithm>
#include <cstring>

namespace kdx {

namespace {

// A region for the entry, or 0 when it has none. Only the entry's own 16 bytes are read.
HRGN MakeEntryRegion(const KDXPOS& e) {
  int16_t g[8];
  std::memcpy(g, e.geometry, sizeof g);
  switch (e.shape) {
    case KDXPOS_POLYGON: {
      if (e.pointCount < 1 || e.pointCount > 4) return 0;
      POINT points[4];
      for (int16_t i = 0; i < e.pointCount; ++i) points[i] = POINT{g[2 * i], g[2 * i + 1]};
      return CreatePolygonRgn(points, e.pointCount, ALTERNATE);
    }
    case KDXPOS_RECTANGLE: return CreateRectRgn(g[0], g[1], g[2], g[3]);
    case KDXPOS_ELLIPSE: return CreateEllipticRgn(g[0], g[1], g[2], g[3]);
    default: return 0;
  }
}

// False only where the entry's region cannot hold the point: every shape's region lies within the
// half-open box of its coordinates, so the region need not be made.
bool MayContain(const KDXPOS& e, int16_t x, int16_t y) {
  int16_t g[8];
  std::memcpy(g, e.geometry, sizeof g);
  int16_t count = e.shape == KDXPOS_POLYGON ? e.pointCount : 2;
  if (e.shape == KDXPOS_POLYGON && (count < 2 || count > 4)) return false;
  int16_t left = g[0], right = g[0], top = g[1], bottom = g[1];
  for (int16_t i = 1; i < count; ++i) {
    left = std::min(left, g[2 * i]);
    right = std::max(right, g[2 * i]);
    top = std::min(top, g[2 * i + 1]);
    bottom = std::max(bottom, g[2 * i + 1]);
  }
  return x >= left && x < right && y >= top && y < bottom;
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t LOCATEKDX(FARPTR header, int16_t x, int16_t y) {
  const KDXHDR& h = *win16::ResolveFar<const KDXHDR>(header);
  FARPTR positions = h.positions;
  int16_t count = h.positionCount;
  if (!positions || count <= 0) return KDX_NO_BAR;
  // A block that holds every entry without wrapping its offset is resolved once; any other is
  // read entry by entry, so a fault names the entry it met.
  DWORD bytes = static_cast<DWORD>(count) * sizeof(KDXPOS);
  const KDXPOS* all = OFFSETOF(positions) + bytes <= 0x10000 && win16::FarBytesAvailable(positions) >= bytes
                          ? win16::ResolveFar<const KDXPOS>(positions, static_cast<DWORD>(count))
                          : nullptr;
  for (int16_t n = static_cast<int16_t>(count - 1); n >= 0; --n) {
    const KDXPOS& e =
        all ? all[n] : *win16::ResolveFar<const KDXPOS>(FarAdd(positions, n * static_cast<int32_t>(sizeof(KDXPOS))));
    if (e.shape > KDXPOS_RECTANGLE || !MayContain(e, x, y)) continue;
    HRGN region = MakeEntryRegion(e);
    if (!region) continue;
    BOOL inside = PtInRegion(region, x, y);
    DeleteObject(region);
    if (inside) return e.id;
  }
  return KDX_NO_BAR;
}
