// The virtual display, one of GDI's devices beside memory bitmaps, printers and metafiles.
#pragma once

#include "win16/gdi/gdi.h"
#include "win16_gdi_layer.h"

namespace win16::gdi {

Surface& ScreenSurface();
const DisplaySettings& Display();

// USER places windows on the display and tells GDI where a window DC's area lies: the client
// area, or the whole window with `whole`. False for no such window.
using WindowAreaFinder = bool (*)(HWND window, bool whole, Box* box);
void SetWindowAreaFinder(WindowAreaFinder finder);
bool FindWindowArea(HWND window, bool whole, Box* box);

}  // namespace win16::gdi
