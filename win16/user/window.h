// USER internals shared by its files: the window table, built-in control kinds, modal windows.
#pragma once

#include "win16/gdi/gdi.h"
#include "win16_user.h"

#include <string>
#include <vector>

namespace win16::user {

enum class WindowKind : uint8_t { Host, Button, Edit, Static, Dialog, Swatch };

// Windows 3.1 lets the user enter 30,000 bytes into a new edit field; EM_LIMITTEXT with 0 sets
// 65,535.
constexpr size_t kEditTextLimit = 30000, kEditTextLimitMost = 0xFFFF;

// A layer-made modal window answers its messages with a host function, not a far procedure.
using InternalProc = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

enum class ModalKind : uint8_t { None, Dialog, MessageBox, ColorDialog };

struct Window {
  std::string className, title;
  DWORD style = 0;
  HWND parent = 0;  // the parent of a child, the owner of a top-level window
  WORD id = 0;
  gdi::Box box;  // parent client coordinates for a child, screen coordinates otherwise
  std::vector<HWND> children;  // creation order, which is tab order
  WindowKind kind = WindowKind::Host;
  FARPROC proc = 0;  // window procedure of a host class, dialog procedure of a dialog
  InternalProc internalProc = nullptr;
  WORD check = 0;
  bool pushed = false;
  size_t caret = 0;
  bool selectAll = false;  // focus came by keyboard: typing replaces the text
  size_t textLimit = kEditTextLimit;  // bytes the user may enter into an edit field (EM_LIMITTEXT)
  COLORREF color = 0;      // a swatch's colour
  bool selected = false;   // a swatch's selection
  // Dialogs.
  ModalKind modal = ModalKind::None;
  bool dialogFrame = false;
  bool ended = false;
  int16_t result = 0;
  int16_t baseX = 0, baseY = 0;  // dialog base units
  int16_t pointSize = 0;
  std::string faceName;
  HFONT font = 0;  // a dialog's own font, deleted with it
  UINT boxType = 0;  // a message box's MB_ flags
  void* data = nullptr;  // a layer dialog's own state
};

Window* FindWindowData(HWND window);
// A built-in class or one registered by the host.
bool IsKnownClass(const char* className);
bool IsKind(HWND window, WindowKind kind);
// Screen position of a window's outer box and of its client area.
gdi::Box ScreenBox(HWND window);
gdi::Box ScreenClient(HWND window);
gdi::Box ClientOfBox(const Window& w, const gdi::Box& outer);
// Top-level windows, bottom to top.
std::vector<HWND> TopLevelWindows();
// Whether the window and all its ancestors are enabled and visible.
bool IsReachable(HWND window);
// Creation with the class procedure set, for the dialog manager.
HWND CreateWindowWith(const char* className, const char* text, DWORD style, gdi::Box box, HWND parent, WORD id);

// Built-in control behaviour (controls.cpp).
WindowKind KindOfClass(const std::string& className);
LRESULT ControlProc(HWND window, Window& w, UINT message, WPARAM wParam, LPARAM lParam);
bool IsButtonKind(const Window& w, DWORD buttonStyle);
DWORD ButtonStyle(const Window& w);
// A user click on a control: auto check boxes toggle, auto radio buttons take their group,
// the parent hears BN_CLICKED.
void ClickControl(HWND control);

// Modal loops (dialog.cpp): innermost last.
const std::vector<HWND>& ModalStack();
// Sends WM_INITDIALOG with `param` (when the window has a procedure), shows the window and
// drives it until EndDialog; the window is destroyed on the way out.
int16_t RunModal(HWND window, HWND owner, LPARAM param);
HWND FirstTabStop(HWND dialog);
void NotifyCommand(HWND dialog, WORD id, HWND control, WORD code);
// The default button's id: the BS_DEFPUSHBUTTON control, else IDOK.
WORD DefaultButtonId(HWND dialog);

// Drawing (paint.cpp).
void PaintTopLevel(HWND window);
// The frame and caption of a host's top-level window; its client area is the host's to paint.
void PaintHostFrame(HWND window);
void SaveUnder(HWND window);
void RestoreUnder(HWND window);
void DropUnder(HWND window);

// The dialog font (dialog_font.cpp).
HFONT CreateDialogFont(const std::string& face, int16_t points);
bool MeasureBaseUnits(HFONT font, int16_t* x, int16_t* y);
// A label without its '&' markers; `underlined` gets the index of the marked character or -1.
std::string VisibleLabel(const std::string& text, int* underlined);
// Pixel width of a label's widest line in the dialog font.
int16_t LabelWidth(const Window& dialog, const std::string& text, bool prefix = true);
// Draws the label's lines from (x, y) in the dialog font, underlining the marked character.
void DrawLabel(HDC dc, const Window& dialog, const std::string& text, COLORREF color, int32_t x, int32_t y,
               bool prefix);

// Keyboard handling shared by the drivers (input.cpp).
void PressKey(HWND modal, WORD key, bool shift);
void TypeChar(HWND modal, char c);
void SetEditText(HWND control, const std::string& text);
// The user's entry of `insertion` over the characters [from, to) of an edit field, cut to the
// field's limit; a cut tells the parent with EN_MAXTEXT, and an entry cut to nothing changes
// nothing else.
void EnterEditText(HWND control, size_t from, size_t to, std::string insertion);

}  // namespace win16::user
