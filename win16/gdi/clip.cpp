// The clip region of a DC: selecting, narrowing and asking it. It is kept in device units.
#include "win16/gdi/gdi.h"

#include "win16/gdi/record.h"

#include <algorithm>

using namespace win16::gdi;

namespace {

// Without a clip region a DC may draw on its whole device area.
Region CurrentClip(Dc& dc) {
  if (dc.state.clip) return *dc.state.clip;
  // The clip is kept relative to the DC's own corner, so the area is moved to the origin: a window
  // at {100, 50, 300, 200} gives {0, 0, 200, 150}. EffectiveClip adds the corner back.
  Box area = DcArea(dc);
  return Region::FromBox(Box{0, 0, area.right - area.left, area.bottom - area.top});
}

// The new region replaces the old one instead of changing it, because saved states may share that
// one. The raised clipVersion makes EffectiveClip drop its cached result; without it drawing would
// go on with the old clip.
int16_t SetClip(Dc& dc, Region clip) {
  int16_t type = clip.Type();
  dc.state.clip = std::make_shared<const Region>(std::move(clip));
  ++dc.clipVersion;
  return type;
}

Box DeviceBox(Dc& dc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  // The mapping may flip an axis, so the mapped corners are sorted before they form a box.
  IntPoint a = ToDevice(dc.state.mapping, left, top), b = ToDevice(dc.state.mapping, right, bottom);
  return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Dc* ClipDc(HDC hdc, WORD function, std::initializer_list<int16_t> params) {
  Dc* dc = FindDc(hdc);
  if (dc && dc->recorder) dc->recorder->Record(function, params);
  return dc;
}

}  // namespace

int16_t SelectClipRgn(HDC hdc, HRGN region) {
  Dc* dc = ClipDc(hdc, META_SELECTCLIPREGION, {static_cast<int16_t>(region)});
  if (!dc) return ERROR;
  // Handle 0 removes the clip altogether. The version must still change, or the cached clip would
  // stay in force.
  if (region == 0) {
    dc->state.clip.reset();
    ++dc->clipVersion;
    return SIMPLEREGION;
  }
  auto* r = Get<Region>(region);
  if (!r) return ERROR;
  return SetClip(*dc, *r);
}

int16_t IntersectClipRect(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Dc* dc = ClipDc(hdc, META_INTERSECTCLIPRECT, {left, top, right, bottom});
  if (!dc) return ERROR;
  return SetClip(*dc, CurrentClip(*dc).Clipped(DeviceBox(*dc, left, top, right, bottom)));
}

int16_t ExcludeClipRect(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Dc* dc = ClipDc(hdc, META_EXCLUDECLIPRECT, {left, top, right, bottom});
  if (!dc) return ERROR;
  Region cut = Region::FromBox(DeviceBox(*dc, left, top, right, bottom));
  return SetClip(*dc, Region::Combine(CurrentClip(*dc), cut, RegionOp::Diff));
}

int16_t OffsetClipRgn(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = ClipDc(hdc, META_OFFSETCLIPRGN, {x, y});
  if (!dc) return ERROR;
  // Only the distance counts, so the image of (0, 0) is subtracted to cancel the mapping's origin.
  // If logical 0 maps to 10 and 5 to 20, the clip moves by 10.
  IntPoint origin = ToDevice(dc->state.mapping, 0, 0), moved = ToDevice(dc->state.mapping, x, y);
  Region clip = CurrentClip(*dc);
  clip.Offset(moved.x - origin.x, moved.y - origin.y);
  return SetClip(*dc, std::move(clip));
}

int16_t GetClipBox(HDC hdc, RECT* rect) {
  Dc* dc = FindDc(hdc);
  if (!dc || !rect) return ERROR;
  const Region& clip = EffectiveClip(*dc);
  Box area = DcArea(*dc);
  Box box = clip.Bounds();
  // Bounds are in surface coordinates; taking off the area's corner makes them relative to the DC
  // before the mapping is undone.
  IntPoint a = ToLogical(dc->state.mapping, box.left - area.left, box.top - area.top);
  IntPoint b = ToLogical(dc->state.mapping, box.right - area.left, box.bottom - area.top);
  *rect = RECT{static_cast<int16_t>(std::min(a.x, b.x)), static_cast<int16_t>(std::min(a.y, b.y)),
               static_cast<int16_t>(std::max(a.x, b.x)), static_cast<int16_t>(std::max(a.y, b.y))};
  return clip.Type();
}

BOOL PtVisible(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Box area = DcArea(*dc);
  IntPoint p = ToDevice(dc->state.mapping, x, y);
  return EffectiveClip(*dc).Contains(p.x + area.left, p.y + area.top) ? TRUE : FALSE;
}
