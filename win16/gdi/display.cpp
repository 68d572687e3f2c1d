// The display's surface and settings; SetDisplay and GetDisplay.
#include "win16/gdi/display.h"

namespace win16::gdi {
namespace {

struct Screen {
  DisplaySettings settings;
  Surface surface{640, 480, false, RGB(255, 255, 255)};
};

Screen& TheScreen() {
  static Screen& screen = *new Screen;
  return screen;
}

// Constant-initialised, so a finder set during static start-up is never overwritten.
WindowAreaFinder windowAreaFinder = nullptr;

}  // namespace

Surface& ScreenSurface() { return TheScreen().surface; }
const DisplaySettings& Display() { return TheScreen().settings; }

void SetWindowAreaFinder(WindowAreaFinder finder) { windowAreaFinder = finder; }

bool FindWindowArea(HWND window, bool whole, Box* box) {
  return windowAreaFinder && windowAreaFinder(window, whole, box);
}

}  // namespace win16::gdi

namespace win16 {

void SetDisplay(const DisplaySettings& settings) {
  auto& screen = gdi::TheScreen();
  screen.settings = settings;
  screen.surface = gdi::Surface(settings.width, settings.height, false, RGB(255, 255, 255));
}

DisplaySettings GetDisplay() { return gdi::Display(); }

}  // namespace win16
