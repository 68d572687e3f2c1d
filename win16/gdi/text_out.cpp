// Text output: TextOut and ExtTextOut place the engine's text run by the text alignment and
// paint its cells, glyphs and decorations through the clip region.
#include "win16/gdi/gdi.h"

#include "win16/gdi/font/font_engine.h"

#include <algorithm>
#include <vector>

namespace win16::gdi {
namespace {

using font::DevicePoint;
using font::DeviceQuad;
using font::TextRun;

// Corners run round the parallelogram: origin, end of `along`, the corner opposite the origin, end
// of `down`. LayOut reads corner 3 minus corner 0 as the cell's downward vector, so this order
// must hold.
DeviceQuad MakeQuad(DevicePoint origin, DevicePoint along, DevicePoint down) {
  return font::QuadFromCorners(origin, {origin.x + along.x, origin.y + along.y},
                               {origin.x + along.x + down.x, origin.y + along.y + down.y},
                               {origin.x + down.x, origin.y + down.y});
}

// The stored bounds move with the corners, so they go on describing the same quad without being
// computed again.
void Shift(DeviceQuad& q, int32_t dx, int32_t dy) {
  for (DevicePoint& p : q.corner) p = {p.x + dx, p.y + dy};
  q.bounds = {q.bounds.left + dx, q.bounds.top + dy, q.bounds.right + dx, q.bounds.bottom + dy};
}

// Moves everything the run holds in coordinates. PlacedRun's `along` and `down` are vectors and
// stay as they are, so alignment and the new current position can still be worked out from them.
void Shift(TextRun& run, int32_t dx, int32_t dy) {
  for (font::PlacedGlyph& g : run.glyphs) {
    g.x += dx;
    g.y += dy;
  }
  Shift(run.cell, dx, dy);
  for (DeviceQuad& q : run.decorations) Shift(q, dx, dy);
  run.end = {run.end.x + dx, run.end.y + dy};
}

// The run with the first cell's top-left at (0, 0). `along` spans the run on the baseline and
// `down` the cell's height, both rotated with the escapement.
struct PlacedRun {
  // Laid out around (0, 0) first; OutputText then shifts it to its place on the surface.
  TextRun run;
  DevicePoint along;
  DevicePoint down;
};

// ExtTextOut's spacing: each character starts where the advances before it end, along the
// direction the plain run takes.
void SpaceCharacters(const font::RealizedFont& font, const Mapping& m, const char* text, size_t n,
                     const int16_t* dx, PlacedRun& placed) {
  // The plain run's length is the divisor that turns an advance into a step along `unit`. At zero
  // there is no direction to follow, so the plain layout stands and dx has no effect.
  int32_t extent = font::MeasureText(font, text, n).cx;
  if (extent == 0) return;
  // Copied because `along` is replaced below by the spaced run's vector, while each step still
  // needs the plain one.
  DevicePoint unit = placed.along;
  TextRun part;
  placed.run.glyphs.clear();
  placed.run.decorations.clear();
  int64_t advance = 0;
  for (size_t i = 0; i < n; ++i) {
    // Each start comes from the total advance, not from the previous start, so truncation does not
    // build up along a rotated run. With extent 40, unit (0, -40) and dx {10, 15}, the characters
    // start at (0, 0) and (0, -10), and the run ends at (0, -25).
    auto x = static_cast<int32_t>(advance * unit.x / extent);
    auto y = static_cast<int32_t>(advance * unit.y / extent);
    font::LayoutText(font, text + i, 1, x, y, part);
    placed.run.glyphs.insert(placed.run.glyphs.end(), part.glyphs.begin(), part.glyphs.end());
    placed.run.decorations.insert(placed.run.decorations.end(), part.decorations.begin(), part.decorations.end());
    // The conversion returns a magnitude, so the sign of dx is put back by hand; a negative entry
    // moves the next character backwards.
    int32_t step = TextLengthToDeviceX(m, dx[i]);
    advance += dx[i] < 0 ? -step : step;
  }
  // The cell, the end and `along` must all take the spaced length, since the background, the
  // alignment and the updated position are derived from them.
  placed.along = {static_cast<int32_t>(advance * unit.x / extent), static_cast<int32_t>(advance * unit.y / extent)};
  placed.run.cell = MakeQuad({0, 0}, placed.along, placed.down);
  placed.run.end = placed.along;
}

// Lays the text out into `placed`, whose lists are kept between calls so a label allocates nothing.
void LayOut(const font::RealizedFont& font, const Mapping& m, const char* text, size_t n, const int16_t* dx,
            PlacedRun& placed) {
  // Laid out from (0, 0), so the run's end point is itself the vector along the baseline.
  font::LayoutText(font, text, n, 0, 0, placed.run);
  placed.along = placed.run.end;
  const DeviceQuad& cell = placed.run.cell;
  // Taken before SpaceCharacters runs, which needs `down` to rebuild the cell.
  placed.down = {cell.corner[3].x - cell.corner[0].x, cell.corner[3].y - cell.corner[0].y};
  if (dx && n > 0) SpaceCharacters(font, m, text, n, dx, placed);
}

// Scales in 64 bits and truncates towards zero; a zero denominator gives 0.
int32_t Part(int32_t v, int32_t num, int32_t den) { return den == 0 ? 0 : static_cast<int32_t>(int64_t(v) * num / den); }

// Where the first cell's top-left lies relative to the reference point the alignment names.
DevicePoint AlignmentOffset(UINT align, const PlacedRun& placed, const TEXTMETRIC& tm) {
  // With TA_RIGHT and TA_BASELINE, along (40, 0), down (0, 16), ascent 13 and height 16, the
  // offset is (-40, -13).
  DevicePoint offset{0, 0};
  // TA_CENTER has both horizontal alignment bits set, so it serves as the mask as well as a case;
  // TA_BASELINE does the same for the vertical bits below.
  switch (align & TA_CENTER) {
    case TA_RIGHT: offset = {-placed.along.x, -placed.along.y}; break;
    case TA_CENTER: offset = {-placed.along.x / 2, -placed.along.y / 2}; break;
    default: break;
  }
  switch (align & TA_BASELINE) {
    case TA_BOTTOM:
      offset.x -= placed.down.x;
      offset.y -= placed.down.y;
      break;
    case TA_BASELINE:
      offset.x -= Part(placed.down.x, tm.tmAscent, tm.tmHeight);
      offset.y -= Part(placed.down.y, tm.tmAscent, tm.tmHeight);
      break;
    default: break;
  }
  return offset;
}

// Filled as a polygon so that rotated cells and decorations work too; right and bottom edges are
// left out by the fill convention.
void PaintQuad(Surface& surface, const Region& clip, const DeviceQuad& quad, uint32_t color) {
  IntPoint corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = {quad.corner[i].x, quad.corner[i].y};
  int32_t count = 4;
  Paint paint;
  paint.color = color;
  PaintRegion(surface, Region::Combine(PolygonRegion(corners, &count, 1, false), clip, RegionOp::And), paint);
}

// Takes one of three routes per glyph: whole spans when it lies inside a box clip, spans cut to
// the box when it crosses the edge, and a test of each pixel when the clip is complex.
void PaintGlyphs(Surface& surface, const Region& clip, const TextRun& run, uint32_t color) {
  if (clip.Empty()) return;
  Box bounds = clip.Bounds();
  bool simple = clip.Type() == SIMPLEREGION;
  const size_t stride = static_cast<size_t>(surface.width);
  for (const font::PlacedGlyph& placed : run.glyphs) {
    const font::Glyph& glyph = *placed.glyph;
    // A glyph wholly inside a box clip, as nearly every label's is: its spans need no cutting.
    if (simple && placed.x >= bounds.left && placed.y >= bounds.top && placed.x + glyph.width <= bounds.right &&
        placed.y + glyph.height <= bounds.bottom) {
      // A glyph of zero height can pass the test above with its y equal to the clip's bottom, so
      // one without ink leaves before a row is looked up.
      if (glyph.ink.empty()) continue;
      uint32_t* origin = surface.Row(placed.y) + placed.x;
      for (const font::InkSpan& span : glyph.ink)
        FillPixels(origin + span.row * stride + span.left, span.right - span.left, color);
      continue;
    }
    for (const font::InkSpan& span : glyph.ink) {
      int32_t y = placed.y + span.row;
      // Must precede the row lookup, as a glyph may reach above or below the clip.
      if (y < bounds.top || y >= bounds.bottom) continue;
      int32_t x0 = placed.x + span.left, x1 = placed.x + span.right;
      uint32_t* out = surface.Row(y);
      if (simple) {
        x0 = std::max(x0, bounds.left);
        x1 = std::min(x1, bounds.right);
        if (x0 < x1) FillPixels(out + x0, x1 - x0, color);
        continue;
      }
      for (int32_t x = x0; x < x1; ++x)
        if (clip.Contains(x, y)) out[x] = color;
    }
  }
}

// The mapping may flip either axis, so the mapped corners are put in order; otherwise the box
// would count as empty.
Box SurfaceRect(Dc& dc, const Box& area, const RECT& rect) {
  IntPoint a = ToDevice(dc.state.mapping, rect.left, rect.top);
  IntPoint b = ToDevice(dc.state.mapping, rect.right, rect.bottom);
  return Box{std::min(a.x, b.x) + area.left, std::min(a.y, b.y) + area.top, std::max(a.x, b.x) + area.left,
             std::max(a.y, b.y) + area.top};
}

// The new current position of TA_UPDATECP: past the run's far end from the reference point.
void UpdatePosition(Dc& dc, const Box& area, DevicePoint reference, const PlacedRun& placed) {
  // Works from the reference point and `along`, not from the run's end, which already includes the
  // alignment offset. Right-aligned text moves the position back by its length, and centred text
  // leaves it where it was.
  DevicePoint end = reference;
  switch (dc.state.textAlign & TA_CENTER) {
    case TA_RIGHT: end = {reference.x - placed.along.x, reference.y - placed.along.y}; break;
    case TA_CENTER: break;
    default: end = {reference.x + placed.along.x, reference.y + placed.along.y}; break;
  }
  IntPoint logical = ToLogical(dc.state.mapping, end.x - area.left, end.y - area.top);
  dc.state.position = POINT{static_cast<int16_t>(logical.x), static_cast<int16_t>(logical.y)};
}

BOOL OutputText(HDC hdc, int16_t x, int16_t y, UINT options, const RECT* rect, const char* text, int32_t count,
                const int16_t* dx, bool extended) {
  Dc* dc = FindDc(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  // Must come before the font lookup, because DcFont returns null for a DC with a recorder.
  // Coordinates are recorded as passed, before any mapping.
  if (dc->recorder) {
    if (extended) dc->recorder->RecordExtTextOut(x, y, options, rect, text, static_cast<int16_t>(count), dx);
    else dc->recorder->RecordTextOut(x, y, text, static_cast<int16_t>(count));
    return TRUE;
  }
  const font::RealizedFont* font = DcFont(*dc);
  Surface* surface = DcSurface(*dc);
  if (!font || (!surface && !dc->vector)) return FALSE;
  Box area = DcArea(*dc);
  bool updateCp = (dc->state.textAlign & TA_UPDATECP) != 0;
  // Under TA_UPDATECP the caller's x and y are ignored in favour of the current position.
  POINT logical = updateCp ? dc->state.position : POINT{x, y};
  IntPoint device = ToDevice(dc->state.mapping, logical.x, logical.y);
  DevicePoint reference{device.x + area.left, device.y + area.top};
  // Text output never draws text again before it returns; the layer runs on its task's one thread.
  static PlacedRun placed;
  LayOut(*font, dc->state.mapping, text, static_cast<size_t>(count), dx, placed);
  DevicePoint offset = AlignmentOffset(dc->state.textAlign, placed, font->metrics);
  Shift(placed.run, reference.x + offset.x, reference.y + offset.y);

  const Region& effective = EffectiveClip(*dc);
  Box box{};
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) box = SurfaceRect(*dc, area, *rect);
  if (dc->vector) {
    bool opaque = rect && (options & ETO_OPAQUE), clipped = rect && (options & ETO_CLIPPED);
    // Absent rectangles go as null, so an empty box can be told from no box. The position advances
    // below whether or not the text was drawn.
    bool drawn = dc->vector->Text(*dc, *font, placed.run, text, static_cast<size_t>(count), dx,
                                  opaque ? &box : nullptr, clipped ? &box : nullptr);
    if (updateCp) UpdatePosition(*dc, area, reference, placed);
    return drawn ? TRUE : FALSE;
  }
  Region clipped;
  if (rect && (options & ETO_CLIPPED)) clipped = effective.Clipped(box);
  // Refers to the effective clip directly unless it was cut, which saves copying a region for
  // plain text.
  const Region& clip = rect && (options & ETO_CLIPPED) ? clipped : effective;
  // Painted from back to front: rectangle, cell background, glyphs, decorations. The rectangle
  // does not depend on count, so a call with no text can still fill it.
  if (rect && (options & ETO_OPAQUE)) {
    Paint paint;
    paint.color = surface->Map(dc->state.bkColor);
    PaintRegion(*surface, Region::Combine(Region::FromBox(box), clip, RegionOp::And), paint);
  }
  if (dc->state.bkMode == OPAQUE && count > 0) PaintQuad(*surface, clip, placed.run.cell, surface->Map(dc->state.bkColor));
  uint32_t ink = surface->Map(dc->state.textColor);
  PaintGlyphs(*surface, clip, placed.run, ink);
  for (const DeviceQuad& q : placed.run.decorations) PaintQuad(*surface, clip, q, ink);
  if (updateCp) UpdatePosition(*dc, area, reference, placed);
  return TRUE;
}

}  // namespace
}  // namespace win16::gdi

BOOL TextOut(HDC hdc, int16_t x, int16_t y, const char* text, int16_t count) {
  return win16::gdi::OutputText(hdc, x, y, 0, nullptr, text, count, nullptr, false);
}

BOOL ExtTextOut(HDC hdc, int16_t x, int16_t y, UINT options, const RECT* rect, const char* text, UINT count,
                const int16_t* dx) {
  // The count is later narrowed to int16_t for a recorder; this bound keeps it from turning
  // negative there.
  if (count > 0x7FFF) return FALSE;
  return win16::gdi::OutputText(hdc, x, y, options, rect, text, static_cast<int32_t>(count), dx, true);
}
