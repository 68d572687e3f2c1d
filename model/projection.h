// The oblique projection of the chart space, its integer sine table, and chart to device units.
#pragma once

#include "model/info.h"

namespace kdx {

// Fills the module's sine table once per load; later calls do nothing.
void FillSineTable();
// Sine and cosine of whole degrees, times 4096, read from the table.
int16_t SinDeg(int16_t degrees);
int16_t CosDeg(int16_t degrees);
// Projects p by the clamped view angles and lowers the free margins to keep it outside them.
int16_t ProjectPoint(KDXINFO& info, const POINT3D& p, POINT& out);
// A projected point (chart units from the axes' origin, y up) in device units of the surface.
POINT ToDevice(const KDXINFO& info, POINT projected);

}  // namespace kdx
