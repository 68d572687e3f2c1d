// The arithmetic steps of the device preparation, apart from the calls that need a device.
#pragma once

#include "model/info.h"

namespace kdx {

// A view angle clamped to -60..60 degrees.
int16_t ClampViewAngle(int16_t degrees);
// angleH and angleV from the header's view angles; the header keeps its own values.
void SetViewAngles(KDXINFO& info);
// chartWidth and chartHeight from the header's millimetres.
void SetChartSize(KDXINFO& info);
// Entries of the position block: 12 per bar, none with no bars (or a count out of range).
int16_t PositionCapacity(int16_t barCount);
// Bytes of a position block of that many 21-byte entries, in unsigned 16 bits (at most 50 400).
WORD PositionBlockBytes(int16_t capacity);
// Height of the label font in chart units, plus 1; tmHeight in device pixels, resY per 25 mm.
int16_t LabelHeight(int16_t tmHeight, int16_t resY);
// The header's margins in chart units, with labelHeight added on the legend's side: place 2
// left, 3 right, 1 top, 4 bottom. Needs labelHeight.
void SetFreeMargins(KDXINFO& info);

}  // namespace kdx
