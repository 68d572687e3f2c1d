// The display's surface and settings; SetDisplay and GetDisplay.
#include "win16/gdi/display.h"

namespace win16::gdi {
namespace {

// The surface is made, white, when something first draws on or reads the screen: a run that
// only asks the display's size never clears a screenful of pixels.
struct Screen {
  DisplaySettings settings;
  Surface surface;
  bool made = false;
};

Screen& TheScreen() {
  static Screen& screen = *new Screen;
  return screen;
}

// Constant-initialised, so a finder set during static start-up is never overwritten.
WindowAreaFinder windowAreaFinder = nullptr;

}  // namespace

Surface& ScreenSurface() {
  Screen& screen = TheScreen();
  if (!screen.made) {
    screen.surface = Surface(screen.settings.width, screen.settings.height, false, RGB(255, 255, 255));
    screen.made = true;
  }
  return screen.surface;
}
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
  screen.surface = gdi::Surface();
  screen.made = false;
}

DisplaySettings GetDisplay() { return gdi::Display(); }

}  // namespace win16
