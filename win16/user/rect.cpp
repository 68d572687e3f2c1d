// Rectangles: USER's fills and frames on a DC, and the RECT helpers.
#include "win16/gdi/gdi.h"

#include "win16_user.h"

#include <algorithm>

using namespace win16::gdi;

namespace {

// A logical RECT on the DC's surface, ordered.
bool SurfaceRect(HDC hdc, const RECT* rect, Dc** dc, Box* box) {
  *dc = FindDc(hdc);
  // Callers must not use the box after a false result, as it has not been filled in.
  if (!*dc || !rect) return false;
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  // Maps from logical to device units. The DC's area is then added to reach surface positions, and
  // min and max put the edges in order, because a mapping may flip an axis. Device rows 50 and 10
  // in an area whose top is 100 become 110 to 150.
  LPtoDP(hdc, corners, 2);
  Box area = DcArea(**dc);
  *box = Box{std::min(corners[0].x, corners[1].x) + area.left, std::min(corners[0].y, corners[1].y) + area.top,
             std::max(corners[0].x, corners[1].x) + area.left, std::max(corners[0].y, corners[1].y) + area.top};
  return true;
}

}  // namespace

// Returns 0 for an unknown DC, a null rectangle or a handle that is not a brush.
int16_t FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Dc* dc;
  Box box;
  if (!SurfaceRect(hdc, rect, &dc, &box) || !Get<BrushObject>(brush)) return 0;
  // With a recorder the fill goes through SelectObject and PatBlt in logical units, not straight
  // to the surface. The previous brush is selected again afterwards.
  if (dc->recorder) {
    HGDIOBJ previous = SelectObject(hdc, brush);
    PatBlt(hdc, rect->left, rect->top, static_cast<int16_t>(rect->right - rect->left),
           static_cast<int16_t>(rect->bottom - rect->top), PATCOPY);
    SelectObject(hdc, previous);
    return 1;
  }
  return PatternBlt(*dc, box, 0xF0, brush) ? 1 : 0;
}

int16_t FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Dc* dc;
  Box box;
  if (!SurfaceRect(hdc, rect, &dc, &box) || !Get<BrushObject>(brush)) return 0;
  // Nothing to draw in an empty box still counts as success.
  if (box.Empty()) return 1;
  // The upright sides leave out the top and bottom rows, so corners are not painted twice. A box
  // of 10 by 10 gets 10 + 10 + 8 + 8 = 36 pixels. The box is in device units, so the border is one
  // pixel wide under any mapping.
  Box sides[4] = {{box.left, box.top, box.right, box.top + 1},
                  {box.left, box.bottom - 1, box.right, box.bottom},
                  {box.left, box.top + 1, box.left + 1, box.bottom - 1},
                  {box.right - 1, box.top + 1, box.right, box.bottom - 1}};
  for (const Box& side : sides) PatternBlt(*dc, side, 0xF0, brush);
  return 1;
}

// Works on the ordered box, so a rectangle given backwards is inverted too.
void InvertRect(HDC hdc, const RECT* rect) {
  Dc* dc;
  Box box;
  if (SurfaceRect(hdc, rect, &dc, &box)) PatternBlt(*dc, box, 0x55, 0);
}

void SetRect(RECT* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (rect) *rect = RECT{left, top, right, bottom};
}
void SetRectEmpty(RECT* rect) { SetRect(rect, 0, 0, 0, 0); }
void CopyRect(RECT* dest, const RECT* src) {
  if (dest && src) *dest = *src;
}
// A null rectangle counts as empty, and so does one whose edges meet or cross.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->left >= rect->right || rect->top >= rect->bottom; }
// Left and top are inside, right and bottom outside: 0, 0, 10, 10 holds 9, 9 but not 10, 10.
// Neighbouring rectangles thus share no point.
BOOL PtInRect(const RECT* rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
// Sums are made in int and cut back to 16 bits, with no check for overflow.
void OffsetRect(RECT* rect, int16_t x, int16_t y) {
  if (!rect) return;
  *rect = RECT{static_cast<int16_t>(rect->left + x), static_cast<int16_t>(rect->top + y),
               static_cast<int16_t>(rect->right + x), static_cast<int16_t>(rect->bottom + y)};
}
// Negative amounts shrink, and may cross the edges: 0 to 10 with -6 becomes 6 to 4, which
// IsRectEmpty takes as empty.
void InflateRect(RECT* rect, int16_t x, int16_t y) {
  if (!rect) return;
  *rect = RECT{static_cast<int16_t>(rect->left - x), static_cast<int16_t>(rect->top - y),
               static_cast<int16_t>(rect->right + x), static_cast<int16_t>(rect->bottom + y)};
}
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // Worked out in a local, so dest may be a or b. Rectangles that merely touch, 0 to 10 and 10 to
  // 20, give 10 to 10, and dest is then set to zeros.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dest);
    return FALSE;
  }
  *dest = r;
  return TRUE;
}
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // An empty rectangle is left out, so its position does not stretch the result. If both are
  // empty, dest receives b and the result is FALSE.
  if (IsRectEmpty(a)) {
    *dest = *b;
  } else if (IsRectEmpty(b)) {
    *dest = *a;
  } else {
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dest);
}
// Compares coordinates, so two empty rectangles in different places differ. A null on either side
// gives FALSE, even if both are null.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
