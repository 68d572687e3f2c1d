// Windows on the virtual display: the window table, parents and children, text, enabling,
// focus, window classes and message dispatch.
#include "win16/user/window.h"

#include "win16/gdi/display.h"
#include "win16_kernel.h"
#include "win16_layer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace win16::user {
namespace {

// Window handles are even numbers from 0x8000, apart from every GDI handle.
constexpr WORD kFirstWindow = 0x8000;

// Keeps the window table and routes messages through it. CreateWindowWith fills the first free
// slot and links the new handle into its parent's children or the top-level list; DestroyWindow
// undoes both, children first. SendMessage chooses by kind between a dialog procedure, a host
// procedure and ControlProc, with default text handling behind the first two. Procedures may
// create or destroy windows, so a Window pointer held across a message has to be looked up again.
struct HostClass {
  std::string name;  // upper case
  FARPROC proc;
  HINSTANCE instance;
};

// A slot's index determines its handle, so slots are emptied and reused but not erased. The live
// count goes up and down with the filled slots.
struct Windows {
  std::vector<std::optional<Window>> slots;
  std::vector<HWND> topLevel;  // bottom to top
  std::vector<HostClass> classes;
  HWND focus = 0;
  int live = 0;
};

// Built on the first call and never freed, so the table stays usable while other statics are
// destroyed.
Windows& TheWindows() {
  static Windows& windows = *[] {
    auto* w = new Windows;
    RegisterLiveCounter(&LiveCounts::windows, [] { return TheWindows().live; });
    return w;
  }();
  return windows;
}

// Registers the live counter during static initialization, even if no window is ever created.
[[maybe_unused]] const bool kCounterRegistered = (TheWindows(), true);

std::string Upper(const char* s) {
  std::string out = s ? s : "";
  // toupper is undefined for negative values, which a plain char above 0x7F may have.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Expects a name already in upper case. The result points into the vector, so registering or
// removing a class can invalidate it.
const HostClass* FindClass(const std::string& upperName) {
  for (const HostClass& c : TheWindows().classes)
    if (c.name == upperName) return &c;
  return nullptr;
}

// Frame widths as a VGA display of the time had them.
int32_t FrameWidth(const Window& w) {
  if (w.dialogFrame || (w.style & WS_THICKFRAME)) return 4;
  return (w.style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
}

// Text as a far pointer names it: up to the NUL within its segment.
std::string FarText(FARPTR text) {
  // With no bytes available, one byte is resolved but strnlen is still bounded by 0, giving an
  // empty string. Text without a NUL ends where the available bytes end.
  DWORD available = FarBytesAvailable(text);
  const char* s = static_cast<const char*>(ResolveFarRange(text, available ? available : 1));
  return std::string(s, strnlen(s, available));
}

LRESULT DefaultTextMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  switch (message) {
    case WM_SETTEXT:
      w.title = lParam ? FarText(static_cast<FARPTR>(lParam)) : "";
      return TRUE;
    case WM_GETTEXT: {
      // Without this return, wParam - 1u would wrap to a huge count and the whole title would be
      // copied.
      if (wParam == 0) return 0;
      char* out = static_cast<char*>(ResolveFarRange(static_cast<FARPTR>(lParam), wParam));
      // wParam includes the NUL: a size of 5 and the title "Hello" give "Hell" and the result 4.
      size_t n = std::min<size_t>(w.title.size(), wParam - 1u);
      std::memcpy(out, w.title.data(), n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w.title.size());
    default:
      *handled = false;
      return 0;
  }
}

LRESULT DefaultDialogMessage(HWND window, Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // Closing a dialog is reported as a click on IDCANCEL with no control handle; unlike
      // DefWindowProc, this does not destroy the window itself.
      NotifyCommand(window, IDCANCEL, 0, BN_CLICKED);
      return 0;
    case DM_GETDEFID:
      return static_cast<LRESULT>(MAKELONG(DefaultButtonId(window), DC_HASDEFID));
    default: {
      bool handled;
      return DefaultTextMessage(w, message, wParam, lParam, &handled);
    }
  }
}

}  // namespace

bool IsKnownClass(const char* className) {
  std::string upper = Upper(className);
  // KindOfClass answers Host for a name that is not built in, so only then do the registered
  // classes decide.
  return KindOfClass(upper) != WindowKind::Host || FindClass(upper) != nullptr;
}

// Handle 0x8006 is slot 3; odd handles and those below 0x8000 are refused, which covers 0. The
// pointer refers into the slots vector, so creating a window may invalidate it and destroying this
// window does.
Window* FindWindowData(HWND handle) {
  auto& slots = TheWindows().slots;
  if (handle < kFirstWindow || (handle & 1)) return nullptr;
  size_t slot = (handle - kFirstWindow) / 2;
  return slot < slots.size() && slots[slot] ? &*slots[slot] : nullptr;
}

bool IsKind(HWND window, WindowKind kind) {
  Window* w = FindWindowData(window);
  return w && w->kind == kind;
}

gdi::Box ClientOfBox(const Window& w, const gdi::Box& outer) {
  int32_t frame = FrameWidth(w);
  // WS_CAPTION is more than one bit, so the whole mask must match; a border alone gets no caption.
  // A captioned box (0, 0, 200, 100) with a frame of 1 has the client area (1, 20, 199, 99).
  int32_t caption = (w.style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
  gdi::Box c{outer.left + frame, outer.top + frame + caption, outer.right - frame, outer.bottom - frame};
  // A box too small for its frame gets an empty client area instead of a negative size.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

// Recurses with ScreenClient up to the first window that is not a child. With the parent's client
// area at (21, 40), a child at (10, 5) lands at (31, 45).
gdi::Box ScreenBox(HWND window) {
  Window* w = FindWindowData(window);
  if (!w) return gdi::Box{};
  if (!(w->style & WS_CHILD) || !w->parent) return w->box;
  gdi::Box parent = ScreenClient(w->parent);
  return gdi::Box{w->box.left + parent.left, w->box.top + parent.top, w->box.right + parent.left,
                  w->box.bottom + parent.top};
}

gdi::Box ScreenClient(HWND window) {
  Window* w = FindWindowData(window);
  return w ? ClientOfBox(*w, ScreenBox(window)) : gdi::Box{};
}

namespace {

bool WindowArea(HWND window, bool whole, gdi::Box* box) {
  // False separates an unknown window from one whose area is empty.
  if (!FindWindowData(window)) return false;
  *box = whole ? ScreenBox(window) : ScreenClient(window);
  return true;
}

// Window DCs find their area through this from the first GetDC on.
const bool kWindowAreaFinderSet = (gdi::SetWindowAreaFinder(WindowArea), true);

}  // namespace

// Returns a copy, so the caller can create or destroy windows while walking it.
std::vector<HWND> TopLevelWindows() { return TheWindows().topLevel; }

bool IsReachable(HWND window) {
  // The climb goes on only from child windows; the state of a top-level window's owner does not
  // count.
  for (Window* w = FindWindowData(window); w; w = (w->style & WS_CHILD) ? FindWindowData(w->parent) : nullptr) {
    if ((w->style & WS_DISABLED) || !(w->style & WS_VISIBLE)) return false;
  }
  // An unknown handle skips the loop without failing a test, so it is sorted out here.
  return FindWindowData(window) != nullptr;
}

// A class name that is neither built in nor registered still makes a Host window, with no
// procedure; SendMessage then uses DefWindowProc.
HWND CreateWindowWith(const char* className, const char* text, DWORD style, gdi::Box box, HWND parent, WORD id) {
  std::string upper = Upper(className);
  Window w;
  w.kind = KindOfClass(upper);
  if (w.kind == WindowKind::Host) {
    if (const HostClass* c = FindClass(upper)) w.proc = c->proc;
  }
  // Checked before a slot is taken, so a failure leaves the table unchanged. An owner is stored
  // without this check.
  if ((style & WS_CHILD) && !FindWindowData(parent)) return 0;
  w.className = className ? className : "";
  w.title = text ? text : "";
  w.style = style;
  w.parent = parent;
  w.id = (style & WS_CHILD) ? id : 0;
  w.box = box;
  auto& windows = TheWindows();
  size_t slot = 0;
  while (slot < windows.slots.size() && windows.slots[slot]) ++slot;
  // The last usable slot is 0x3FFE, whose handle is 0xFFFC, so handles stay within 16 bits.
  if (slot >= 0x3FFF) return 0;
  if (slot == windows.slots.size()) windows.slots.emplace_back();
  windows.slots[slot] = std::move(w);
  ++windows.live;
  HWND handle = static_cast<HWND>(kFirstWindow + slot * 2);
  if (style & WS_CHILD) {
    // The parent is looked up after the slots may have grown, since growth can move every Window.
    FindWindowData(parent)->children.push_back(handle);
  } else {
    windows.topLevel.push_back(handle);
  }
  return handle;
}

}  // namespace win16::user

using namespace win16::user;

ATOM RegisterClass(const WNDCLASS* windowClass) {
  if (!windowClass || !windowClass->lpszClassName) return 0;
  std::string name = Upper(windowClass->lpszClassName);
  // Names are compared in upper case, so "MyClass" and "MYCLASS" collide. Built-in names cannot be
  // taken over.
  if (name.empty() || FindClass(name) || KindOfClass(name) != WindowKind::Host) return 0;
  auto& classes = TheWindows().classes;
  classes.push_back(HostClass{name, windowClass->lpfnWndProc, windowClass->hInstance});
  return static_cast<ATOM>(0xC000 + classes.size() - 1);
}

// Name and instance must both match. Existing windows keep working, because each copied the
// procedure at creation.
BOOL UnregisterClass(const char* className, HINSTANCE instance) {
  auto& classes = TheWindows().classes;
  std::string name = Upper(className);
  auto it = std::find_if(classes.begin(), classes.end(),
                         [&](const HostClass& c) { return c.name == name && c.instance == instance; });
  if (it == classes.end()) return FALSE;
  classes.erase(it);
  return TRUE;
}

HWND CreateWindow(const char* className, const char* windowName, DWORD style, int16_t x, int16_t y, int16_t width,
                  int16_t height, HWND parent, HMENU menu, HINSTANCE instance, FARPTR param) {
  (void)instance;
  (void)param;
  // A default x also replaces y, and a default width also replaces height, whatever was passed for
  // them.
  if (x == CW_USEDEFAULT) x = y = 20;
  if (width == CW_USEDEFAULT) {
    width = 400;
    height = 300;
  }
  if (width < 0 || height < 0) return 0;
  // A child's menu argument is its id.
  HWND window = CreateWindowWith(className, windowName, style, win16::gdi::Box{x, y, x + width, y + height}, parent,
                                 static_cast<WORD>(menu));
  // Sent once the window is in the table, so the procedure can already use its handle.
  if (window && FindWindowData(window)->proc) SendMessage(window, WM_CREATE, 0, 0);
  return window;
}

BOOL DestroyWindow(HWND window) {
  Window* w = FindWindowData(window);
  if (!w) return FALSE;
  // Each child removes itself from the parent's list as it is destroyed, so the loop needs its own
  // copy.
  std::vector<HWND> children = w->children;
  for (HWND child : children) DestroyWindow(child);
  w = FindWindowData(window);
  if (w->proc && w->kind == WindowKind::Host) SendMessage(window, WM_DESTROY, 0, 0);
  // The procedure may have destroyed this window or moved the table by creating others.
  w = FindWindowData(window);
  if (!w) return TRUE;
  auto& windows = TheWindows();
  // The focus is dropped without WM_KILLFOCUS.
  if (windows.focus == window) windows.focus = 0;
  if (w->modal != ModalKind::None) RestoreUnder(window);
  // The window owns this font, so it must go before the slot is cleared and the handle lost.
  if (w->font) DeleteObject(w->font);
  if (w->style & WS_CHILD) {
    if (Window* parent = FindWindowData(w->parent)) std::erase(parent->children, window);
  } else {
    std::erase(windows.topLevel, window);
  }
  // Emptying the slot keeps all other handles valid. The next window created may receive this same
  // handle.
  windows.slots[(window - kFirstWindow) / 2].reset();
  --windows.live;
  return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowData(window) ? TRUE : FALSE; }

// For a top-level window this is the owner given at creation.
HWND GetParent(HWND window) {
  Window* w = FindWindowData(window);
  return w ? w->parent : 0;
}

// Only the size is reported, with the origin at (0, 0). An unknown window leaves the rectangle
// untouched.
void GetClientRect(HWND window, RECT* rect) {
  if (!FindWindowData(window) || !rect) return;
  win16::gdi::Box c = ScreenClient(window);
  *rect = RECT{0, 0, static_cast<int16_t>(c.right - c.left), static_cast<int16_t>(c.bottom - c.top)};
}

void GetWindowRect(HWND window, RECT* rect) {
  if (!FindWindowData(window) || !rect) return;
  win16::gdi::Box b = ScreenBox(window);
  *rect = RECT{static_cast<int16_t>(b.left), static_cast<int16_t>(b.top), static_cast<int16_t>(b.right),
               static_cast<int16_t>(b.bottom)};
}

BOOL MoveWindow(HWND window, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint) {
  (void)repaint;
  Window* w = FindWindowData(window);
  if (!w || width < 0 || height < 0) return FALSE;
  // Children need no update, since their boxes are relative and ScreenBox adds the parent's
  // position on each call.
  w->box = win16::gdi::Box{x, y, x + width, y + height};
  return TRUE;
}

// With the client area at (21, 40), the point (5, 5) becomes (26, 45); ScreenToClient reverses
// this.
void ClientToScreen(HWND window, POINT* point) {
  if (!FindWindowData(window) || !point) return;
  win16::gdi::Box c = ScreenClient(window);
  point->x = static_cast<int16_t>(point->x + c.left);
  point->y = static_cast<int16_t>(point->y + c.top);
}

void ScreenToClient(HWND window, POINT* point) {
  if (!FindWindowData(window) || !point) return;
  win16::gdi::Box c = ScreenClient(window);
  point->x = static_cast<int16_t>(point->x - c.left);
  point->y = static_cast<int16_t>(point->y - c.top);
}

// The result is the earlier visibility, not success. Every command other than SW_HIDE shows the
// window.
BOOL ShowWindow(HWND window, int16_t command) {
  Window* w = FindWindowData(window);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  if (command == SW_HIDE) {
    w->style &= ~WS_VISIBLE;
  } else {
    w->style |= WS_VISIBLE;
    // A host's top-level window shows its frame at once; dialogs paint themselves when they run.
    if (!wasVisible && !(w->style & WS_CHILD) && w->modal == ModalKind::None) PaintHostFrame(window);
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
  Window* w = FindWindowData(window);
  return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = FindWindowData(window);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
  }
  // Sent only on a real change, and after the style is updated, so the handler sees the new state.
  // Enabling an enabled window compares FALSE with false and sends nothing.
  if (wasDisabled != !enable) SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = FindWindowData(window);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetFocus(HWND window) {
  auto& windows = TheWindows();
  HWND previous = windows.focus;
  // Handle 0 passes and clears the focus; an unknown handle leaves it as it was.
  if (window && !FindWindowData(window)) return 0;
  if (window == previous) return previous;
  // Stored before either message goes out, so a handler calling GetFocus gets the new window.
  windows.focus = window;
  if (previous && FindWindowData(previous)) SendMessage(previous, WM_KILLFOCUS, window, 0);
  if (window) SendMessage(window, WM_SETFOCUS, previous, 0);
  return previous;
}

HWND GetFocus() { return TheWindows().focus; }

void SetWindowText(HWND window, const char* text) {
  Window* w = FindWindowData(window);
  if (!w) return;
  w->title = text ? text : "";
  // The old caret position could lie beyond the end of a shorter text.
  w->caret = 0;
  w->selectAll = false;
}

int16_t GetWindowText(HWND window, char* buffer, int16_t count) {
  Window* w = FindWindowData(window);
  if (!buffer || count <= 0) return 0;
  // An unknown window counts as empty text, so the buffer still receives its NUL.
  size_t n = w ? std::min<size_t>(w->title.size(), static_cast<size_t>(count - 1)) : 0;
  if (n) std::memcpy(buffer, w->title.data(), n);
  buffer[n] = '\0';
  return static_cast<int16_t>(n);
}

int16_t GetWindowTextLength(HWND window) {
  Window* w = FindWindowData(window);
  // Capped so that a longer title does not turn negative in 16 bits.
  return w ? static_cast<int16_t>(std::min<size_t>(w->title.size(), 0x7FFF)) : 0;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowData(window);
  if (!w) return 0;
  if (message == WM_CLOSE) {
    // The window's data is gone after this, so the function returns without touching it again.
    DestroyWindow(window);
    return 0;
  }
  bool handled;
  return DefaultTextMessage(*w, message, wParam, lParam, &handled);
}

// Runs the handler directly and returns its answer; an unknown window yields 0.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowData(window);
  if (!w) return 0;
  switch (w->kind) {
    case WindowKind::Dialog: {
      BOOL done = FALSE;
      // A host function takes precedence over a far procedure. With neither, done stays FALSE and
      // the default handling follows.
      if (w->internalProc) {
        done = w->internalProc(window, message, wParam, lParam);
      } else if (w->proc) {
        done = win16::CallFarProc<BOOL>(w->proc, window, message, wParam, lParam);
      }
      // The dialog procedure answers WM_INITDIALOG itself: nonzero asks for the default focus.
      if (message == WM_INITDIALOG || done) return done;
      // The dialog procedure may have destroyed the window, in which case there is nothing left to
      // handle the message.
      w = FindWindowData(window);
      return w ? DefaultDialogMessage(window, *w, message, wParam, lParam) : 0;
    }
    case WindowKind::Host:
      // A host procedure's answer is final; it gets default handling only by calling DefWindowProc
      // itself.
      if (w->proc) return win16::CallFarProc<LRESULT>(w->proc, window, message, wParam, lParam);
      return DefWindowProc(window, message, wParam, lParam);
    default:
      return ControlProc(window, *w, message, wParam, lParam);
  }
}

// Searches direct children only, in creation order, so the first of two equal ids wins. The ids
// compare as WORDs: -1 finds 0xFFFF.
HWND GetDlgItem(HWND dialog, int16_t id) {
  Window* w = FindWindowData(dialog);
  if (!w) return 0;
  for (HWND child : w->children)
    if (FindWindowData(child)->id == static_cast<WORD>(id)) return child;
  return 0;
}

int16_t GetDlgCtrlID(HWND window) {
  Window* w = FindWindowData(window);
  return w ? static_cast<int16_t>(w->id) : 0;
}

LONG GetWindowLong(HWND window, int16_t index) {
  Window* w = FindWindowData(window);
  // Only GWL_STYLE is answered; another index gives 0, just like an unknown window.
  return w && index == GWL_STYLE ? static_cast<LONG>(w->style) : 0;
}

WORD GetWindowWord(HWND window, int16_t index) {
  Window* w = FindWindowData(window);
  return w && index == GWW_ID ? w->id : 0;
}

int16_t GetClassName(HWND window, char* buffer, int16_t count) {
  Window* w = FindWindowData(window);
  if (!buffer || count <= 0) return 0;
  // The name keeps the spelling used at creation, not the upper-case form used for lookup.
  std::string name = w ? w->className : "";
  size_t n = std::min<size_t>(name.size(), static_cast<size_t>(count - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return static_cast<int16_t>(n);
}
