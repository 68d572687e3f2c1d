// The interactive viewer: the virtual screen in a real window, mouse and keyboard fed to it.
#pragma once

#include "frontend/import.h"

#include <string>

namespace kdxcli {

// Shows the chart file in a host window; a click names the bar under it on the status line (its
// index from 0, as kdx locate), E edits the chart through the dialogs, S saves it, P writes a
// picture of the window beside it, Q or Escape quits. Exit status 1 without a display. `frames` > 0 stops after that many
// frames without waiting for input, for unattended runs.
// A data file is imported with `import`.
int View(const std::string& chartPath, int scale, int frames, const kdxfront::ImportOptions& import = {});

}  // namespace kdxcli
