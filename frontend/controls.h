// The editor's controls by name: the record field a control edits, its label on screen, or its
// id's name, so an edit script need not look ids up.
#pragma once

#include <cstddef>
#include <string>

namespace kdxfront {

// Rewrites the steps that name a control (text, click, expect-text, expect-checked,
// expect-enabled, expect-focus) to use its id. A name is a number, an id's name (IDC_BAR_LOW),
// a field (widthMM, bar.depth) or a label in quotes ("Width", "X Axis"); a name that fits
// controls of different ids must say its dialog (bar.depth). False with the line in `error`.
constexpr int kMaxScriptSteps = 100000;
constexpr size_t kMaxScriptLine = 65536;  // the longest text an edit field takes, quoted, and then some

bool ResolveControlNames(const std::string& script, std::string* out, std::string* error);

// Each dialog's controls: id, id name, field, kind and label, one a line.
std::string DescribeControls();

}  // namespace kdxfront
