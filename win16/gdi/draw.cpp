// Drawing calls: lines, polygons, rectangles, ellipses, pixels, PatBlt and region fills.
#include "win16/gdi/gdi.h"

#include "win16/gdi/record.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace win16::gdi {
namespace {

IntPoint ToSurface(Dc& dc, const Box& area, int32_t x, int32_t y) {
  IntPoint p = ToDevice(dc.state.mapping, x, y);
  return IntPoint{p.x + area.left, p.y + area.top};
}

// A logical rectangle on the surface, ordered so left <= right and top <= bottom.
Box SurfaceBox(Dc& dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Box area = DcArea(dc);
  IntPoint a = ToSurface(dc, area, left, top), b = ToSurface(dc, area, right, bottom);
  return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void FillShape(Dc& dc, const Region& shape, HBRUSH brush) {
  if (dc.vector) {
    dc.vector->FillRegion(dc, shape, brush, dc.state.rop2);
    return;
  }
  Paint paint;
  Surface* surface = DcSurface(dc);
  if (!surface || !BrushPaint(dc, brush, paint)) return;
  PaintRegion(*surface, Region::Combine(shape, EffectiveClip(dc), RegionOp::And), paint);
}

void PaintPen(Dc& dc, const Region& shape) {
  auto* pen = Get<PenObject>(dc.state.pen);
  Surface* surface = DcSurface(dc);
  if (!pen || !surface) return;
  Paint paint;
  paint.color = surface->Map(pen->log.lopnColor);
  paint.rop2 = dc.state.rop2;
  PaintRegion(*surface, Region::Combine(shape, EffectiveClip(dc), RegionOp::And), paint);
}

// The device width of the selected pen; 0 for the null pen.
int32_t PenWidth(Dc& dc, UINT* style) {
  auto* pen = Get<PenObject>(dc.state.pen);
  if (!pen || pen->log.lopnStyle == PS_NULL) return 0;
  *style = pen->log.lopnStyle;
  return std::max<int32_t>(1, PenWidthToDevice(dc.state.mapping, pen->log.lopnWidth.x));
}

// A pen of width w centred on the outline that runs through the box's first and last pixels:
// an even width puts its extra pixel outside on the top and left, inside on the right and
// bottom. An inside-frame pen keeps the whole stroke within the box.
void FrameBoxes(const Box& box, int32_t w, UINT style, Box* outer, Box* inner) {
  int32_t before = style == PS_INSIDEFRAME ? 0 : w / 2, after = style == PS_INSIDEFRAME ? 0 : (w - 1) / 2;
  *outer = Box{box.left - before, box.top - before, box.right + after, box.bottom + after};
  *inner = Box{outer->left + w, outer->top + w, outer->right - w, outer->bottom - w};
}

// A wide frame's outer corners are rounded as the pen's own round shape, w pixels across.
Region RoundedCorners(const Box& b, int32_t w) {
  Region cut;
  int32_t q = w / 2;  // the quarter of the pen's shape that lies outside the frame's corner
  struct Corner {
    Box pen, outside;
  };
  const Corner corners[] = {
      {{b.left, b.top, b.left + w, b.top + w}, {b.left, b.top, b.left + q, b.top + q}},
      {{b.right - w, b.top, b.right, b.top + w}, {b.right - q, b.top, b.right, b.top + q}},
      {{b.left, b.bottom - w, b.left + w, b.bottom}, {b.left, b.bottom - q, b.left + q, b.bottom}},
      {{b.right - w, b.bottom - w, b.right, b.bottom}, {b.right - q, b.bottom - q, b.right, b.bottom}},
  };
  for (const Corner& c : corners) {
    Region outside = Region::Combine(Region::FromBox(c.outside), EllipseRegion(c.pen), RegionOp::Diff);
    cut = Region::Combine(cut, outside, RegionOp::Or);
  }
  return Region::Combine(Region::FromBox(b), cut, RegionOp::Diff);
}

bool Styled(UINT style) { return style >= PS_DASH && style <= PS_DASHDOTDOT; }

// Rows of a fill painted as they are scanned, cut to a one-box clip: the same pixels as the
// region anded with the clip, without building either region.
class ClippedRows final : public RowSink {
 public:
  ClippedRows(Surface& surface, const Box& clip, const Paint& paint) : surface_(surface), clip_(clip), paint_(paint) {
    int16_t rop = paint.rop2;
    solid_ = !paint.hatched && (rop == R2_COPYPEN || rop == R2_BLACK || rop == R2_WHITE || rop == R2_NOTCOPYPEN);
    if (solid_) value_ = Rop2(rop, paint.color, 0);
  }
  void Rows(int32_t top, int32_t bottom, const int32_t* xs, uint32_t count) override {
    int32_t from = std::max(top, clip_.top), to = std::min(bottom, clip_.bottom);
    if (solid_ && count == 2) {
      int32_t x0 = std::max(xs[0], clip_.left), x1 = std::min(xs[1], clip_.right);
      if (x0 >= x1 || from >= to) return;
      uint32_t* p = surface_.Row(from) + x0;
      const ptrdiff_t stride = surface_.width;
      const int32_t n = x1 - x0;
      const uint32_t value = value_;
      for (int32_t y = from; y < to; ++y, p += stride) FillPixels(p, n, value);
      return;
    }
    for (int32_t y = from; y < to; ++y) Row(y, xs, count);
  }
  void Row(int32_t y, const int32_t* xs, uint32_t count) override {
    if (y < clip_.top || y >= clip_.bottom) return;
    // A solid colour that ignores the destination, as PaintRow paints it, span by span.
    if (solid_) {
      uint32_t* row = surface_.Row(y);
      for (uint32_t i = 0; i < count; i += 2) {
        int32_t x0 = std::max(xs[i], clip_.left), x1 = std::min(xs[i + 1], clip_.right);
        if (x0 < x1) FillPixels(row + x0, x1 - x0, value_);
      }
      return;
    }
    cut_.clear();
    for (uint32_t i = 0; i < count; i += 2) {
      int32_t x0 = std::max(xs[i], clip_.left), x1 = std::min(xs[i + 1], clip_.right);
      if (x0 < x1) cut_.insert(cut_.end(), {x0, x1});
    }
    if (!cut_.empty()) PaintRow(surface_, y, cut_.data(), static_cast<uint32_t>(cut_.size()), paint_);
  }

 private:
  Surface& surface_;
  Box clip_;
  const Paint& paint_;
  bool solid_ = false;
  uint32_t value_ = 0;
  std::vector<int32_t> cut_;
};

void FillPolygons(Dc& dc, const IntPoint* device, const int32_t* sizes, int16_t polygons) {
  bool winding = dc.state.polyFillMode == WINDING;
  const Region& clip = EffectiveClip(dc);
  if (!clip.IsBox()) {
    FillShape(dc, PolygonRegion(device, sizes, polygons, winding), dc.state.brush);
    return;
  }
  Paint paint;
  Surface* surface = DcSurface(dc);
  if (!surface || !BrushPaint(dc, dc.state.brush, paint)) return;
  ClippedRows rows(*surface, clip.Bounds(), paint);
  ScanPolygon(device, sizes, polygons, winding, rows);
}

// An ellipse's outline pixels in the order Windows strokes them with a styled pen: anticlockwise
// on the screen (upwards first) from the middle of the right side.
std::vector<IntPoint> AnticlockwisePath(const Region& outline, const Box& box) {
  // Twice the offset from the centre, so the centre of an even box stays whole.
  int32_t cx = box.left + box.right - 1, cy = box.top + box.bottom - 1;
  struct Step {
    double angle;
    IntPoint p;
  };
  std::vector<Step> steps;
  for (const Band& band : outline.Bands()) {
    const int32_t* xs = outline.Spans(band);
    for (int32_t y = band.top; y < band.bottom; ++y)
      for (uint32_t i = 0; i < band.count; i += 2)
        for (int32_t x = xs[i]; x < xs[i + 1]; ++x) {
          double angle = std::atan2(cy - 2.0 * y, 2.0 * x - cx);
          steps.push_back(Step{angle < 0 ? angle + 2 * std::numbers::pi : angle, IntPoint{x, y}});
        }
  }
  std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.angle < b.angle; });
  std::vector<IntPoint> path;
  for (const Step& s : steps) path.push_back(s.p);
  return path;
}

// An ellipse's outline in stroking order: the trace's own, or for a box too small to trace, its
// pixels by angle.
std::vector<IntPoint> StrokePath(const Region& outline, const Box& box) {
  std::vector<IntPoint> path = EllipsePath(box);
  return path.empty() ? AnticlockwisePath(outline, box) : path;
}

}  // namespace

bool DrawPolygons(Dc& dc, const POINT* points, const int16_t* counts, int16_t polygons) {
  Box area = DcArea(dc);
  // Kept between calls, so a face allocates nothing; drawing a polygon never draws another.
  static std::vector<IntPoint> device;
  static std::vector<int32_t> sizes;
  device.clear();
  sizes.clear();
  int32_t total = 0;
  for (int16_t i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return false;
    sizes.push_back(counts[i]);
    total += counts[i];
  }
  for (int32_t i = 0; i < total; ++i) device.push_back(ToSurface(dc, area, points[i].x, points[i].y));
  if (dc.vector) return dc.vector->Polygons(dc, device.data(), sizes.data(), polygons);
  FillPolygons(dc, device.data(), sizes.data(), polygons);
  const IntPoint* p = device.data();
  for (int32_t size : sizes) {
    DrawPolyline(dc, p, size, true);
    p += size;
  }
  return true;
}

}  // namespace win16::gdi

using namespace win16::gdi;

DWORD MoveTo(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  if (dc->recorder) dc->recorder->Record(META_MOVETO, {x, y});
  POINT previous = dc->state.position;
  dc->state.position = POINT{x, y};
  return MAKELONG(static_cast<WORD>(previous.x), static_cast<WORD>(previous.y));
}

BOOL LineTo(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  POINT from = dc->state.position;
  dc->state.position = POINT{x, y};
  if (dc->recorder) {
    dc->recorder->Record(META_LINETO, {x, y});
    return TRUE;
  }
  Box area = DcArea(*dc);
  IntPoint points[2] = {ToSurface(*dc, area, from.x, from.y), ToSurface(*dc, area, x, y)};
  DrawPolyline(*dc, points, 2);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int16_t count) {
  Dc* dc = FindDc(hdc);
  if (!dc || !points || count < 2) return FALSE;
  if (dc->recorder) {
    dc->recorder->RecordPoints(META_POLYLINE, points, &count, 1);
    return TRUE;
  }
  Box area = DcArea(*dc);
  std::vector<IntPoint> device;
  for (int16_t i = 0; i < count; ++i) device.push_back(ToSurface(*dc, area, points[i].x, points[i].y));
  DrawPolyline(*dc, device.data(), count);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int16_t count) {
  Dc* dc = FindDc(hdc);
  if (!dc || !points || count < 2) return FALSE;
  if (dc->recorder) {
    dc->recorder->RecordPoints(META_POLYGON, points, &count, 1);
    return TRUE;
  }
  return DrawPolygons(*dc, points, &count, 1) ? TRUE : FALSE;
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const int16_t* counts, int16_t polygons) {
  Dc* dc = FindDc(hdc);
  if (!dc || !points || !counts || polygons < 1) return FALSE;
  if (dc->recorder) {
    dc->recorder->RecordPoints(META_POLYPOLYGON, points, counts, polygons);
    return TRUE;
  }
  return DrawPolygons(*dc, points, counts, polygons) ? TRUE : FALSE;
}

BOOL Rectangle(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->recorder) {
    dc->recorder->Record(META_RECTANGLE, {left, top, right, bottom});
    return TRUE;
  }
  Box box = SurfaceBox(*dc, left, top, right, bottom);
  if (dc->vector) return dc->vector->Rectangle(*dc, box) ? TRUE : FALSE;
  UINT style = PS_SOLID;
  int32_t w = PenWidth(*dc, &style);
  if (w == 0) {
    // Without a pen the figure loses its right and bottom pixel as well.
    FillShape(*dc, Region::FromBox(Box{box.left, box.top, box.right - 1, box.bottom - 1}), dc->state.brush);
    return TRUE;
  }
  // A box without area draws nothing; nor does a one-pixel one with a thin pen, whose outline
  // has no length.
  if (box.Empty() || (w == 1 && box.right - box.left == 1 && box.bottom - box.top == 1)) return TRUE;
  Box outer, inner;
  FrameBoxes(box, w, style, &outer, &inner);
  FillShape(*dc, Region::FromBox(inner), dc->state.brush);
  if (w == 1 && Styled(style)) {
    // Windows strokes a styled frame from the top-right corner, leftwards first.
    IntPoint frame[5] = {{box.right - 1, box.top}, {box.left, box.top}, {box.left, box.bottom - 1},
                         {box.right - 1, box.bottom - 1}, {box.right - 1, box.top}};
    DrawPolyline(*dc, frame, 5);
    return TRUE;
  }
  Region pen = w > 1 ? RoundedCorners(outer, w) : Region::FromBox(outer);
  PaintPen(*dc, Region::Combine(pen, Region::FromBox(inner), RegionOp::Diff));
  return TRUE;
}

BOOL Ellipse(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->recorder) {
    dc->recorder->Record(META_ELLIPSE, {left, top, right, bottom});
    return TRUE;
  }
  Box box = SurfaceBox(*dc, left, top, right, bottom);
  if (dc->vector) return dc->vector->Ellipse(*dc, box) ? TRUE : FALSE;
  UINT style = PS_SOLID;
  int32_t w = PenWidth(*dc, &style);
  // Windows draws no one-pixel ellipse, unless a wide pen strokes it.
  if (box.right - box.left == 1 && box.bottom - box.top == 1 && w <= 1) return TRUE;
  if (w == 0) {
    // Up to two pixels across, the fill without a pen is the box less its last row and column.
    bool thin = box.right - box.left <= 2 || box.bottom - box.top <= 2;
    FillShape(*dc, thin ? Region::FromBox(Box{box.left, box.top, box.right - 1, box.bottom - 1}) : EllipseRegion(box),
              dc->state.brush);
    return TRUE;
  }
  if (w == 1) {
    // The brush fills the outline's pixels too, and the pen is drawn over them.
    Region outline = EllipseOutline(box);
    FillShape(*dc, EllipseRegion(box), dc->state.brush);
    if (Styled(style)) {
      std::vector<IntPoint> path = StrokePath(outline, box);
      DrawPenPath(*dc, path.data(), static_cast<int32_t>(path.size()));
    } else {
      PaintPen(*dc, outline);
    }
    return TRUE;
  }
  // A wide pen strokes the thin outline's pixels as a closed polyline, centred on them.
  Box centre = box;
  bool crossed = false;
  if (style == PS_INSIDEFRAME) {
    // Inset so the stroke fits the box. Where the pen is wider than the box the inset crosses
    // over: it is taken the other way round and Windows strokes that box's edge, not an ellipse.
    auto inset = [&](int32_t low, int32_t high, int32_t* from, int32_t* to) {
      int32_t first = low + w / 2, last = high - 1 - (w - 1) / 2;
      if (first > last) std::swap(first, last), crossed = true;
      *from = first;
      *to = last + 1;
    };
    inset(box.left, box.right, &centre.left, &centre.right);
    inset(box.top, box.bottom, &centre.top, &centre.bottom);
  }
  Region outline = EllipseOutline(centre);
  std::vector<IntPoint> path = crossed ? std::vector<IntPoint>{{centre.left, centre.top},
                                                               {centre.right - 1, centre.top},
                                                               {centre.right - 1, centre.bottom - 1},
                                                               {centre.left, centre.bottom - 1}}
                                       : StrokePath(outline, centre);
  Region stroke = WideStroke(path.data(), static_cast<int32_t>(path.size()), true, w);
  FillShape(*dc, Region::Combine(EllipseRegion(centre), stroke, RegionOp::Diff), dc->state.brush);
  PaintPen(*dc, stroke);
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int16_t x, int16_t y, COLORREF color) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0xFFFFFFFF;
  if (dc->recorder) {
    dc->recorder->Record(META_SETPIXEL, {x, y, static_cast<int16_t>(LOWORD(color)), static_cast<int16_t>(HIWORD(color))});
    return color;
  }
  Surface* surface = DcSurface(*dc);
  IntPoint p = ToSurface(*dc, DcArea(*dc), x, y);
  if (!surface || !EffectiveClip(*dc).Contains(p.x, p.y)) return 0xFFFFFFFF;
  uint32_t value = surface->Map(color);
  surface->Row(p.y)[p.x] = value;
  return value;
}

COLORREF GetPixel(HDC hdc, int16_t x, int16_t y) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0xFFFFFFFF;
  const Surface* surface = DcSurface(*dc);
  IntPoint p = ToSurface(*dc, DcArea(*dc), x, y);
  if (!surface || !EffectiveClip(*dc).Contains(p.x, p.y)) return 0xFFFFFFFF;
  return surface->Row(p.y)[p.x];
}

namespace {

// A ternary code that ignores the source is a binary one: bit (p * 2 + d) of the ROP2 table is
// bit (p * 4 + d) of the ternary one.
bool UsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

// Paint that sets every pixel of its region whatever was there: a colour copied or inverted, or
// a hatch with its gaps painted too.
bool PaintsOver(const Paint& paint) {
  int16_t rop = paint.rop2;
  bool ignoresDest = rop == R2_COPYPEN || rop == R2_BLACK || rop == R2_WHITE || rop == R2_NOTCOPYPEN;
  return ignoresDest && (!paint.hatched || paint.opaque);
}

int16_t PatternRop2(uint8_t rop) {
  int table = 0;
  for (int p = 0; p < 2; ++p)
    for (int d = 0; d < 2; ++d)
      if (rop & (1 << (p * 4 + d))) table |= 1 << (p * 2 + d);
  return static_cast<int16_t>(table + 1);
}

}  // namespace

namespace win16::gdi {

// PatBlt's work on surface coordinates, for PatBlt, FillRect and the pattern-only BitBlts.
bool PatternBlt(Dc& dc, const Box& box, uint8_t rop, HBRUSH brush) {
  if (UsesSource(rop)) return false;
  int16_t rop2 = PatternRop2(rop);
  if (dc.vector) return dc.vector->FillRegion(dc, Region::FromBox(box), brush, rop2);
  Surface* surface = DcSurface(dc);
  if (!surface) return false;
  Paint paint;
  bool needsPattern = rop2 != R2_BLACK && rop2 != R2_WHITE && rop2 != R2_NOT && rop2 != R2_NOP;
  if (needsPattern && !BrushPaint(dc, brush, paint)) return true;
  paint.rop2 = rop2;
  Region region = EffectiveClip(dc).Clipped(box);
  if (region.IsBox() && region.Bounds() == surface->Bounds() && PaintsOver(paint)) surface->Discard();
  PaintRegion(*surface, region, paint);
  return true;
}

}  // namespace win16::gdi

BOOL PatBlt(HDC hdc, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->recorder) {
    dc->recorder->Record(META_PATBLT, {x, y, width, height, static_cast<int16_t>(LOWORD(rop)),
                                       static_cast<int16_t>(HIWORD(rop))});
    return TRUE;
  }
  Box box = SurfaceBox(*dc, x, y, x + width, y + height);
  return PatternBlt(*dc, box, static_cast<uint8_t>(rop >> 16), dc->state.brush) ? TRUE : FALSE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  Dc* dc = FindDc(hdc);
  auto* shape = Get<Region>(region);
  if (!dc || !shape || !Get<BrushObject>(brush)) return FALSE;
  if (dc->recorder) {
    dc->recorder->Record(META_FILLREGION, {static_cast<int16_t>(region), static_cast<int16_t>(brush)});
    return TRUE;
  }
  // Regions are in device units.
  Region placed = *shape;
  Box area = DcArea(*dc);
  placed.Offset(area.left, area.top);
  FillShape(*dc, placed, brush);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->recorder) {
    dc->recorder->Record(META_PAINTREGION, {static_cast<int16_t>(region)});
    return TRUE;
  }
  return FillRgn(hdc, region, dc->state.brush);
}
