// The main title and the subtitle directly under it.
#pragma once

#include "render/info.h"

int16_t DrawTitles(KDXINFO& info);
