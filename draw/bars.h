// Bars as boxes drawn in true depth order, with the axis-plane halves between the classes.
#pragma once

#include "model/info.h"

namespace kdx {

enum FaceSide : int16_t { FACE_FRONT, FACE_LEFT, FACE_RIGHT, FACE_BOTTOM, FACE_TOP, FACE_BACK };

// Always 1: the table holds four boxes per bar at most and the bar count is checked before.
int16_t BuildBoxTable(KDXINFO& info);
// Always 1: a face, label or half plane that fails has shown its message and leaves a gap; the
// other bars are still drawn.
int16_t DrawBars(KDXINFO& info);
int16_t BoxBefore(const KDXINFO& info, const KDXBOX& a, const KDXBOX& b);
int16_t DrawBox(KDXINFO& info, int16_t box);
int16_t DrawBoxFace(KDXINFO& info, int16_t box, FaceSide side);
// The quadrant of each box: 1 nearest the viewer to 4 farthest, from the box's own corner.
void ClassifyBoxes(KDXINFO& info);
// drawOrder by the exchange sort, whose handling of equal boxes is part of the picture.
void SortBoxes(KDXINFO& info);

}  // namespace kdx
