// Bars as boxes drawn in true depth order, with the axis-plane halves between the classes.
#pragma once

#include "model/info.h"

// Box kinds; a box's value label type equals its kind, a whole body has two.
#define BOX_OPEN_MARKER 0
#define BOX_CLOSE_MARKER 1
#define BOX_LOWER_PART 2
#define BOX_UPPER_PART 3
#define BOX_WHOLE_BODY 4

// Face sides: F front, L left, R right, B bottom, T top, H back.
using FaceSide = char;

int16_t BuildBoxTable(KDXINFO& info);
int16_t DrawBars(KDXINFO& info);
int16_t BoxBefore(const KDXINFO& info, const KDXBOX& a, const KDXBOX& b);
int16_t DrawBox(KDXINFO& info, int16_t box);
int16_t DrawBoxFace(KDXINFO& info, int16_t box, FaceSide side);
// The quadrant of each box: 1 nearest the viewer to 4 farthest, from the box's own corner.
void ClassifyBoxes(KDXINFO& info);
// drawOrder by the exchange sort, whose handling of equal boxes is part of the picture.
void SortBoxes(KDXINFO& info);
