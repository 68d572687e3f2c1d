// The filled, outlined quadrilateral and the line through which every 3-D shape is drawn.
#pragma once

#include "model/info.h"

namespace kdx {

// Projects the four corners, fills with the brush (0 = outline only) and outlines with a
// one-pixel pen; records the face under currentPositionId when one is requested.
int16_t DrawFace(KDXINFO& info, const POINT3D* corners, COLORREF outline, HBRUSH brush);
int16_t DrawEdge(KDXINFO& info, const POINT3D* ends, COLORREF color);

}  // namespace kdx
