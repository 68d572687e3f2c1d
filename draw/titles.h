// The main title and the subtitle directly under it.
#pragma once

#include "model/info.h"

namespace kdx {

int16_t DrawTitles(KDXINFO& info);

struct KDXTEXT;
// The main title's request; its bottom (chart units) lands in *bottom when drawn.
KDXTEXT MainTitleRequest(const KDXINFO& info, int16_t* bottom);
// The subtitle's request, placed under a main title whose bottom is `top`.
KDXTEXT SubTitleRequest(const KDXINFO& info, int16_t top);

}  // namespace kdx
