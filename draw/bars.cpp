// Box table, depth classes, the exchange sort and the faces of each box.
#include "draw/bars.h"

#include "draw/decorations.h"
#include "draw/face.h"
#include "draw/planes.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kdx {

namespace {

void PutBox(KDXINFO& info, int16_t& n, int16_t x, int16_t y, int16_t z, int16_t w, int16_t h, int16_t d,
            int16_t bar, int16_t kind) {
  info.boxes[n] = KDXBOX{x, y, z, w, h, d, 0, bar, kind};
  ++n;
}

// -1 when a comes first along an axis, 1 when b does, 0 when equal; ascending for a
// non-negative angle, descending for a negative one.
int Compare(int16_t a, int16_t b, int16_t angle) {
  if (a == b) return 0;
  bool aFirst = angle >= 0 ? a < b : a > b;
  return aFirst ? -1 : 1;
}

// The boxes of the classes lo..hi in draw order, then their descriptions.
void DrawClass(KDXINFO& info, int16_t lo, int16_t hi) {
  for (int16_t i = 0; i < info.boxCount; ++i) {
    const KDXBOX& box = info.boxes[info.drawOrder[i]];
    if (box.depthClass >= lo && box.depthClass <= hi) DrawBox(info, info.drawOrder[i]);
  }
  for (int16_t i = 0; i < info.boxCount; ++i) {
    const KDXBOX& box = info.boxes[info.drawOrder[i]];
    if (box.depthClass >= lo && box.depthClass <= hi) DrawDescription(info, info.drawOrder[i]);
  }
}

}  // namespace

int16_t BuildBoxTable(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  int16_t n = 0;
  if (h.barCount > 0) {
    const KDXBAR* bars = ChartBars(h);
    const KDXBARLAYOUT* layouts = BarLayouts(info, h.barCount);
    for (int16_t j = 0; j < h.barCount; ++j) {
      const KDXBAR& b = bars[j];
      const KDXBARLAYOUT& l = layouts[j];
      if (b.openLength > 0) PutBox(info, n, l.openX, l.openY, l.z, l.openWidth, l.openHeight, l.depth, j, BOX_OPEN_MARKER);
      if (b.closeLength > 0)
        PutBox(info, n, l.closeX, l.closeY, l.z, l.closeWidth, l.closeHeight, l.depth, j, BOX_CLOSE_MARKER);
      if (h.barAxis == 0 && l.y < 0 && l.y + l.height > 0) {
        PutBox(info, n, l.x, l.y, l.z, l.width, static_cast<int16_t>(-l.y), l.depth, j, BOX_LOWER_PART);
        PutBox(info, n, l.x, 0, l.z, l.width, static_cast<int16_t>(l.height + l.y), l.depth, j, BOX_UPPER_PART);
      } else if (h.barAxis != 0 && l.x < 0 && l.x + l.width > 0) {
        PutBox(info, n, l.x, l.y, l.z, static_cast<int16_t>(-l.x), l.height, l.depth, j, BOX_LOWER_PART);
        PutBox(info, n, 0, l.y, l.z, static_cast<int16_t>(l.width + l.x), l.height, l.depth, j, BOX_UPPER_PART);
      } else {
        PutBox(info, n, l.x, l.y, l.z, l.width, l.height, l.depth, j, BOX_WHOLE_BODY);
      }
    }
  }
  info.boxCount = n;
  return 1;
}

void ClassifyBoxes(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  for (int16_t i = 0; i < info.boxCount; ++i) {
    KDXBOX& box = info.boxes[i];
    bool nearX = h.viewAngleH >= 0 ? box.x >= 0 : box.x < 0;
    bool nearY = h.viewAngleV >= 0 ? box.y >= 0 : box.y < 0;
    box.depthClass = nearX ? (nearY ? 1 : 2) : (nearY ? 3 : 4);
  }
}

int16_t BoxBefore(const KDXINFO& info, const KDXBOX& a, const KDXBOX& b) {
  if (a.depthClass != b.depthClass) return a.depthClass > b.depthClass ? 1 : 0;
  const KDXHDR& h = ChartHeader(info);
  // Deeper boxes come first: a larger z sorts like a smaller x at a positive angle.
  int byX = Compare(a.x, b.x, h.viewAngleH);
  int byY = Compare(a.y, b.y, h.viewAngleV);
  int byZ = Compare(a.z, b.z, -1);
  const int keys[3] = {h.barAxis == 0 ? byX : byY, byZ, h.barAxis == 0 ? byY : byX};
  for (int k : keys)
    if (k) return k < 0 ? 1 : 0;
  return 0;
}

namespace {

// One key whose unsigned order is BoxBefore's: each field biased to unsigned, inverted where the
// field sorts descending, most significant first.
uint64_t Ascending(int16_t v) { return static_cast<uint16_t>(v) ^ 0x8000u; }
uint64_t Descending(int16_t v) { return 0xFFFFu - Ascending(v); }
uint64_t ByAngle(int16_t v, int16_t angle) { return angle >= 0 ? Ascending(v) : Descending(v); }

uint64_t SortKey(const KDXHDR& h, const KDXBOX& box) {
  uint64_t byX = ByAngle(box.x, h.viewAngleH), byY = ByAngle(box.y, h.viewAngleV);
  uint64_t first = h.barAxis == 0 ? byX : byY, last = h.barAxis == 0 ? byY : byX;
  return Descending(box.depthClass) << 48 | first << 32 | Descending(box.z) << 16 | last;
}

}  // namespace

void SortBoxes(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  uint64_t keys[kMaxBoxes];
  // Distinct keys have one ascending order, whichever sort finds it; only ties need the
  // exchange sort's own order, so a chart without them is sorted in n log n.
  std::pair<uint64_t, int16_t> keyed[kMaxBoxes];
  for (int16_t i = 0; i < info.boxCount; ++i) {
    info.drawOrder[i] = i;
    keys[i] = SortKey(h, info.boxes[i]);
    keyed[i] = {keys[i], i};
  }
  std::sort(keyed, keyed + info.boxCount);
  bool tied = false;
  for (int16_t i = 1; i < info.boxCount && !tied; ++i) tied = keyed[i].first == keyed[i - 1].first;
  if (!tied) {
    for (int16_t i = 0; i < info.boxCount; ++i) info.drawOrder[i] = keyed[i].second;
    return;
  }
  // The exchange sort itself, on keys that travel with their indices; position i's key is held
  // aside while later ones are compared with it.
  for (int16_t i = 0; i < info.boxCount; ++i) {
    uint64_t least = keys[i];
    for (int16_t j = static_cast<int16_t>(i + 1); j < info.boxCount; ++j)
      if (keys[j] < least) {
        std::swap(least, keys[j]);
        std::swap(info.drawOrder[i], info.drawOrder[j]);
      }
    keys[i] = least;
  }
}

int16_t DrawBars(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  ClassifyBoxes(info);
  SortBoxes(info);
  bool right = h.viewAngleH >= 0, up = h.viewAngleV >= 0;
  DrawClass(info, 4, 4);
  DrawHorizontalAxisPlane(info, right ? PLANE_LEFT : PLANE_RIGHT);
  DrawVerticalAxisPlane(info, up ? PLANE_BOTTOM : PLANE_TOP);
  DrawClass(info, 2, 3);
  DrawHorizontalAxisPlane(info, right ? PLANE_RIGHT : PLANE_LEFT);
  DrawVerticalAxisPlane(info, up ? PLANE_TOP : PLANE_BOTTOM);
  DrawClass(info, 1, 1);
  return 1;
}

int16_t DrawBox(KDXINFO& info, int16_t box) {
  const KDXHDR& h = ChartHeader(info);
  const KDXBAR& b = ChartBars(h)[info.boxes[box].bar];
  if (b.shadow) {
    DrawBoxFace(info, box, FACE_BACK);
    DrawBoxFace(info, box, FACE_FRONT);
    return 1;
  }
  bool right = h.viewAngleH >= 0, up = h.viewAngleV >= 0;
  if (!b.solid) DrawBoxFace(info, box, right ? FACE_LEFT : FACE_RIGHT);
  DrawBoxFace(info, box, right ? FACE_RIGHT : FACE_LEFT);
  if (!b.solid) DrawBoxFace(info, box, up ? FACE_BOTTOM : FACE_TOP);
  DrawBoxFace(info, box, up ? FACE_TOP : FACE_BOTTOM);
  DrawBoxFace(info, box, FACE_FRONT);
  return 1;
}

int16_t DrawBoxFace(KDXINFO& info, int16_t index, FaceSide side) {
  const KDXBOX& box = info.boxes[index];
  const KDXHDR& h = ChartHeader(info);
  const KDXBAR& bar = ChartBars(h)[box.bar];
  const KDXBARLAYOUT& layout = BarLayouts(info, h.barCount)[box.bar];
  info.currentPositionId = box.bar;
  int16_t x = box.x, y = box.y, z = box.z;
  int16_t x2 = static_cast<int16_t>(x + box.width), y2 = static_cast<int16_t>(y + box.height);
  int16_t z2 = static_cast<int16_t>(z + box.depth);
  POINT3D c[4];
  switch (side) {
    case FACE_FRONT: c[0] = {x, y, z}, c[1] = {x, y2, z}, c[2] = {x2, y2, z}, c[3] = {x2, y, z}; break;
    case FACE_LEFT: c[0] = {x, y, z}, c[1] = {x, y2, z}, c[2] = {x, y2, z2}, c[3] = {x, y, z2}; break;
    case FACE_RIGHT: c[0] = {x2, y, z}, c[1] = {x2, y2, z}, c[2] = {x2, y2, z2}, c[3] = {x2, y, z2}; break;
    case FACE_BOTTOM: c[0] = {x, y, z}, c[1] = {x2, y, z}, c[2] = {x2, y, z2}, c[3] = {x, y, z2}; break;
    case FACE_TOP: c[0] = {x, y2, z}, c[1] = {x, y2, z2}, c[2] = {x2, y2, z2}, c[3] = {x2, y2, z}; break;
    default: c[0] = {x, y, z2}, c[1] = {x, y2, z2}, c[2] = {x2, y2, z2}, c[3] = {x2, y, z2}; break;  // FACE_BACK
  }
  HBRUSH brush = side == FACE_FRONT ? layout.frontBrush : layout.sideBrush;
  DrawFace(info, c, bar.outlineColor, bar.solid ? brush : 0);
  // The labels go on top of every face, so no face of their own box covers them.
  if (box.kind == BOX_WHOLE_BODY) {
    DrawValueLabel(info, index, LABEL_LOW);
    DrawValueLabel(info, index, LABEL_HIGH);
  } else {
    DrawValueLabel(info, index, static_cast<LabelType>(box.kind));
  }
  return 1;
}

}  // namespace kdx
