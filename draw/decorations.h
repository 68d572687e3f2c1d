// Value labels and descriptions of the bars.
#pragma once

#include "model/info.h"

namespace kdx {

// Label types share their numbers with the box kinds.
enum LabelType : int16_t { LABEL_OPEN = 0, LABEL_CLOSE = 1, LABEL_LOW = 2, LABEL_HIGH = 3 };

int16_t DrawValueLabel(KDXINFO& info, int16_t box, LabelType type);
int16_t DrawDescription(KDXINFO& info, int16_t box);

struct KDXTEXT;
// The request a label would make, its text in `buffer` (20 bytes); false when none is drawn.
bool ValueLabelRequest(KDXINFO& info, int16_t box, LabelType type, char* buffer, KDXTEXT& request);
// The request of a plain description, or of a callout's text (the callout box is drawn by
// DrawDescription); false when the box does not carry the bar's description.
bool DescriptionRequest(KDXINFO& info, int16_t box, KDXTEXT& request);

}  // namespace kdx
