// The viewer presents the layer's virtual screen through SDL and feeds SDL's mouse and keyboard
// to the layer's event queue, so the editor's dialogs run as a user would work them.
#include "tools/kdx/viewer.h"

#include "kdx/kdx.h"
#include "frontend/chartfile.h"
#include "frontend/host.h"
#include "frontend/import.h"
#include "frontend/render.h"
#include "frontend/text.h"
#include "frontend/values.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <SDL.h>
#include <sys/mman.h>  // memfd_create
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kdxcli {

using namespace kdxfront;
namespace {

// Mirrors the layer's virtual screen into an SDL window, enlarged by a whole factor, and turns SDL
// input into actions on the chart. View loads the chart, grows the virtual screen if needed, opens
// the window and then loops: present, take an event, act on it, redraw the status line. While a
// dialog runs, control sits inside the layer, and the queue's refill callback does the presenting
// and passes events through Feed. Both paths share one SdlWindow and one frame counter.
struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int scale = 1;
  // Runs on each return from View once the object exists, also after a partly failed setup, hence
  // the null checks. The order is the reverse of creation, with SDL itself shut down last.
  ~SdlWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  void Present() {
    win16::Pixels screen = win16::GetScreenPixels();
    std::vector<uint32_t> argb(screen.data.size());
    for (size_t i = 0; i < argb.size(); ++i) {
      COLORREF c = screen.data[i];
      // COLORREF keeps red in the low byte and ARGB8888 keeps it in bits 16 to 23, so red and blue
      // trade places: 0x000000FF becomes 0xFFFF0000.
      argb[i] = 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    // The pitch is in bytes, four a pixel. The texture was created at the display's size, so the
    // screen must not change size afterwards.
    SDL_UpdateTexture(texture, nullptr, argb.data(), screen.width * 4);
    SDL_RenderClear(renderer);
    // Null rectangles stretch the whole texture over the whole window, which is what applies the
    // scale.
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
};

// Returns 0 for a key with no entry here, and Feed then queues no key press. Letters and digits
// reach a dialog as text input instead.
WORD VirtualKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_DELETE: return VK_DELETE;
    default: return 0;
  }
}

// Set when E opens the editor: the key's own text input may still be on its way, and is not
// the dialog's to type.
bool g_swallowE = false;

// One SDL event into the queue; closing the window while a dialog runs cancels the dialog.
void Feed(win16::EventQueue& queue, const SDL_Event& e, int scale) {
  // Pressing E in the main loop opens the editor, and the "e" of that same key press may arrive
  // here afterwards and is dropped once. A later "e" has its own SDL_KEYDOWN first, which clears
  // the flag below, so its text gets through.
  if (g_swallowE && e.type == SDL_TEXTINPUT && (std::strcmp(e.text.text, "e") == 0 || std::strcmp(e.text.text, "E") == 0)) {
    g_swallowE = false;
    return;
  }
  if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN) g_swallowE = false;
  // Mouse positions arrive in window pixels and are divided by the scale to give virtual screen
  // pixels: at scale 2, x 301 becomes 150.
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT)
        queue.MouseDown(static_cast<int16_t>(e.button.x / scale), static_cast<int16_t>(e.button.y / scale));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        queue.MouseUp(static_cast<int16_t>(e.button.x / scale), static_cast<int16_t>(e.button.y / scale));
      break;
    case SDL_KEYDOWN:
      if (WORD vk = VirtualKey(e.key.keysym.sym)) queue.KeyDown(vk, (e.key.keysym.mod & KMOD_SHIFT) != 0);
      break;
    case SDL_TEXTINPUT:
      // Only printable ASCII is queued. SDL's text is UTF-8, so both bytes of an accented letter
      // are 0x80 or above and are dropped.
      for (const char* c = e.text.text; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x20 && static_cast<unsigned char>(*c) < 0x7F) queue.Char(*c);
      break;
    case SDL_QUIT: queue.KeyDown(VK_ESCAPE); break;
    default: break;
  }
}

constexpr int16_t kStatusHeight = 20;

// The status line along the bottom of the window's client area.
void PaintStatus(HWND window, const std::string& text) {
  HDC dc = GetDC(window);
  RECT client;
  GetClientRect(window, &client);
  RECT strip{client.left, static_cast<int16_t>(client.bottom - kStatusHeight), client.right, client.bottom};
  HBRUSH face = CreateSolidBrush(RGB(255, 255, 225));
  FillRect(dc, &strip, face);
  DeleteObject(face);
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // The line is UTF-8, as it is printed; the screen takes the records' code page.
  CodePageText shown = ToCodePage(text);
  const std::string& bytes = shown.ok ? shown.bytes : text;
  TextOut(dc, static_cast<int16_t>(strip.left + 6), static_cast<int16_t>(strip.top + 3), bytes.c_str(),
          static_cast<int16_t>(bytes.size()));
  SelectObject(dc, old);
  ReleaseDC(window, dc);
}

std::string Located(const Chart& chart, int16_t bar) {
  if (bar < 0) return "No bar there (index -1). E edit, S save, Q quit.";
  return "Bar index " + std::to_string(bar) + " (counted from 0, as kdx locate): " + DescribeBarValues(chart, bar);
}

// A video driver that shows nothing, when the user did not ask for it, means there is no display.
bool NoDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!driver) return true;
  bool invisible = std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0 ||
                   std::strcmp(driver, "evdev") == 0 || std::strcmp(driver, "KMSDRM") == 0;
  // A driver on the list is accepted when SDL_VIDEODRIVER names exactly that driver, so an
  // unattended run can ask for "dummy" and still get through View.
  return invisible && !(asked && std::strcmp(asked, driver) == 0);
}

// SDL and the display libraries it tries write their complaints to standard error themselves
// (Wayland's about XDG_RUNTIME_DIR, for one), so while SDL starts that output is held back: a
// failure tells it inside the viewer's one message, and a start that works passes it on.
class HeldStderr {
 public:
  HeldStderr() {
    std::fflush(stderr);
    held_ = memfd_create("kdx-view-stderr", MFD_CLOEXEC);
    saved_ = held_ >= 0 ? dup(STDERR_FILENO) : -1;
    if (saved_ >= 0 && dup2(held_, STDERR_FILENO) < 0) close(saved_), saved_ = -1;
  }
  ~HeldStderr() { PassOn(); }
  // What was held back, its lines joined into one clause, and standard error given back.
  std::string Take() {
    std::string text = Restore(), out;
    for (size_t at = 0; at < text.size();) {
      size_t end = std::min(text.find('\n', at), text.size());
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (line.rfind("error: ", 0) == 0) line.erase(0, 7);
      while (!line.empty() && (std::isspace(static_cast<unsigned char>(line.back())) || line.back() == '.'))
        line.pop_back();
      if (!line.empty()) out += (out.empty() ? "" : "; ") + line;
    }
    return out.size() > 400 ? out.substr(0, 400) + "..." : out;
  }
  void PassOn() {
    std::string text = Restore();
    if (!text.empty()) std::fputs(text.c_str(), stderr);
  }

 private:
  std::string Restore() {
    std::string text;
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
      char buffer[4096];
      for (ssize_t n; (n = pread(held_, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    }
    if (held_ >= 0) close(held_), held_ = -1;
    return text;
  }
  int held_ = -1, saved_ = -1;
};

// A screen large enough for the chart, its window frame and the dialogs.
win16::DisplaySettings FitDisplay(const KDXHDR& h) {
  win16::DisplaySettings display = win16::GetDisplay();
  const int32_t res = int32_t(display.width) * 25 / display.widthMm;  // pixels per 25 mm, as SHOWKDX takes it
  int16_t needW = static_cast<int16_t>(ChartUnits(h.widthMM, res) + 80);
  int16_t needH = static_cast<int16_t>(ChartUnits(h.heightMM, res) + 80 + kStatusHeight);
  if (needW > display.width || needH > display.height) {
    display.widthMm = static_cast<int16_t>(display.widthMm * needW / display.width);
    display.heightMm = static_cast<int16_t>(display.heightMm * needH / display.height);
    display.width = needW > display.width ? needW : display.width;
    display.height = needH > display.height ? needH : display.height;
    win16::SetDisplay(display);
  }
  return display;
}

// SDL started with a window as large as the screen times `scale`; false with the one line said.
bool OpenSdl(SdlWindow& sdl, const win16::DisplaySettings& display, int scale, const std::string& chartPath) {
  HeldStderr held;
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (!started || NoDisplay()) {
    std::string why = started ? "no window system to show a window on" : SDL_GetError();
    SDL_Quit();
    if (std::string told = held.Take(); !told.empty()) why += ": " + told;
    std::fprintf(stderr, "kdx: no display for the viewer (%s); set DISPLAY, or use kdx render\n", why.c_str());
    return false;
  }
  held.PassOn();
  sdl.scale = scale < 1 ? 1 : scale;
  sdl.window = SDL_CreateWindow("KDX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, display.width * sdl.scale,
                                display.height * sdl.scale, 0);
  sdl.renderer = sdl.window ? SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  sdl.texture = sdl.renderer ? SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                  display.width, display.height)
                             : nullptr;
  if (!sdl.texture) {
    std::fprintf(stderr, "kdx: cannot open the viewer's window: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowTitle(sdl.window, ("kdx view " + chartPath).c_str());
  SDL_StartTextInput();
  return true;
}

// The host window with the chart in it, and what the user's keys and clicks do to it.
class Viewer {
 public:
  Viewer(Chart& chart, const std::string& chartPath, bool dataFile, HWND window)
      : chart_(chart), chartPath_(chartPath), dataFile_(dataFile), window_(window) {}

  void Repaint() {
    if (int16_t result = PaintChartInWindow(chart_, window_)) status_ = "SHOWKDX returned " + std::to_string(result);
    PaintStatus(window_, status_);
  }

  void Click(int x, int y) {
    POINT at{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ScreenToClient(window_, &at);
    int16_t bar = LOCATEKDX(chart_.header(), static_cast<int16_t>(at.x - kChartX), static_cast<int16_t>(at.y - kChartY));
    status_ = Located(chart_, bar);
    PaintStatus(window_, status_);
    Tell();
  }

  // False when the key asks to quit.
  bool Key(SDL_Keycode key) {
    switch (key) {
      case SDLK_q: case SDLK_ESCAPE: return false;
      case SDLK_e: Edit(); break;
      case SDLK_p: Picture(); break;
      case SDLK_s: Save(); break;
      default: return true;
    }
    Tell();
    return true;
  }

  const std::string& status() const { return status_; }

 private:
  void Edit() {
    g_swallowE = true;
    int16_t result = EDITKDX(chart_.header());
    status_ = result == KDX_EDIT_KEPT        ? "Edited: S saves the chart."
              : result == KDX_EDIT_CANCELLED ? "Editing cancelled."
                                             : "EDITKDX returned " + std::to_string(result);
    Repaint();
  }
  // A picture of the window as shown, beside the chart, written whole as every output is.
  void Picture() {
    std::string picture = (dataFile_ ? std::string("kdx") : chartPath_.substr(0, chartPath_.find_last_of('.'))) + "-view.png";
    win16::Pixels screen = win16::GetScreenPixels();
    try {
      WriteOutputFile(picture, [&](const std::string& name, std::string* error) { return win16::WritePng(screen, name, error); });
      status_ = "Wrote " + picture + ".";
    } catch (const std::exception& e) {
      status_ = e.what();
    }
    PaintStatus(window_, status_);
  }
  void Save() {
    if (dataFile_) {
      status_ = "S saves chart files only: kdx import makes one from the data.";
    } else {
      try {
        SaveChartFile(chart_, chartPath_);
        status_ = "Saved " + chartPath_ + ".";
      } catch (const std::exception& e) {
        status_ = e.what();
      }
    }
    PaintStatus(window_, status_);
  }
  void Tell() const {
    std::printf("%s\n", status_.c_str());
    std::fflush(stdout);
  }

  Chart& chart_;
  const std::string chartPath_;
  const bool dataFile_;
  HWND window_;
  std::string status_ = "Click a bar to name it. E edit, S save, P picture, Q quit.";
};

}  // namespace

int View(const std::string& chartPath, int scale, int frames, const ImportOptions& import) {
  auto chart = LoadInput(chartPath, import);
  const win16::DisplaySettings display = FitDisplay(chart->hdr());
  SdlWindow sdl;
  if (!OpenSdl(sdl, display, scale, chartPath)) return 1;
  HWND window = CreateWindow("KDXVIEW", chartPath.c_str(), WS_OVERLAPPEDWINDOW, 20, 10,
                             static_cast<int16_t>(display.width - 40), static_cast<int16_t>(display.height - 20), 0, 0, 0, 0);
  ShowWindow(window, SW_SHOWNORMAL);

  // The driver is in place before the first paint, so every message box is on the screen.
  win16::EventQueue queue;
  int shown = 0;
  queue.SetRefill([&](win16::EventQueue& q) {
    sdl.Present();
    if (frames > 0) return ++shown < frames && (q.KeyDown(VK_ESCAPE), true);
    SDL_Event e;
    while (q.Pending() == 0 && SDL_WaitEvent(&e)) Feed(q, e, sdl.scale);
    return q.Pending() > 0;
  });
  win16::InputDriverScope scope(queue);
  Viewer viewer(*chart, chartPath, chartPath == "-" || IsDataFile(chartPath), window);
  viewer.Repaint();
  POINT corner{kChartX, kChartY};
  ClientToScreen(window, &corner);
  std::printf("The chart's corner is at (%d, %d) of the window.\n%s\n", corner.x * sdl.scale, corner.y * sdl.scale,
              viewer.status().c_str());
  std::fflush(stdout);

  for (bool running = true; running;) {
    sdl.Present();
    if (frames > 0 && ++shown >= frames) break;
    SDL_Event e;
    if (frames > 0 ? !SDL_PollEvent(&e) : !SDL_WaitEvent(&e)) continue;
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) viewer.Click(e.button.x / sdl.scale, e.button.y / sdl.scale);
    else if (e.type == SDL_KEYDOWN) running = viewer.Key(e.key.keysym.sym);
  }
  DestroyWindow(window);
  return 0;
}

}  // namespace kdxcli

// The module's entry point: the kdx program opens the viewer module only for `kdx view` and
// looks this name up, so that SDL is loaded only by those who view.
extern "C" int kdx_view(const char* chartPath, int scale, int frames, const kdxfront::ImportOptions* import) {
  return kdxcli::View(chartPath, scale, frames, import ? *import : kdxfront::ImportOptions{});
}
