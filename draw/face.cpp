// Face primitives: every corner is projected, drawn with a pen made for the call, and a bar's
// face leaves one hit-test entry.
#include "draw/face.h"

#include "kdx/kdx.h"
#include "library/services.h"
#include "model/projection.h"

namespace kdx {

namespace {

POINT DevicePoint(KDXINFO& info, const POINT3D& p) {
  POINT projected;
  ProjectPoint(info, p, projected);
  return ToDevice(info, projected);
}

void RecordFace(KDXINFO& info, const POINT* d) {
  if (info.currentPositionId < 0) return;
  KDXHDR& h = ChartHeader(info);
  if (!h.positions || h.positionCount >= info.positionCapacity) return;
  KDXPOS& e = *win16::ResolveFar<KDXPOS>(FarAdd(h.positions, h.positionCount * static_cast<int32_t>(sizeof(KDXPOS))));
  e.id = info.currentPositionId;
  e.shape = KDXPOS_POLYGON;
  e.pointCount = 4;
  for (int i = 0; i < 4; ++i) {
    e.geometry[2 * i] = d[i].x;
    e.geometry[2 * i + 1] = d[i].y;
  }
  h.positionCount = static_cast<int16_t>(h.positionCount + 1);
  info.currentPositionId = -1;  // one request records exactly one face
}

}  // namespace

int16_t DrawFace(KDXINFO& info, const POINT3D* corners, COLORREF outline, HBRUSH brush) {
  POINT d[5];
  for (int i = 0; i < 4; ++i) d[i] = DevicePoint(info, corners[i]);
  d[4] = d[0];
  HGDIOBJ oldBrush = SelectObject(info.drawDC, brush ? brush : GetStockObject(NULL_BRUSH));
  HPEN pen = CreatePen(PS_SOLID, 0, outline);
  if (!pen) {
    SelectObject(info.drawDC, oldBrush);
    // A request left standing would record the next face drawn, perhaps a plane, under this bar.
    info.currentPositionId = -1;
    return ErrorBox("Error Creating Pen to Draw the Plane");
  }
  HGDIOBJ oldPen = SelectObject(info.drawDC, pen);
  Polygon(info.drawDC, d, 5);
  SelectObject(info.drawDC, oldBrush);
  SelectObject(info.drawDC, oldPen);
  DeleteObject(pen);
  RecordFace(info, d);
  return 1;
}

int16_t DrawEdge(KDXINFO& info, const POINT3D* ends, COLORREF color) {
  POINT d[2] = {DevicePoint(info, ends[0]), DevicePoint(info, ends[1])};
  HPEN pen = CreatePen(PS_SOLID, 0, color);
  if (!pen) return ErrorBox("Error Creating Pen to Draw the Plane");
  HGDIOBJ oldPen = SelectObject(info.drawDC, pen);
  Polyline(info.drawDC, d, 2);
  SelectObject(info.drawDC, oldPen);
  DeleteObject(pen);
  return 1;
}

}  // namespace kdx
