// The dialog manager: dialogs built from binary templates, the modal loop with its disabled
// owner, EndDialog, the default button and the tab order.
#include "win16/user/dialog_template.h"
#include "win16/user/window.h"

#include "win16_kernel.h"
#include "win16_layer.h"

#include <algorithm>

namespace win16::user {
namespace {

// Turns dialog templates into windows and runs them modally. The DialogBox entry points copy the
// template bytes, RunTemplate parses them, BuildDialog creates the hidden dialog with its
// controls, and RunModal shows it and calls the input driver until the dialog is ended or
// destroyed. EndDialog only marks the record; ModalScope does the teardown when RunModal leaves.
// The list returned here holds the running dialogs, oldest first, and is shared by painting and
// ModalStack. The remaining functions convert dialog units and walk the children in creation order
// for tab and group moves.
std::vector<HWND>& Stack() {
  static std::vector<HWND>& stack = *new std::vector<HWND>;
  return stack;
}

// Without DS_SETFONT a dialog uses the system font, whose base units on a VGA display are 8 by
// 16 pixels.
constexpr int16_t kSystemBaseX = 8, kSystemBaseY = 16;

// A class byte of 0 means the template gives the class by name. An unlisted byte gives an empty
// name, which BuildDialog then puts to IsKnownClass like any other.
std::string ClassOf(const DialogItemTemplate& item) {
  switch (item.classByte) {
    case DLGCLASS_BUTTON: return "BUTTON";
    case DLGCLASS_EDIT: return "EDIT";
    case DLGCLASS_STATIC: return "STATIC";
    case 0: return item.className;
    default: return "";
  }
}

// Each of x, y, cx and cy is scaled on its own with MulDiv's rounding, half away from zero.
int32_t Scale(int32_t v, int32_t base, int32_t units) {
  // Integer division truncates toward zero, so the half is added to the magnitude and the sign put
  // back after. With base 7 and units 4, 2 gives 3.5 and becomes 4, and -2 becomes -4.
  int32_t p = v * base;
  return p >= 0 ? (p + units / 2) / units : -((-p + units / 2) / units);
}

// Width and height are scaled by themselves and added to the scaled corner. With a horizontal base
// of 6, x = 1 and cx = 1 give edges 2 and 4, while scaling the right edge 2 directly would give 3.
gdi::Box DialogUnitsBox(int16_t x, int16_t y, int16_t cx, int16_t cy, int16_t baseX, int16_t baseY) {
  int32_t left = Scale(x, baseX, 4), top = Scale(y, baseY, 8);
  return gdi::Box{left, top, left + Scale(cx, baseX, 4), top + Scale(cy, baseY, 8)};
}

HWND BuildDialog(const DialogTemplate& t, HWND owner, FARPROC proc) {
  // Every class is checked before anything is created, so an unknown one fails with nothing to
  // undo.
  for (const DialogItemTemplate& item : t.items)
    if (!IsKnownClass(ClassOf(item).c_str())) return 0;
  int16_t baseX = kSystemBaseX, baseY = kSystemBaseY;
  // The font comes before the window because its measured base units decide the size of the dialog
  // and of each control.
  HFONT font = CreateDialogFont((t.style & DS_SETFONT) ? t.faceName : "System",
                                (t.style & DS_SETFONT) ? static_cast<int16_t>(t.pointSize) : 10);
  if ((t.style & DS_SETFONT) && !MeasureBaseUnits(font, &baseX, &baseY)) baseX = kSystemBaseX, baseY = kSystemBaseY;
  // The result is the client area in pixels: with base units 8 by 16, a template of 100 by 50
  // units becomes 200 by 100.
  gdi::Box client = DialogUnitsBox(t.x, t.y, t.cx, t.cy, baseX, baseY);
  // Template positions count from the owner's client corner unless DS_ABSALIGN is set or there is
  // no owner.
  if (owner && !(t.style & DS_ABSALIGN)) {
    gdi::Box ownerClient = ScreenClient(owner);
    client = gdi::Box{client.left + ownerClient.left, client.top + ownerClient.top, client.right + ownerClient.left,
                      client.bottom + ownerClient.top};
  }
  // The template sizes the client area, but window creation takes the outer box. A trial box of
  // 1000 by 1000 shows how much the frame takes on each side: if its client area starts at 4 and
  // ends at 996, the real box grows by 4 to the left and 4 to the right.
  Window probe;
  probe.style = t.style & ~WS_CHILD;
  probe.dialogFrame = (t.style & DS_MODALFRAME) != 0;
  gdi::Box inner = ClientOfBox(probe, gdi::Box{0, 0, 1000, 1000});
  gdi::Box outer{client.left - inner.left, client.top - inner.top, client.right + (1000 - inner.right),
                 client.bottom + (1000 - inner.bottom)};
  // WS_VISIBLE is held back so that the dialog stays hidden until RunModal has sent WM_INITDIALOG.
  HWND dialog = CreateWindowWith("#32770", t.caption.c_str(), probe.style & ~WS_VISIBLE, outer, owner, 0);
  if (!dialog) {
    DeleteObject(font);
    return 0;
  }
  Window* d = FindWindowData(dialog);
  d->font = font;
  d->kind = WindowKind::Dialog;
  // EndDialog and MapDialogRect ignore a window whose modal kind is None, so this mark is what
  // makes them work on the dialog.
  d->modal = ModalKind::Dialog;
  d->dialogFrame = probe.dialogFrame;
  d->proc = proc;
  d->baseX = baseX, d->baseY = baseY;
  d->pointSize = static_cast<int16_t>(t.pointSize);
  d->faceName = t.faceName;
  for (const DialogItemTemplate& item : t.items) {
    std::string text = item.text.isOrdinal ? "" : item.text.text;
    HWND control = CreateWindowWith(ClassOf(item).c_str(), text.c_str(), item.style | WS_CHILD,
                                    DialogUnitsBox(item.x, item.y, item.cx, item.cy, baseX, baseY), dialog, item.id);
    // One failed control fails the whole dialog; a partly built one is never returned.
    if (!control) {
      DestroyWindow(dialog);
      return 0;
    }
  }
  return dialog;
}

// Keeps the loop's bookkeeping right however the loop ends, a script failure included.
class ModalScope {
 public:
  // The focus is noted before the owner is disabled, so the destructor can give it back to the
  // window that had it.
  ModalScope(HWND window, HWND owner) : window_(window), owner_(owner), focus_(GetFocus()) {
    Stack().push_back(window);
    // Only an owner that was enabled is disabled here and enabled again later; one already
    // disabled, by an outer dialog for example, stays as it was.
    if (owner_ && IsWindowEnabled(owner_)) {
      EnableWindow(owner_, FALSE);
      disabledOwner_ = true;
    }
  }
  ~ModalScope() {
    // The owner is enabled before the focus goes back to it or to one of its controls.
    if (disabledOwner_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
    // Removes the entry by value, so it need not be the last one.
    std::erase(Stack(), window_);
    DestroyWindow(window_);
    if (IsWindow(owner_)) {
      SetFocus(IsWindow(focus_) ? focus_ : owner_);
    } else if (IsWindow(focus_)) {
      SetFocus(focus_);
    }
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  HWND window_, owner_, focus_;
  bool disabledOwner_ = false;
};

// Paints oldest first, so a nested dialog ends up on top of the one that opened it.
void PaintStack() {
  for (HWND window : Stack())
    if (IsWindowVisible(window)) PaintTopLevel(window);
}

bool IsTabStop(HWND control) {
  Window* w = FindWindowData(control);
  return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

}  // namespace

// This is the live list, which changes as dialogs start and end; copy it before doing anything
// that may run a dialog.
const std::vector<HWND>& ModalStack() { return Stack(); }

HWND FirstTabStop(HWND dialog) {
  Window* d = FindWindowData(dialog);
  if (!d) return 0;
  for (HWND child : d->children)
    if (IsTabStop(child)) return child;
  return 0;
}

// The control handle goes in the low word of lParam and the notification code in the high word.
// The handler has run by the time this returns, so the dialog may already be marked as ended.
void NotifyCommand(HWND dialog, WORD id, HWND control, WORD code) {
  SendMessage(dialog, WM_COMMAND, id, static_cast<LPARAM>(MAKELONG(control, code)));
}

// The first default push button in child order wins, even if hidden or disabled; without one the
// answer is IDOK.
WORD DefaultButtonId(HWND dialog) {
  Window* d = FindWindowData(dialog);
  if (!d) return IDOK;
  for (HWND child : d->children) {
    Window* c = FindWindowData(child);
    if (IsButtonKind(*c, BS_DEFPUSHBUTTON)) return c->id;
  }
  return IDOK;
}

int16_t RunModal(HWND window, HWND owner, LPARAM param) {
  // From here on the window belongs to the scope, which destroys it on every way out, a thrown
  // ScriptError included.
  ModalScope scope(window, owner);
  if (FindWindowData(window)->proc || FindWindowData(window)->internalProc) {
    HWND first = FirstTabStop(window);
    // A nonzero answer to WM_INITDIALOG asks for the focus on the first tab stop; zero means the
    // procedure has dealt with the focus itself.
    if (SendMessage(window, WM_INITDIALOG, first, param) && first) SetFocus(first);
  }
  // The procedure may have destroyed the window while handling WM_INITDIALOG.
  if (!IsWindow(window)) return -1;
  // A modal dialog is shown whatever its template says, once WM_INITDIALOG has filled it.
  ShowWindow(window, SW_SHOW);
  SaveUnder(window);
  // Both tests are repeated after each Drive, since the input may have destroyed the window or
  // only marked it ended. If EndDialog was called during WM_INITDIALOG, the loop body never runs.
  while (IsWindow(window) && !FindWindowData(window)->ended) {
    PaintStack();
    InputDriver* driver = GetInputDriver();
    if (!driver)
      throw ScriptError("no input driver is installed to answer " + DescribeWindow(window));
    driver->Drive(window);
  }
  // The result is read before the scope's destructor removes the window. A window destroyed
  // without EndDialog gives -1.
  return IsWindow(window) ? FindWindowData(window)->result : -1;
}

}  // namespace win16::user

using namespace win16::user;

namespace {

int16_t RunTemplate(const BYTE* data, size_t size, HWND owner, FARPROC proc, LPARAM param) {
  win16::DialogTemplate t;
  if (!win16::ReadDialogTemplate(data, size, t)) return -1;
  // No owner at all is accepted, but a handle that names no live window is refused.
  if (owner && !IsWindow(owner)) return -1;
  HWND dialog = BuildDialog(t, owner, proc);
  if (!dialog) return -1;
  return RunModal(dialog, owner, param);
}

}  // namespace

int16_t DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, FARPROC dialogProc, LPARAM param) {
  HRSRC resource = FindResource(instance, templateName, RT_DIALOG);
  if (!resource) return -1;
  HGLOBAL loaded = LoadResource(instance, resource);
  FARPTR bytes = loaded ? LockResource(loaded) : 0;
  DWORD size = SizeofResource(instance, resource);
  if (!bytes || size == 0) return -1;
  const BYTE* data = static_cast<const BYTE*>(win16::ResolveFarRange(bytes, size));
  // The copy lets the resource be freed before the dialog runs, and parsing does not depend on the
  // far block.
  std::vector<BYTE> copy(data, data + size);
  FreeResource(loaded);
  return RunTemplate(copy.data(), copy.size(), owner, dialogProc, param);
}

int16_t DialogBox(HINSTANCE instance, const char* templateName, HWND owner, FARPROC dialogProc) {
  return DialogBoxParam(instance, templateName, owner, dialogProc, 0);
}

int16_t DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, FARPROC dialogProc,
                               LPARAM param) {
  (void)instance;
  DWORD size = GlobalSize(dialogTemplate);
  FARPTR bytes = GlobalLock(dialogTemplate);
  if (!bytes || size == 0) return -1;
  const BYTE* data = static_cast<const BYTE*>(win16::ResolveFarRange(bytes, size));
  // Copied so that the block can be unlocked at once, and the dialog's own code may free or change
  // it while the dialog is up.
  std::vector<BYTE> copy(data, data + size);
  GlobalUnlock(dialogTemplate);
  return RunTemplate(copy.data(), copy.size(), owner, dialogProc, param);
}

// The window stays alive until the current Drive call returns and RunModal sees the mark, so a
// handler can go on using it after this call. A second call replaces the result.
void EndDialog(HWND dialog, int16_t result) {
  Window* d = FindWindowData(dialog);
  if (!d || d->modal == ModalKind::None) return;
  d->ended = true;
  d->result = result;
}

// Uses the base units BuildDialog stored for this dialog's font. At 8 by 16, the rectangle 4, 8,
// 40, 16 becomes 8, 16, 80, 32.
void MapDialogRect(HWND dialog, RECT* rect) {
  Window* d = FindWindowData(dialog);
  if (!d || d->modal == ModalKind::None || !rect) return;
  // Each edge on its own, as the documented formula maps them.
  *rect = RECT{static_cast<int16_t>(Scale(rect->left, d->baseX, 4)), static_cast<int16_t>(Scale(rect->top, d->baseY, 8)),
               static_cast<int16_t>(Scale(rect->right, d->baseX, 4)),
               static_cast<int16_t>(Scale(rect->bottom, d->baseY, 8))};
}

// Always the system font's units, 8 in the low word and 16 in the high word, whatever font a
// dialog uses.
DWORD GetDialogBaseUnits() { return MAKELONG(kSystemBaseX, kSystemBaseY); }

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = FindWindowData(dialog);
  if (!d || d->children.empty()) return 0;
  const std::vector<HWND>& c = d->children;
  size_t n = c.size();
  size_t at = static_cast<size_t>(std::find(c.begin(), c.end(), control) - c.begin());
  // For a control not in the list, the start is chosen so that the first step lands on the first
  // child going forward, or on the last going back.
  if (at == n) at = previous ? 0 : n - 1;
  for (size_t step = 1; step <= n; ++step) {
    // Adding n before subtracting keeps the unsigned index from wrapping below zero. The final
    // step comes back to the starting control.
    size_t i = previous ? (at + n - step) % n : (at + step) % n;
    Window* w = FindWindowData(c[i]);
    if ((w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return c[i];
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = FindWindowData(dialog);
  if (!d) return 0;
  const std::vector<HWND>& c = d->children;
  auto it = std::find(c.begin(), c.end(), control);
  // Unlike the tab search, an unknown control has no group to search, so the answer is 0.
  if (it == c.end()) return 0;
  size_t at = static_cast<size_t>(it - c.begin());
  size_t start = at;
  while (start > 0 && !(FindWindowData(c[start])->style & WS_GROUP)) --start;
  // The scan begins after the control, so its own WS_GROUP flag opens the group and does not end
  // it.
  size_t end = at + 1;
  while (end < c.size() && !(FindWindowData(c[end])->style & WS_GROUP)) ++end;
  size_t count = end - start;
  for (size_t step = 1; step < count; ++step) {
    // Steps wrap inside the group: with start 3 and four members, going back from index 3 gives (0
    // + 4 - 1) % 4 = 3, which is index 6.
    size_t i = start + (previous ? (at - start + count - step) % count : (at - start + step) % count);
    Window* w = FindWindowData(c[i]);
    if ((w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return c[i];
  }
  // Reached when no other member is visible and enabled, so the selection stays where it is.
  return control;
}
