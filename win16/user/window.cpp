// Top-level windows on the virtual display: their place, frame and client area.
#include "win16/user/screen.h"

#include "win16_layer.h"
#include "win16_user.h"

#include <optional>
#include <string>
#include <vector>

namespace win16::user {
namespace {

struct Window {
  std::string className, title;
  DWORD style = 0;
  HWND parent = 0;
  gdi::Box box;  // screen coordinates
};

// Window handles are even numbers from 0x8000, apart from every GDI handle.
constexpr WORD kFirstWindow = 0x8000;

struct Windows {
  std::vector<std::optional<Window>> slots;
  int live = 0;
};

Windows& TheWindows() {
  static Windows& windows = *[] {
    auto* w = new Windows;
    RegisterLiveCounter(&LiveCounts::windows, [] { return TheWindows().live; });
    return w;
  }();
  return windows;
}

[[maybe_unused]] const bool kCounterRegistered = (TheWindows(), true);

Window* Find(HWND handle) {
  auto& slots = TheWindows().slots;
  if (handle < kFirstWindow || (handle & 1)) return nullptr;
  size_t slot = (handle - kFirstWindow) / 2;
  return slot < slots.size() && slots[slot] ? &*slots[slot] : nullptr;
}

// Frame widths as a VGA display of the time had them.
gdi::Box ClientOf(const Window& w) {
  int32_t frame = (w.style & WS_THICKFRAME) ? 4 : (w.style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
  int32_t caption = (w.style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
  gdi::Box c{w.box.left + frame, w.box.top + frame + caption, w.box.right - frame, w.box.bottom - frame};
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

}  // namespace

bool WindowClientBox(HWND window, gdi::Box* box) {
  Window* w = Find(window);
  if (!w) return false;
  *box = ClientOf(*w);
  return true;
}

bool WindowBox(HWND window, gdi::Box* box) {
  Window* w = Find(window);
  if (!w) return false;
  *box = w->box;
  return true;
}

}  // namespace win16::user

using namespace win16::user;

HWND CreateWindow(const char* className, const char* windowName, DWORD style, int16_t x, int16_t y, int16_t width,
                  int16_t height, HWND parent, HMENU menu, HINSTANCE instance, FARPTR param) {
  (void)menu;
  (void)instance;
  (void)param;
  if (x == CW_USEDEFAULT) x = y = 20;
  if (width == CW_USEDEFAULT) {
    width = 400;
    height = 300;
  }
  if (width < 0 || height < 0) return 0;
  Window w;
  w.className = className ? className : "";
  w.title = windowName ? windowName : "";
  w.style = style;
  w.parent = parent;
  w.box = win16::gdi::Box{x, y, x + width, y + height};
  auto& windows = TheWindows();
  size_t slot = 0;
  while (slot < windows.slots.size() && windows.slots[slot]) ++slot;
  if (slot >= 0x3FFF) return 0;
  if (slot == windows.slots.size()) windows.slots.emplace_back();
  windows.slots[slot] = std::move(w);
  ++windows.live;
  return static_cast<HWND>(kFirstWindow + slot * 2);
}

BOOL DestroyWindow(HWND window) {
  if (!Find(window)) return FALSE;
  TheWindows().slots[(window - kFirstWindow) / 2].reset();
  --TheWindows().live;
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) ? TRUE : FALSE; }

void GetClientRect(HWND window, RECT* rect) {
  Window* w = Find(window);
  if (!w || !rect) return;
  win16::gdi::Box c = ClientOf(*w);
  *rect = RECT{0, 0, static_cast<int16_t>(c.right - c.left), static_cast<int16_t>(c.bottom - c.top)};
}

void GetWindowRect(HWND window, RECT* rect) {
  Window* w = Find(window);
  if (!w || !rect) return;
  *rect = RECT{static_cast<int16_t>(w->box.left), static_cast<int16_t>(w->box.top),
               static_cast<int16_t>(w->box.right), static_cast<int16_t>(w->box.bottom)};
}

BOOL MoveWindow(HWND window, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint) {
  (void)repaint;
  Window* w = Find(window);
  if (!w || width < 0 || height < 0) return FALSE;
  w->box = win16::gdi::Box{x, y, x + width, y + height};
  return TRUE;
}

void ClientToScreen(HWND window, POINT* point) {
  Window* w = Find(window);
  if (!w || !point) return;
  win16::gdi::Box c = ClientOf(*w);
  point->x = static_cast<int16_t>(point->x + c.left);
  point->y = static_cast<int16_t>(point->y + c.top);
}

void ScreenToClient(HWND window, POINT* point) {
  Window* w = Find(window);
  if (!w || !point) return;
  win16::gdi::Box c = ClientOf(*w);
  point->x = static_cast<int16_t>(point->x - c.left);
  point->y = static_cast<int16_t>(point->y - c.top);
}
