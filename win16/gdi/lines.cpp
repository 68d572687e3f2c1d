// Pen output: one-pixel lines (solid or styled) by Bresenham, wide lines as round-capped strokes.
#include "win16/gdi/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace win16::gdi {
namespace {

// Dash lengths in pixels, on and off in turn, for PS_DASH to PS_DASHDOTDOT.
struct DashStyle {
  int count;
  int lengths[6];
};
constexpr DashStyle kDashes[4] = {
    {2, {18, 6}}, {2, {3, 3}}, {4, {9, 6, 3, 6}}, {6, {9, 3, 3, 3, 3, 3}}};

struct ThinPen {
  Surface& surface;
  const Region& clip;
  Box bounds;
  uint32_t color, bk;
  int16_t rop2;
  bool opaque;
  const DashStyle* dash;
  int dashIndex = 0, dashLeft = 0;
  bool boxClip = false;  // the clip is its bounds, so the bounds test is the whole test

  void Plot(int32_t x, int32_t y) {
    bool on = true;
    if (dash) {
      on = (dashIndex & 1) == 0;
      if (--dashLeft == 0) {
        dashIndex = (dashIndex + 1) % dash->count;
        dashLeft = dash->lengths[dashIndex];
      }
    }
    if (!on && !opaque) return;
    if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return;
    if (!boxClip && !clip.Contains(x, y)) return;
    uint32_t* pixel = surface.Row(y) + x;
    *pixel = rop2 == R2_COPYPEN ? (on ? color : bk) : Rop2(rop2, on ? color : bk, *pixel);
  }

  // A solid straight run under a box clip in copy mode: the pixels the steps below would paint.
  bool StraightRun(IntPoint a, IntPoint b) {
    if (dash || !boxClip || rop2 != R2_COPYPEN || (a.x != b.x && a.y != b.y)) return false;
    if (a.y == b.y) {
      if (a.y < bounds.top || a.y >= bounds.bottom) return true;
      int32_t from = a.x < b.x ? a.x : b.x + 1, to = a.x < b.x ? b.x : a.x + 1;
      from = std::max(from, bounds.left);
      to = std::min(to, bounds.right);
      if (from < to) std::fill(surface.Row(a.y) + from, surface.Row(a.y) + to, color);
      return true;
    }
    if (a.x < bounds.left || a.x >= bounds.right) return true;
    int32_t from = a.y < b.y ? a.y : b.y + 1, to = a.y < b.y ? b.y : a.y + 1;
    from = std::max(from, bounds.top);
    to = std::min(to, bounds.bottom);
    const ptrdiff_t stride = surface.width;  // held here: the stores could alias the surface's fields
    uint32_t* pixel = from < to ? surface.Row(from) + a.x : nullptr;
    for (int32_t y = from; y < to; ++y, pixel += stride) *pixel = color;
    return true;
  }

  // The start pixel and every step up to, but not including, the end pixel, each handed to
  // `put`. Where the line passes exactly between two pixels, Windows takes the upper or the left one.
  template <class Put>
  static void Steps(IntPoint a, IntPoint b, Put put) {
    int32_t dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int32_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int32_t err = dx + dy;
    int32_t x = a.x, y = a.y;
    bool shallow = dx >= -dy;
    while (x != b.x || y != b.y) {
      put(x, y);
      int32_t e2 = 2 * err;
      if (shallow ? e2 >= dy : e2 > dy || (e2 == dy && sx < 0)) {
        err += dy;
        x += sx;
      }
      if (shallow ? e2 < dx || (e2 == dx && sy < 0) : e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }

  // A solid run in copy mode whose ends lie inside a box clip: every step lies in the box too,
  // so the steps are stored without testing each pixel.
  bool InsideRun(IntPoint a, IntPoint b) {
    if (dash || !boxClip || rop2 != R2_COPYPEN) return false;
    if (std::min(a.x, b.x) < bounds.left || std::max(a.x, b.x) >= bounds.right || std::min(a.y, b.y) < bounds.top ||
        std::max(a.y, b.y) >= bounds.bottom)
      return false;
    uint32_t* pixels = surface.Data();  // held here: the stores could alias the surface's fields
    const size_t stride = static_cast<size_t>(surface.width);
    const uint32_t value = color;
    Steps(a, b, [&](int32_t x, int32_t y) { pixels[static_cast<size_t>(y) * stride + x] = value; });
    return true;
  }

  void Segment(IntPoint a, IntPoint b) {
    if (StraightRun(a, b) || InsideRun(a, b)) return;
    Steps(a, b, [this](int32_t x, int32_t y) { Plot(x, y); });
  }
};

// Pixel rows whose centres lie within r of the segment, between its ends.
Region StrokeRegion(double ax, double ay, double bx, double by, double r) {
  RegionBuilder builder;
  double len = std::hypot(bx - ax, by - ay);
  double ux = len > 0 ? (bx - ax) / len : 0, uy = len > 0 ? (by - ay) / len : 0;
  int32_t top = static_cast<int32_t>(std::floor(std::min(ay, by) - r));
  int32_t bottom = static_cast<int32_t>(std::ceil(std::max(ay, by) + r));
  for (int32_t y = top; y <= bottom; ++y) {
    double yc = y + 0.5;
    double lo = INFINITY, hi = -INFINITY;
    if (len > 0) {
      // Along the row, t = (x - ax) ux + (yc - ay) uy runs over [0, len] and the distance
      // n = (x - ax) uy - (yc - ay) ux over (-r, r); both are linear in x.
      double from = -INFINITY, to = INFINITY;
      auto limit = [&](double slope, double offset, double min, double max) {
        if (std::abs(slope) < 1e-12) {
          if (offset < min || offset > max) from = INFINITY;
          return;
        }
        double a = (min - offset) / slope + ax, b = (max - offset) / slope + ax;
        from = std::max(from, std::min(a, b));
        to = std::min(to, std::max(a, b));
      };
      limit(ux, (yc - ay) * uy, 0, len);
      limit(uy, -(yc - ay) * ux, -r, r);
      if (from < to) {
        lo = std::min(lo, from);
        hi = std::max(hi, to);
      }
    }
    if (!(lo < hi)) continue;
    int32_t xs[2] = {static_cast<int32_t>(std::ceil(lo - 0.5)), static_cast<int32_t>(std::ceil(hi - 0.5))};
    if (xs[0] < xs[1]) builder.AddRows(y, y + 1, xs, 2);
  }
  return builder.Finish();
}

// Half away from zero.
int32_t RoundAway(double v) { return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The body of a slanted wide segment as Windows fills it: a polygon between the ends whose corners
// lie half the width to either side, rounded to whole pixels. The side towards +x reaches half a
// pixel further each way before rounding, so odd and even widths alike come out one pixel thicker
// there than a centred band would be.
Region SlantedBody(IntPoint a, IntPoint b, int32_t width) {
  if (b.y < a.y) std::swap(a, b);
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy), h = width / 2.0;
  double ox = dy / len * h, oy = -dx / len * h;  // towards +x, since dy > 0
  IntPoint left{-RoundAway(ox), -RoundAway(oy)};
  IntPoint right{RoundAway(ox + 0.5), RoundAway(oy + (oy < 0 ? -0.5 : 0.5))};
  IntPoint corners[4] = {{a.x + left.x, a.y + left.y}, {b.x + left.x, b.y + left.y}, {b.x + right.x, b.y + right.y},
                         {a.x + right.x, a.y + right.y}};
  int32_t count = 4;
  return PolygonRegion(corners, &count, 1, false);
}

}  // namespace

Region WideStroke(const IntPoint* points, int32_t count, bool close, int32_t width) {
  if (count <= 0) return Region();
  int32_t n = close ? count + 1 : count;
  auto at = [&](int32_t i) { return i < count ? points[i] : points[0]; };
  // Odd widths centre the stroke on the pixel centres, even ones on the pixel corners. Windows
  // rounds the ends and joins with the pen's own shape: its ellipse w pixels across.
  double shift = (width & 1) ? 0.5 : 0.0, r = width / 2.0;
  std::vector<Region> parts;
  for (int32_t i = 0; i < n; ++i) {
    IntPoint a = at(i);
    int32_t left = a.x - width / 2, top = a.y - width / 2;
    parts.push_back(EllipseRegion(Box{left, top, left + width, top + width}));
    if (i + 1 < n) {
      IntPoint b = at(i + 1);
      parts.push_back(a.x == b.x || a.y == b.y ? StrokeRegion(a.x + shift, a.y + shift, b.x + shift, b.y + shift, r)
                                               : SlantedBody(a, b, width));
    }
  }
  // United in pairs, so the many short steps of a wide ellipse cost n log n, not n squared.
  while (parts.size() > 1) {
    size_t half = (parts.size() + 1) / 2;
    for (size_t i = 0; i < parts.size() / 2; ++i)
      parts[i] = Region::Combine(parts[2 * i], parts[2 * i + 1], RegionOp::Or);
    if (parts.size() & 1) parts[half - 1] = std::move(parts.back());
    parts.resize(half);
  }
  return parts.empty() ? Region() : std::move(parts[0]);
}

void DrawPenPath(Dc& dc, const IntPoint* pixels, int32_t count) {
  auto* pen = Get<PenObject>(dc.state.pen);
  Surface* surface = DcSurface(dc);
  if (!pen || !surface || pen->log.lopnStyle == PS_NULL) return;
  const Region& clip = EffectiveClip(dc);
  UINT style = pen->log.lopnStyle;
  const DashStyle* dash = style >= PS_DASH && style <= PS_DASHDOTDOT ? &kDashes[style - PS_DASH] : nullptr;
  ThinPen thin{*surface, clip, clip.Bounds(), surface->Map(pen->log.lopnColor), surface->Map(dc.state.bkColor),
               dc.state.rop2, dc.state.bkMode == OPAQUE, dash};
  if (dash) thin.dashLeft = dash->lengths[0];
  for (int32_t i = 0; i < count; ++i) thin.Plot(pixels[i].x, pixels[i].y);
}

void DrawPolyline(Dc& dc, const IntPoint* points, int32_t count, bool close) {
  if (count < 2) return;
  // Closed, the outline runs on from the last point back to the first.
  int32_t n = close ? count + 1 : count;
  auto at = [&](int32_t i) { return i < count ? points[i] : points[0]; };
  if (dc.vector) {
    if (!close) {
      dc.vector->Polyline(dc, points, count);
      return;
    }
    std::vector<IntPoint> closed(points, points + count);
    closed.push_back(points[0]);
    dc.vector->Polyline(dc, closed.data(), n);
    return;
  }
  auto* pen = Get<PenObject>(dc.state.pen);
  Surface* surface = DcSurface(dc);
  if (!pen || !surface || pen->log.lopnStyle == PS_NULL) return;
  const Region& clip = EffectiveClip(dc);
  if (clip.Empty()) return;
  int32_t width = PenWidthToDevice(dc.state.mapping, pen->log.lopnWidth.x);
  uint32_t color = surface->Map(pen->log.lopnColor);
  if (width <= 1) {
    UINT style = pen->log.lopnStyle;
    const DashStyle* dash = style >= PS_DASH && style <= PS_DASHDOTDOT ? &kDashes[style - PS_DASH] : nullptr;
    ThinPen thin{*surface, clip, clip.Bounds(), color, surface->Map(dc.state.bkColor), dc.state.rop2,
                 dc.state.bkMode == OPAQUE, dash};
    if (dash) thin.dashLeft = dash->lengths[0];
    thin.boxClip = clip.IsBox();
    for (int32_t i = 0; i + 1 < n; ++i) thin.Segment(at(i), at(i + 1));
    return;
  }
  Region stroke = WideStroke(points, count, close, width);
  Paint paint;
  paint.color = color;
  paint.rop2 = dc.state.rop2;
  PaintRegion(*surface, Region::Combine(stroke, clip, RegionOp::And), paint);
}

}  // namespace win16::gdi
