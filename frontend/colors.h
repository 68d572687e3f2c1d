// Colours and brush styles in chart files as people write them.
#pragma once

#include "kdx/kdx.h"

#include <optional>
#include <string>

namespace kdxfront {

// "#RRGGBB", "#RGB", one of the 16 VGA names ("red", "darkgray"...), "0x00BBGGRR", or the
// COLORREF as a plain number; nothing when the text is none of these.
std::optional<COLORREF> ParseColor(const std::string& text);
std::optional<COLORREF> ParseColor(int64_t number);
// "#RRGGBB", the form chart files are written in.
std::string FormatColor(COLORREF color);
// The accepted names in VGA order, for help and error messages.
std::string ColorNames();

// Brush styles ("solid", "hatched") and hatches ("horizontal", "vertical", "fdiagonal",
// "bdiagonal", "cross", "diagcross") by name; -1 when unknown.
int BrushStyleByName(const std::string& name);
int HatchByName(const std::string& name);

}  // namespace kdxfront
