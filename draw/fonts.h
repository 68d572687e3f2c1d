// Fonts for a face and point size, and their measurement on the drawing's device.
#pragma once

#include "model/info.h"

namespace kdx {

// 0 when not even the fallback "system" font could be made; the caller deletes the font.
HFONT CreateChartFont(const KDXINFO& info, const char* faceName, int16_t pointSize, int16_t horizontal);
// Widths of the codes first..last into widths; on a metafile, measured on the screen in
// 1/720 of 25 mm.
BOOL MeasureCharWidths(HDC dc, HFONT font, UINT first, UINT last, int16_t* widths);
BOOL MeasureTextMetrics(HDC dc, HFONT font, TEXTMETRIC* metrics);

}  // namespace kdx
