// Hit-test entries that drawing records and LOCATEKDX searches.
#pragma once

#include "win16.h"

#include <cstddef>  // offsetof

#pragma pack(push, 1)
struct KDXPOS {
  int16_t id;          // what LOCATEKDX returns: the bar's 0-based index
  uint8_t shape;       // 0 polygon, 1 ellipse, 3 rectangle; others are skipped
  int16_t pointCount;  // polygon vertices, 1..4
  int16_t geometry[8];  // device units: x, y pairs, or left, top, right, bottom
};
#pragma pack(pop)
static_assert(sizeof(KDXPOS) == 21 && offsetof(KDXPOS, pointCount) == 3 && offsetof(KDXPOS, geometry) == 5);

#define KDXPOS_POLYGON 0
#define KDXPOS_ELLIPSE 1
#define KDXPOS_RECTANGLE 3

int16_t LOCATEKDX(FARPTR header, int16_t x, int16_t y);
