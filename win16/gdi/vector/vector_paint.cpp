// Pens, brushes, raster operations and clipping as cairo paths, sources and operators.
#include "win16/gdi/vector/vector_device.h"

#include <algorithm>
#include <cmath>

namespace win16::gdi::vector {
namespace {

void SetColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

COLORREF Inverted(COLORREF c) { return ~c & 0x00FFFFFF; }

// Dash lengths in raster printer dots, on and off in turn, for PS_DASH to PS_DASHDOTDOT; the
// raster pens' own lengths.
struct DashStyle {
  int count;
  double lengths[6];
};
constexpr DashStyle kDashes[4] = {
    {2, {18, 6}}, {2, {3, 3}}, {4, {9, 6, 3, 6}}, {6, {9, 3, 3, 3, 3, 3}}};

bool Bit(const uint8_t* rows, int x, int y) { return (rows[y & 7] & (0x80 >> (x & 7))) != 0; }

// The hatch as bands one dot wide over a box of dots (origin at the brush origin), drawn from
// the raster brush's own 8 x 8 pattern: its full rows and columns and its diagonals as lines
// through the centres of their pixels, any other pixel as a square. Whole lines rather than a
// tiling pattern, so every viewer draws them on the same dots.
void HatchLines(cairo_t* cr, int16_t hatch, double x0, double y0, double x1, double y1) {
  const uint8_t* rows = HatchPattern(hatch);
  bool covered[8][8] = {};
  auto find = [&](auto on, auto mark) {
    for (int c = 0; c < 8; ++c) {
      bool all = true;
      for (int i = 0; i < 8 && all; ++i) all = on(c, i);
      if (all) mark(c);
    }
  };
  int cellX0 = static_cast<int>(std::floor(x0 / 8)) - 1, cellX1 = static_cast<int>(std::ceil(x1 / 8)) + 1;
  int cellY0 = static_cast<int>(std::floor(y0 / 8)) - 1, cellY1 = static_cast<int>(std::ceil(y1 / 8)) + 1;
  // A band whose centre line runs x = y + c (falling) or x = c - y (rising), one dot wide along
  // each row, from the box's top to its bottom.
  auto diagonals = [&](bool falling, int c) {
    // a = x - y for falling lines and x + y for rising ones, over the box's corners.
    int first = falling ? cellX0 - cellY1 : cellX0 + cellY0, last = falling ? cellX1 - cellY0 : cellX1 + cellY1;
    for (int k = first - 1; k <= last + 1; ++k) {
      double a = c + 8.0 * k;
      double top = falling ? a + y0 : a - y0, bottom = falling ? a + y1 : a - y1;
      if (std::max(top, bottom) + 1 < x0 || std::min(top, bottom) - 1 > x1) continue;
      cairo_move_to(cr, top - 0.5, y0);
      cairo_line_to(cr, top + 0.5, y0);
      cairo_line_to(cr, bottom + 0.5, y1);
      cairo_line_to(cr, bottom - 0.5, y1);
      cairo_close_path(cr);
    }
  };
  find([&](int y, int x) { return Bit(rows, x, y); }, [&](int y) {
    for (int cy = cellY0; cy <= cellY1; ++cy) cairo_rectangle(cr, x0, 8 * cy + y, x1 - x0, 1);
    for (int x = 0; x < 8; ++x) covered[y][x] = true;
  });
  find([&](int x, int y) { return Bit(rows, x, y); }, [&](int x) {
    for (int cx = cellX0; cx <= cellX1; ++cx) cairo_rectangle(cr, 8 * cx + x, y0, 1, y1 - y0);
    for (int y = 0; y < 8; ++y) covered[y][x] = true;
  });
  find([&](int c, int y) { return Bit(rows, y + c, y); }, [&](int c) {
    diagonals(true, c);
    for (int y = 0; y < 8; ++y) covered[y][(y + c) & 7] = true;
  });
  find([&](int c, int y) { return Bit(rows, c - y, y); }, [&](int c) {
    diagonals(false, c + 1);
    for (int y = 0; y < 8; ++y) covered[y][(c - y) & 7] = true;
  });
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (Bit(rows, x, y) && !covered[y][x])
        for (int cy = cellY0; cy <= cellY1; ++cy)
          for (int cx = cellX0; cx <= cellX1; ++cx) cairo_rectangle(cr, 8 * cx + x, 8 * cy + y, 1, 1);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

// The colour and operator a ROP2 mode paints with. Blend modes stand for the bitwise modes: on
// colour channels of 0 and 255 difference is XOR, multiply AND and screen OR.
struct RopPaint {
  bool draws = true;
  COLORREF color = 0;
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
};

RopPaint PaintFor(COLORREF c, int16_t rop2) {
  switch (rop2) {
    case R2_NOP: return {false, c, CAIRO_OPERATOR_OVER};
    case R2_BLACK: return {true, RGB(0, 0, 0), CAIRO_OPERATOR_OVER};
    case R2_WHITE: return {true, RGB(255, 255, 255), CAIRO_OPERATOR_OVER};
    case R2_NOTCOPYPEN: return {true, Inverted(c), CAIRO_OPERATOR_OVER};
    case R2_NOT: return {true, RGB(255, 255, 255), CAIRO_OPERATOR_DIFFERENCE};
    case R2_XORPEN: return {true, c, CAIRO_OPERATOR_DIFFERENCE};
    case R2_NOTXORPEN: return {true, Inverted(c), CAIRO_OPERATOR_DIFFERENCE};
    case R2_MASKPEN: return {true, c, CAIRO_OPERATOR_MULTIPLY};
    case R2_MASKNOTPEN: return {true, Inverted(c), CAIRO_OPERATOR_MULTIPLY};
    case R2_MERGEPEN: return {true, c, CAIRO_OPERATOR_SCREEN};
    case R2_MERGENOTPEN: return {true, Inverted(c), CAIRO_OPERATOR_SCREEN};
    // The modes that need the inverted destination have no blend mode: they paint as the pen.
    default: return {true, c, CAIRO_OPERATOR_OVER};
  }
}

void StrokeSolid(cairo_t* cr, COLORREF color, int16_t rop2) {
  if (!SetPaint(cr, color, rop2)) return;
  cairo_stroke_preserve(cr);
}

}  // namespace

bool SetPaint(cairo_t* cr, COLORREF color, int16_t rop2) {
  RopPaint paint = PaintFor(color, rop2);
  cairo_set_operator(cr, paint.op);
  SetColor(cr, paint.color);
  return paint.draws;
}

void ApplyClip(Canvas& canvas, Dc& dc) {
  if (canvas.clipVersion == dc.clipVersion) return;
  cairo_t* cr = canvas.cr;
  const Region& clip = EffectiveClip(dc);
  // The clip lies within the printable area, so nothing reaches the paper outside it.
  cairo_reset_clip(cr);
  cairo_new_path(cr);
  for (const Band& band : clip.Bands()) {
    const int32_t* xs = clip.Spans(band);
    for (uint32_t i = 0; i + 1 < band.count; i += 2)
      cairo_rectangle(cr, xs[i], band.top, xs[i + 1] - xs[i], band.bottom - band.top);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
  canvas.clipVersion = dc.clipVersion;
}

void FillWithBrush(cairo_t* cr, Dc& dc, HBRUSH handle, int16_t rop2) {
  auto* brush = Get<BrushObject>(handle);
  bool needsBrush = rop2 != R2_BLACK && rop2 != R2_WHITE && rop2 != R2_NOT && rop2 != R2_NOP;
  if (!needsBrush) {
    if (SetPaint(cr, 0, rop2)) cairo_fill_preserve(cr);
    return;
  }
  if (!brush || brush->log.lbStyle == BS_NULL) return;
  if (brush->log.lbStyle != BS_HATCHED || brush->log.lbHatch < HS_HORIZONTAL || brush->log.lbHatch > HS_DIAGCROSS) {
    if (SetPaint(cr, brush->log.lbColor, rop2)) cairo_fill_preserve(cr);
    return;
  }
  if (dc.state.bkMode == OPAQUE && SetPaint(cr, dc.state.bkColor, rop2)) cairo_fill_preserve(cr);
  RopPaint paint = PaintFor(brush->log.lbColor, rop2);
  if (!paint.draws) return;
  // The lines are clipped to the shape, whose path is kept for the pen.
  cairo_path_t* shape = cairo_copy_path(cr);
  double x0, y0, x1, y1;
  cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  cairo_save(cr);
  cairo_clip(cr);
  cairo_translate(cr, dc.state.brushOrg.x, dc.state.brushOrg.y);
  cairo_scale(cr, kDot, kDot);
  cairo_set_operator(cr, paint.op);
  SetColor(cr, paint.color);
  HatchLines(cr, brush->log.lbHatch, (x0 - dc.state.brushOrg.x) / kDot, (y0 - dc.state.brushOrg.y) / kDot,
             (x1 - dc.state.brushOrg.x) / kDot, (y1 - dc.state.brushOrg.y) / kDot);
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, shape);
  cairo_path_destroy(shape);
}

bool StrokeWithPen(cairo_t* cr, Dc& dc) {
  auto* pen = Get<PenObject>(dc.state.pen);
  if (!pen || pen->log.lopnStyle == PS_NULL) return false;
  int32_t width = PenWidthToDevice(dc.state.mapping, pen->log.lopnWidth.x);
  UINT style = pen->log.lopnStyle;
  // No pen is thinner than one raster printer dot, the hairline.
  double lineWidth = std::max<double>(width, kDot);
  cairo_save(cr);
  // The raster printer centres a pen of an odd number of dots on its pixels' centres.
  if (std::lround(lineWidth / kDot) % 2 == 1) {
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_translate(cr, kDot / 2, kDot / 2);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
  }
  cairo_set_line_width(cr, lineWidth);
  if (width <= 1) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    bool dashed = style >= PS_DASH && style <= PS_DASHDOTDOT;
    if (dashed) {
      // Gaps take the background colour under OPAQUE, as the raster pens paint them.
      if (dc.state.bkMode == OPAQUE) StrokeSolid(cr, dc.state.bkColor, dc.state.rop2);
      const DashStyle& dash = kDashes[style - PS_DASH];
      double lengths[6];
      for (int i = 0; i < dash.count; ++i) lengths[i] = dash.lengths[i] * kDot;
      cairo_set_dash(cr, lengths, dash.count, 0);
    }
  } else {
    // Wide pens end and join in their own round shape.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  }
  StrokeSolid(cr, pen->log.lopnColor, dc.state.rop2);
  cairo_restore(cr);
  return true;
}

void QuadPath(cairo_t* cr, const font::DeviceQuad& quad) {
  cairo_new_path(cr);
  cairo_move_to(cr, quad.corner[0].x, quad.corner[0].y);
  for (int i = 1; i < 4; ++i) cairo_line_to(cr, quad.corner[i].x, quad.corner[i].y);
  cairo_close_path(cr);
}

}  // namespace win16::gdi::vector
