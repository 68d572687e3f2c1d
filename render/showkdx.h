// SHOWKDX: draws the chart a header describes into the device context it names.
#pragma once

#include "win16.h"

// 0 drawn; 2 background, 3 axes, margins, back plane or axis titles, 4 legend, 5 titles,
// 8 memory, device preparation, bar checks or bars.
int16_t SHOWKDX(FARPTR header);
