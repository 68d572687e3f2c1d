// Pens, brushes, raster operations and clipping as cairo paths, sources and operators.
#include "win16/gdi/vector/vector_device.h"

#include "win16/gdi/vector/vector_patterns.h"

#include <algorithm>
#include <cmath>

namespace win16::gdi::vector {
namespace {

void SetColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

struct CairoBands {
  cairo_t* cr;
  void Rect(double x, double y, double w, double h) { cairo_rectangle(cr, x, y, w, h); }
  void Quad(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    cairo_move_to(cr, ax, ay);
    cairo_line_to(cr, bx, by);
    cairo_line_to(cr, cx, cy);
    cairo_line_to(cr, dx, dy);
    cairo_close_path(cr);
  }
};

cairo_operator_t OperatorOf(Blend blend) {
  switch (blend) {
    case Blend::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case Blend::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case Blend::Screen: return CAIRO_OPERATOR_SCREEN;
    default: return CAIRO_OPERATOR_OVER;
  }
}

void StrokeSolid(cairo_t* cr, COLORREF color, int16_t rop2) {
  if (!SetPaint(cr, color, rop2)) return;
  cairo_stroke_preserve(cr);
}

}  // namespace

bool SetPaint(cairo_t* cr, COLORREF color, int16_t rop2) {
  RopPaint paint = PaintFor(color, rop2);
  cairo_set_operator(cr, OperatorOf(paint.blend));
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
  if (!NeedsBrush(rop2)) {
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
  cairo_set_operator(cr, OperatorOf(paint.blend));
  SetColor(cr, paint.color);
  CairoBands bands{cr};
  HatchBands(brush->log.lbHatch, (x0 - dc.state.brushOrg.x) / kDot, (y0 - dc.state.brushOrg.y) / kDot,
             (x1 - dc.state.brushOrg.x) / kDot, (y1 - dc.state.brushOrg.y) / kDot, bands);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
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

bool HasPen(Dc& dc) {
  auto* pen = Get<PenObject>(dc.state.pen);
  return pen && pen->log.lopnStyle != PS_NULL;
}

bool InsideFrame(Dc& dc) {
  auto* pen = Get<PenObject>(dc.state.pen);
  return pen && pen->log.lopnStyle == PS_INSIDEFRAME;
}

int32_t PenDeviceWidth(Dc& dc) {
  auto* pen = Get<PenObject>(dc.state.pen);
  return pen ? std::max<int32_t>(1, PenWidthToDevice(dc.state.mapping, pen->log.lopnWidth.x)) : 0;
}

void BackOff(const IntPoint& other, double dot, double* x, double* y, int sign) {
  double dx = *x - other.x, dy = *y - other.y, length = std::hypot(dx, dy);
  if (length == 0) return;
  *x -= sign * dx / length * dot / 2;
  *y -= sign * dy / length * dot / 2;
}

}  // namespace win16::gdi::vector
