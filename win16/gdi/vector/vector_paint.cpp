// Pens, brushes, raster operations and clipping as cairo paths, sources and operators.
#include "win16/gdi/vector/vector_device.h"

#include <algorithm>
#include <map>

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

// One hatch cell of 8 by 8 dots, in dots, drawn from the raster brush's own pattern: its full
// rows and columns and its diagonals as bands one dot wide through the centres of their pixels,
// any other pixel as a square.
void HatchCell(cairo_t* cr, int16_t hatch) {
  const uint8_t* rows = HatchPattern(hatch);
  bool covered[8][8] = {};
  auto line = [&](auto on, auto mark) {
    for (int c = 0; c < 8; ++c) {
      bool all = true;
      for (int i = 0; i < 8 && all; ++i) all = on(c, i);
      if (all) mark(c);
    }
  };
  // A band whose centre line runs x = y + c (falling) or x = c - y (rising), one dot wide along
  // the row, in three copies so the tiles join.
  auto band = [&](bool falling, double c) {
    for (double shift : {-8.0, 0.0, 8.0}) {
      double a = c + shift, end = falling ? a + 8 : a - 8;
      cairo_move_to(cr, a - 0.5, 0);
      cairo_line_to(cr, a + 0.5, 0);
      cairo_line_to(cr, end + 0.5, 8);
      cairo_line_to(cr, end - 0.5, 8);
      cairo_close_path(cr);
    }
  };
  line([&](int y, int x) { return Bit(rows, x, y); }, [&](int y) {
    cairo_rectangle(cr, 0, y, 8, 1);
    for (int x = 0; x < 8; ++x) covered[y][x] = true;
  });
  line([&](int x, int y) { return Bit(rows, x, y); }, [&](int x) {
    cairo_rectangle(cr, x, 0, 1, 8);
    for (int y = 0; y < 8; ++y) covered[y][x] = true;
  });
  line([&](int c, int y) { return Bit(rows, y + c, y); }, [&](int c) {
    band(true, c);
    for (int y = 0; y < 8; ++y) covered[y][(y + c) & 7] = true;
  });
  line([&](int c, int y) { return Bit(rows, c - y, y); }, [&](int c) {
    band(false, c + 1);
    for (int y = 0; y < 8; ++y) covered[y][(c - y) & 7] = true;
  });
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (Bit(rows, x, y) && !covered[y][x]) cairo_rectangle(cr, x, y, 1, 1);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

// A repeating pattern of the hatch in a colour; patterns live as long as the process, like the
// layer's font cache, so each hatch and colour is one pattern in every document.
cairo_pattern_t* HatchSource(int16_t hatch, COLORREF color) {
  static std::map<std::pair<int16_t, COLORREF>, cairo_pattern_t*> cache;
  auto key = std::make_pair(hatch, color);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // Recording surfaces have whole-unit extents, so the cell is drawn in dots and scaled on use.
  cairo_rectangle_t extents{0, 0, 8, 8};
  cairo_surface_t* cell = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cairo_t* cr = cairo_create(cell);
  SetColor(cr, color);
  HatchCell(cr, hatch);
  cairo_destroy(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
  cairo_surface_destroy(cell);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  return cache.emplace(key, pattern).first->second;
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
  cairo_pattern_t* pattern = HatchSource(brush->log.lbHatch, paint.color);
  cairo_matrix_t origin;
  cairo_matrix_init_scale(&origin, 1 / kDot, 1 / kDot);
  cairo_matrix_translate(&origin, -dc.state.brushOrg.x, -dc.state.brushOrg.y);
  cairo_pattern_set_matrix(pattern, &origin);
  cairo_set_operator(cr, paint.op);
  cairo_set_source(cr, pattern);
  cairo_fill_preserve(cr);
}

bool StrokeWithPen(cairo_t* cr, Dc& dc) {
  auto* pen = Get<PenObject>(dc.state.pen);
  if (!pen || pen->log.lopnStyle == PS_NULL) return false;
  int32_t width = PenWidthToDevice(dc.state.mapping, pen->log.lopnWidth.x);
  UINT style = pen->log.lopnStyle;
  cairo_save(cr);
  if (width <= 1) {
    // A hairline is one raster printer dot, centred on the dot the raster printer paints.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_translate(cr, kDot / 2, kDot / 2);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    cairo_set_line_width(cr, kDot);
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
    cairo_set_line_width(cr, width);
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
