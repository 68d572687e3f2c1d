// USER: message boxes, top-level windows and their DCs, rectangles (dialogs come later).
#pragma once

#include "win16_types.h"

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

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define CW_USEDEFAULT (static_cast<int16_t>(0x8000))

// Top-level windows on the virtual display. Until window classes and messages arrive the class
// name is kept but not looked up; the frame is a border (1 pixel, 4 with WS_THICKFRAME) and a
// caption bar of 19 pixels under WS_CAPTION.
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
