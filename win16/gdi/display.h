// The virtual display and the windows on it, as GDI sees them.
#pragma once

#include "win16/gdi/gdi.h"
#include "win16_gdi_layer.h"

namespace win16::user {

gdi::Surface& ScreenSurface();
const DisplaySettings& Display();
// Screen positions of a window's client area and of the whole window; false for no window.
bool WindowClientBox(HWND window, gdi::Box* box);
bool WindowBox(HWND window, gdi::Box* box);

}  // namespace win16::user
