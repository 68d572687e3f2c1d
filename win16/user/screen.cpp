// The display DCs of the screen and of windows: GetDC, GetWindowDC, ReleaseDC.
#include "win16/gdi/gdi.h"

#include "win16_user.h"

using namespace win16;

namespace {

// Makes display DCs for windows or, with handle 0, for none, recording which area was asked for.
// ReleaseDC takes back only a DC marked fromGetDC, and only under the window it was made for.
HDC DisplayDc(HWND window, bool whole) {
  if (window && !IsWindow(window)) return 0;
  auto dc = std::make_unique<gdi::Dc>();
  dc->kind = gdi::DeviceKind::Display;
  dc->caps = gdi::DisplayCaps();
  dc->window = window;
  dc->fromGetDC = true;
  dc->wholeWindow = whole;
  gdi::InitDcState(*dc);
  return gdi::AddDc(std::move(dc));
}

}  // namespace

HDC GetDC(HWND window) { return DisplayDc(window, false); }

HDC GetWindowDC(HWND window) { return DisplayDc(window, true); }

int16_t ReleaseDC(HWND window, HDC hdc) {
  gdi::Dc* dc = gdi::FindDc(hdc);
  if (!dc || !dc->fromGetDC || dc->window != window) return 0;
  // The selections go first, while the handle still names the Dc.
  gdi::ReleaseDcSelections(*dc);
  gdi::RemoveObject(hdc);
  return 1;
}
