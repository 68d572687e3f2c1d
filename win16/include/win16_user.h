// USER: message boxes, windows and their DCs, messages, controls, dialogs, rectangles.
#pragma once

#include "win16_types.h"

// Everything declared here is the layer's API, exported from its library.
#pragma GCC visibility push(default)

#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// A null caption shows the default caption "Error".
int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Window, dialog and control styles as Windows 3.1 defines them; the resource compiler and the
// dialog manager share these.
#define WS_OVERLAPPED 0x00000000
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
#define WS_CAPTION 0x00C00000  // WS_BORDER | WS_DLGFRAME
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_VSCROLL 0x00200000
#define WS_HSCROLL 0x00100000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define DS_ABSALIGN 0x0001
#define DS_SYSMODAL 0x0002
#define DS_LOCALEDIT 0x0020
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_NOIDLEMSG 0x0100

#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_UPPERCASE 0x0008
#define ES_LOWERCASE 0x0010
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_NOHIDESEL 0x0100
#define ES_OEMCONVERT 0x0400
#define ES_READONLY 0x0800
#define ES_WANTRETURN 0x1000

#define BS_PUSHBUTTON 0x0000
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_3STATE 0x0005
#define BS_AUTO3STATE 0x0006
#define BS_GROUPBOX 0x0007
#define BS_USERBUTTON 0x0008
#define BS_AUTORADIOBUTTON 0x0009
#define BS_OWNERDRAW 0x000B
#define BS_LEFTTEXT 0x0020

#define SS_LEFT 0x0000
#define SS_CENTER 0x0001
#define SS_RIGHT 0x0002
#define SS_ICON 0x0003
#define SS_BLACKRECT 0x0004
#define SS_GRAYRECT 0x0005
#define SS_WHITERECT 0x0006
#define SS_BLACKFRAME 0x0007
#define SS_GRAYFRAME 0x0008
#define SS_WHITEFRAME 0x0009
#define SS_SIMPLE 0x000B
#define SS_LEFTNOWORDWRAP 0x000C
#define SS_NOPREFIX 0x0080

#define CW_USEDEFAULT (static_cast<int16_t>(0x8000))

// Windows on the virtual display: top-level ones in screen coordinates, WS_CHILD ones in their
// parent's client area with the menu argument as their id. The class is a built-in one
// ("BUTTON", "EDIT", "STATIC") or a registered one (any other name gets no procedure); the
// frame is a border (1 pixel, 4 with WS_THICKFRAME or a dialog's modal frame) and a caption bar
// of 19 pixels under WS_CAPTION.
HWND CreateWindow(const char* className, const char* windowName, DWORD style, int16_t x, int16_t y,
                  int16_t width, int16_t height, HWND parent, HMENU menu, HINSTANCE instance, FARPTR param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
void GetClientRect(HWND window, RECT* rect);
void GetWindowRect(HWND window, RECT* rect);  // screen coordinates
BOOL MoveWindow(HWND window, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint);
void ClientToScreen(HWND window, POINT* point);
void ScreenToClient(HWND window, POINT* point);

// Display contexts: GetDC(0) is the whole screen, GetDC(window) its client area.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int16_t ReleaseDC(HWND window, HDC dc);

// Rectangles. FillRect paints with the brush (PATCOPY), leaving out the right and bottom edges.
int16_t FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int16_t FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC dc, const RECT* rect);
void SetRect(RECT* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
void SetRectEmpty(RECT* rect);
void CopyRect(RECT* dest, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
void OffsetRect(RECT* rect, int16_t x, int16_t y);
void InflateRect(RECT* rect, int16_t x, int16_t y);
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// Messages. WPARAM is 16 bits, LPARAM 32; text messages carry far pointers in lParam.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_USER 0x0400

// Button messages and states; BN_CLICKED arrives in the high word of WM_COMMAND's lParam.
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BN_CLICKED 0
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2

// Edit messages (the same numbers as the button ones: the class decides).
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_LIMITTEXT (WM_USER + 21)
#define EN_CHANGE 0x0300
#define EN_MAXTEXT 0x0501

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

#define SC_CLOSE 0xF060

// Virtual keys the dialog manager reacts to.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

// Window procedures are far code pointers to LRESULT (HWND, UINT, WPARAM, LPARAM); dialog
// procedures to BOOL (HWND, UINT, WPARAM, LPARAM).
typedef LRESULT (*WNDPROC_HOST)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC_HOST)(HWND, UINT, WPARAM, LPARAM);

#pragma pack(push, 1)
struct WNDCLASS {
  UINT style;
  FARPROC lpfnWndProc;
  int16_t cbClsExtra;
  int16_t cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;  // host strings, as every string argument of the layer
  const char* lpszClassName;
};
#pragma pack(pop)

// Host window classes; the built-in "BUTTON", "EDIT" and "STATIC" need no registration.
ATOM RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(const char* className, HINSTANCE instance);

BOOL ShowWindow(HWND window, int16_t command);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // whether the window was disabled before
BOOL IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);  // the window that had the focus
HWND GetFocus();
HWND GetParent(HWND window);
void SetWindowText(HWND window, const char* text);
int16_t GetWindowText(HWND window, char* buffer, int16_t count);
int16_t GetWindowTextLength(HWND window);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Dialogs. A template is a name or MAKEINTRESOURCE(id) in the instance's RT_DIALOG resources,
// or for the Indirect form a global block holding the binary template. Both return the value
// given to EndDialog, or -1 when the dialog cannot be made.
int16_t DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, FARPROC dialogProc, LPARAM param);
int16_t DialogBox(HINSTANCE instance, const char* templateName, HWND owner, FARPROC dialogProc);
int16_t DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, FARPROC dialogProc,
                               LPARAM param);
void EndDialog(HWND dialog, int16_t result);
HWND GetDlgItem(HWND dialog, int16_t id);
int16_t GetDlgCtrlID(HWND window);
LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT message, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND dialog, int16_t id, const char* text);
int16_t GetDlgItemText(HWND dialog, int16_t id, char* buffer, int16_t count);  // always NUL-terminated
void SetDlgItemInt(HWND dialog, int16_t id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int16_t id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, int16_t id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int16_t id);
void CheckRadioButton(HWND dialog, int16_t firstId, int16_t lastId, int16_t checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
DWORD GetDialogBaseUnits();
void MapDialogRect(HWND dialog, RECT* rect);  // dialog units to pixels in the dialog's font  // the system font's: width low, height high

#define GWL_STYLE (-16)
#define GWW_ID (-12)
LONG GetWindowLong(HWND window, int16_t index);
WORD GetWindowWord(HWND window, int16_t index);
int16_t GetClassName(HWND window, char* buffer, int16_t count);

#pragma GCC visibility pop
