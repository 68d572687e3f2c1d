// The selected pen as both vector writers ask about it, and the hairline's end.
#include "win16/gdi/vector/vector_device.h"

#include <algorithm>
#include <cmath>

namespace win16::gdi::vector {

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

namespace {

// Moves the point half of `dot` along the line from `other` to it (sign 1) or away (-1).
void BackOff(const IntPoint& other, double dot, double* x, double* y, int sign) {
  double dx = *x - other.x, dy = *y - other.y, length = std::hypot(dx, dy);
  if (length == 0) return;
  *x -= sign * dx / length * dot / 2;
  *y -= sign * dy / length * dot / 2;
}

}  // namespace

ImagePlace PlaceImage(const Box& target, bool flipX, bool flipY, bool mirrorX, bool mirrorY, double dot) {
  double left = target.left + (flipX ? dot - 1 : 0), right = target.right + (flipX ? dot - 1 : 0);
  double top = target.top + (flipY ? dot - 1 : 0), bottom = target.bottom + (flipY ? dot - 1 : 0);
  return {mirrorX ? right : left, mirrorY ? bottom : top, (mirrorX ? -1.0 : 1.0) * (right - left),
          (mirrorY ? -1.0 : 1.0) * (bottom - top)};
}

LineEnds PolylineEnds(Dc& dc, const IntPoint* points, int32_t count, double dot) {
  LineEnds e{double(points[0].x), double(points[0].y), double(points[count - 1].x), double(points[count - 1].y)};
  if (PenDeviceWidth(dc) <= 1) {
    BackOff(points[1], dot, &e.startX, &e.startY, -1);
    BackOff(points[count - 2], dot, &e.endX, &e.endY, 1);
  }
  return e;
}

}  // namespace win16::gdi::vector
