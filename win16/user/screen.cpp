// The virtual display and its DCs: GetDC, GetWindowDC, ReleaseDC.
#include "win16/gdi/display.h"

#include "win16_user.h"

namespace win16::user {
namespace {

struct Screen {
  DisplaySettings settings;
  gdi::Surface surface{640, 480, false, RGB(255, 255, 255)};
};

Screen& TheScreen() {
  static Screen& screen = *new Screen;
  return screen;
}

}  // namespace

gdi::Surface& ScreenSurface() { return TheScreen().surface; }
const DisplaySettings& Display() { return TheScreen().settings; }

}  // namespace win16::user

namespace win16 {

void SetDisplay(const DisplaySettings& settings) {
  auto& screen = user::TheScreen();
  screen.settings = settings;
  screen.surface = gdi::Surface(settings.width, settings.height, false, RGB(255, 255, 255));
}

DisplaySettings GetDisplay() { return user::Display(); }

}  // namespace win16

using namespace win16;

namespace {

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
  gdi::ReleaseDcSelections(*dc);
  gdi::RemoveObject(hdc);
  return 1;
}
