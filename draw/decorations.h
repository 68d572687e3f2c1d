// Value labels and descriptions of the bars.
#pragma once

#include "render/info.h"

// Label types share their numbers with the box kinds: 0 open, 1 close, 2 low, 3 high.
using LabelType = int16_t;

int16_t DrawValueLabel(KDXINFO& info, int16_t box, LabelType type);
int16_t DrawDescription(KDXINFO& info, int16_t box);
