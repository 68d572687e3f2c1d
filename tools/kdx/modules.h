// The kdx program's modules: libraries that only one command needs, opened by that command.
#pragma once

namespace kdxcli {

// The entry point `entry` of the module `file` ("libkdx-viewer.so"), looked for beside the
// program and where the install puts it; null, with the reason printed, when it cannot be had.
// `what` names the module in that reason ("viewer"). The module stays loaded until the end.
void* ModuleEntry(const char* file, const char* what, const char* entry);

}  // namespace kdxcli
