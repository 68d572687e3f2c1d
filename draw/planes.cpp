// Background and planes: the planes are filled with barBackColor and never recorded for hit
// testing (no painter here sets currentPositionId).
#include "draw/planes.h"

#include "draw/face.h"
#include "library/services.h"
#include "model/layout.h"

#include <algorithm>

namespace kdx {

namespace {

// The horizontal-axis plane reaches back to deepestBar when its depth is exactly -1.
int16_t PlaneDepth(const KDXINFO& info, const KDXAXIS& axis) {
  // The stored value is tested before conversion to chart units, and both axis planes take their
  // depth from here, so -1 works for either axis.
  return axis.depth == -1 ? info.deepestBar : ChartUnits(axis.depth);
}

int16_t Edge(KDXINFO& info, POINT3D a, POINT3D b, COLORREF color) {
  const POINT3D ends[2] = {a, b};
  return DrawEdge(info, ends, color);
}

// A plane face filled with barBackColor; 0 when its brush cannot be made.
int16_t PlaneFace(KDXINFO& info, const POINT3D* corners, COLORREF outline) {
  HBRUSH brush = CreateSolidBrush(ChartHeader(info).barBackColor);
  if (!brush) return ErrorBox("Error Creating Brush for Kdx Background");
  // DrawFace puts the previous brush back before returning, so the brush can be deleted right
  // after. Its result is not passed on: only a missing brush makes this function return 0.
  DrawFace(info, corners, outline, brush);
  DeleteObject(brush);
  return 1;
}

}  // namespace

int16_t FillChartBackground(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  RECT r{0, 0, DevicePixels(info.chartWidth, info.resX), DevicePixels(info.chartHeight, info.resY)};
  // GDI copies the region on selection, so it can be deleted at once. The clip is set before
  // clearBackground is tested and stays selected on return, so it also bounds later drawing on a
  // chart whose background is left alone.
  HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  SelectClipRgn(info.drawDC, clip);
  DeleteObject(clip);
  if (!h.clearBackground) return 1;
  HBRUSH brush = CreateSolidBrush(h.chartBackColor);
  if (!brush) return 1;
  FillRect(info.drawDC, &r, brush);
  DeleteObject(brush);
  return 1;
}

int16_t DrawBackPlane(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  if (!h.axisH.showLine && !h.axisV.showLine) return 1;
  // The back wall never stands in front of a bar.
  int16_t depth = static_cast<int16_t>(std::max(ChartUnits32(h.axisH.depth), ChartUnits32(h.axisV.depth)));
  // Depths of 40 and 60 with a deepest bar at 90 put the wall at 90.
  if (info.deepestBar > depth) depth = info.deepestBar;
  int16_t xMin = ScaleH(info, h.axisH.minimum), xMax = ScaleH(info, h.axisH.maximum);
  int16_t yMin = ScaleV(info, h.axisV.minimum), yMax = ScaleV(info, h.axisV.maximum);
  // The corners run around the wall, so p[0]-p[1] and p[2]-p[3] are the sides at constant x and
  // take the horizontal axis's colour, while the other two are at constant y and take the vertical
  // axis's.
  const POINT3D p[4] = {{xMin, yMin, depth}, {xMin, yMax, depth}, {xMax, yMax, depth}, {xMax, yMin, depth}};
  // The face comes first because its fill would cover the lines. Its black outline is then
  // overdrawn by the four coloured edges.
  if (!PlaneFace(info, p, 0)) return 0;
  Edge(info, p[0], p[1], h.axisH.lineColor);
  Edge(info, p[2], p[3], h.axisH.lineColor);
  Edge(info, p[1], p[2], h.axisV.lineColor);
  Edge(info, p[3], p[0], h.axisV.lineColor);
  SweepDivisions(h.axisH, true, true, [&](int16_t v) {
    int16_t x = ScaleH(info, v);
    Edge(info, {x, yMin, depth}, {x, yMax, depth}, h.axisH.lineColor);
  });
  SweepDivisions(h.axisV, true, true, [&](int16_t v) {
    int16_t y = ScaleV(info, v);
    Edge(info, {xMin, y, depth}, {xMax, y, depth}, h.axisV.lineColor);
  });
  return 1;
}

// Draws one half of the plane at y 0: the left half runs from the scaled minimum to 0, the right
// half from 0 to the scaled maximum. Any side other than PLANE_LEFT is treated as the right half.
int16_t DrawHorizontalAxisPlane(KDXINFO& info, PlaneSide side) {
  const KDXHDR& h = ChartHeader(info);
  if (!h.axisH.showLine) return 1;
  bool left = side == PLANE_LEFT;
  int16_t depth = PlaneDepth(info, h.axisH);
  int16_t a = left ? ScaleH(info, h.axisH.minimum) : 0;
  int16_t b = left ? 0 : ScaleH(info, h.axisH.maximum);
  const POINT3D p[4] = {{a, 0, 0}, {a, 0, depth}, {b, 0, depth}, {b, 0, 0}};
  if (!PlaneFace(info, p, h.axisH.lineColor)) return 0;
  // Each half sweeps only its own direction. With origin 0, range -20 to 30 and step 10, the left
  // half draws 0, -10, -20 and the right half 0, 10, 20, 30, so the origin line appears on both.
  SweepDivisions(h.axisH, left, !left, [&](int16_t v) {
    int16_t x = ScaleH(info, v);
    Edge(info, {x, 0, 0}, {x, 0, depth}, h.axisH.lineColor);
  });
  return 1;
}

// The counterpart at x 0, split into bottom and top. Any side other than PLANE_BOTTOM is treated
// as the top half.
int16_t DrawVerticalAxisPlane(KDXINFO& info, PlaneSide side) {
  const KDXHDR& h = ChartHeader(info);
  if (!h.axisV.showLine) return 1;
  bool bottom = side == PLANE_BOTTOM;
  int16_t depth = PlaneDepth(info, h.axisV);
  int16_t a = bottom ? ScaleV(info, h.axisV.minimum) : 0;
  int16_t b = bottom ? 0 : ScaleV(info, h.axisV.maximum);
  const POINT3D p[4] = {{0, a, 0}, {0, b, 0}, {0, b, depth}, {0, a, depth}};
  if (!PlaneFace(info, p, h.axisV.lineColor)) return 0;
  SweepDivisions(h.axisV, bottom, !bottom, [&](int16_t v) {
    int16_t y = ScaleV(info, v);
    Edge(info, {0, y, 0}, {0, y, depth}, h.axisV.lineColor);
  });
  return 1;
}

}  // namespace kdx
