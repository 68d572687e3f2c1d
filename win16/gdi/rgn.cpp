// Region handles: making, combining and testing regions (device units).
#include "win16/gdi/gdi.h"

#include <algorithm>
#include <vector>

using namespace win16::gdi;

namespace {

// Lets callers build, change and query regions through handles: a call looks up the Region behind
// its handle, leaves the geometry to the band code, and returns a handle, a truth value or the
// region's type. A handle that gives no region yields ERROR or FALSE, or makes SetRectRgn do
// nothing. Rectangle corners may come in either order and are sorted first, so 10, 5, 0, 0 means
// the box 0, 0, 10, 5.
Box OrderedBox(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  return Box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

}  // namespace

HRGN CreateRectRgn(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  return AddObject(Region::FromBox(OrderedBox(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

HRGN CreatePolygonRgn(const POINT* points, int16_t count, int16_t fillMode) {
  // Two points pass, but their two edges coincide and the region comes out empty.
  if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return 0;
  std::vector<IntPoint> device;
  for (int16_t i = 0; i < count; ++i) device.push_back(IntPoint{points[i].x, points[i].y});
  int32_t size = count;
  return AddObject(PolygonRegion(device.data(), &size, 1, fillMode == WINDING));
}

HRGN CreateEllipticRgn(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  // Windows' elliptic region leaves out the box's right column and bottom row.
  Box box = OrderedBox(left, top, right, bottom);
  // A box 0, 0, 10, 10 becomes 0, 0, 9, 9 and fills at most pixels 0 to 8 each way; one a single
  // unit wide or high becomes empty.
  return AddObject(EllipseRegion(Box{box.left, box.top, box.right - 1, box.bottom - 1}));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

void SetRectRgn(HRGN region, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (auto* r = Get<Region>(region)) *r = Region::FromBox(OrderedBox(left, top, right, bottom));
}

int16_t CombineRgn(HRGN dest, HRGN src1, HRGN src2, int16_t mode) {
  auto* out = Get<Region>(dest);
  auto* a = Get<Region>(src1);
  if (!out || !a) return ERROR;
  // Copying is settled before src2 is looked up, so src2 need not be a region in this mode.
  if (mode == RGN_COPY) {
    *out = *a;
    return out->Type();
  }
  auto* b = Get<Region>(src2);
  if (!b) return ERROR;
  RegionOp op;
  switch (mode) {
    case RGN_AND: op = RegionOp::And; break;
    case RGN_OR: op = RegionOp::Or; break;
    case RGN_XOR: op = RegionOp::Xor; break;
    case RGN_DIFF: op = RegionOp::Diff; break;
    // An unknown mode leaves dest as it was. Otherwise dest may also be a source, because Combine
    // builds its result apart before the assignment.
    default: return ERROR;
  }
  *out = Region::Combine(*a, *b, op);
  return out->Type();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto* x = Get<Region>(a);
  auto* y = Get<Region>(b);
  return x && y && *x == *y ? TRUE : FALSE;
}

int16_t OffsetRgn(HRGN region, int16_t x, int16_t y) {
  auto* r = Get<Region>(region);
  if (!r) return ERROR;
  r->Offset(x, y);
  return r->Type();
}

BOOL PtInRegion(HRGN region, int16_t x, int16_t y) {
  auto* r = Get<Region>(region);
  return r && r->Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto* r = Get<Region>(region);
  if (!r || !rect) return FALSE;
  // Right and bottom are excluded, so a rectangle that only touches the region's edge does not
  // count.
  return r->Intersects(OrderedBox(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}

int16_t GetRgnBox(HRGN region, RECT* rect) {
  auto* r = Get<Region>(region);
  if (!r || !rect) return ERROR;
  // An empty region gives the rectangle 0, 0, 0, 0 and the type NULLREGION, not ERROR.
  Box box = r->Bounds();
  *rect = RECT{static_cast<int16_t>(box.left), static_cast<int16_t>(box.top), static_cast<int16_t>(box.right),
               static_cast<int16_t>(box.bottom)};
  return r->Type();
}
