// Windows 3.1 base types, records and constants shared by KERNEL, GDI and USER.
// Widths are the 16-bit ones: int and UINT are 16 bits, LONG and DWORD 32.
#pragma once

#include <cstddef>  // offsetof in the layout checks
#include <cstdint>

// Everything declared here is the layer's API, exported from its library.
#pragma GCC visibility push(default)

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t BOOL;
typedef uint16_t UINT;
typedef int32_t LONG;
typedef uint16_t WPARAM;
typedef int32_t LPARAM;
typedef int32_t LRESULT;
typedef uint16_t ATOM;

// A far pointer: offset in the low word, selector in the high word; null is 0.
typedef uint32_t FARPTR;
typedef FARPTR LPSTR;
typedef FARPTR LPCSTR;
typedef FARPTR LPVOID;
typedef FARPTR LPBYTE;

// A far code pointer, made by the layer for a host function (see MakeProcInstance).
typedef uint32_t FARPROC;

typedef WORD HANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HRSRC;
typedef HANDLE HTASK;
typedef HANDLE HWND;
typedef HANDLE HMENU;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HRGN;
typedef HANDLE HPALETTE;
typedef HANDLE HMETAFILE;

typedef DWORD COLORREF;  // 0x00BBGGRR

#define FALSE 0
#define TRUE 1
#ifndef NULL
#define NULL 0
#endif

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>(v >> 16); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>(v >> 8); }
constexpr DWORD MAKELONG(WORD low, WORD high) { return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16); }
constexpr FARPTR MAKELP(WORD selector, WORD offset) { return MAKELONG(offset, selector); }
constexpr WORD SELECTOROF(FARPTR p) { return HIWORD(p); }
constexpr WORD OFFSETOF(FARPTR p) { return LOWORD(p); }
// Far pointer arithmetic moves the offset only and wraps within the segment, as a 16-bit
// compiler's does; the selector never changes.
constexpr FARPTR FarAdd(FARPTR p, int32_t bytes) {
  return MAKELP(SELECTOROF(p), static_cast<WORD>(OFFSETOF(p) + bytes));
}

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Resource names and types below 0x10000 are integer ids, as MAKEINTRESOURCE makes them.
#define MAKEINTRESOURCE(id) (reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<WORD>(id))))
#define IS_INTRESOURCE(p) (reinterpret_cast<uintptr_t>(p) <= 0xFFFF)

#pragma pack(push, 1)

struct POINT {
  int16_t x;
  int16_t y;
};
static_assert(sizeof(POINT) == 4);

struct SIZE {
  int16_t cx;
  int16_t cy;
};
static_assert(sizeof(SIZE) == 4);

struct RECT {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};
static_assert(sizeof(RECT) == 8);

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  int16_t lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 8 && offsetof(LOGBRUSH, lbColor) == 2 && offsetof(LOGBRUSH, lbHatch) == 6);

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // only x is used
  COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 10 && offsetof(LOGPEN, lopnColor) == 6);

#define LF_FACESIZE 32

struct LOGFONT {
  int16_t lfHeight;
  int16_t lfWidth;
  int16_t lfEscapement;  // tenths of a degree, counter-clockwise
  int16_t lfOrientation;
  int16_t lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONT) == 50 && offsetof(LOGFONT, lfFaceName) == 18);

struct TEXTMETRIC {
  int16_t tmHeight;
  int16_t tmAscent;
  int16_t tmDescent;
  int16_t tmInternalLeading;
  int16_t tmExternalLeading;
  int16_t tmAveCharWidth;
  int16_t tmMaxCharWidth;
  int16_t tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int16_t tmOverhang;
  int16_t tmDigitizedAspectX;
  int16_t tmDigitizedAspectY;
};
static_assert(sizeof(TEXTMETRIC) == 31 && offsetof(TEXTMETRIC, tmItalic) == 16 &&
              offsetof(TEXTMETRIC, tmPitchAndFamily) == 23 && offsetof(TEXTMETRIC, tmCharSet) == 24 &&
              offsetof(TEXTMETRIC, tmOverhang) == 25);

struct BITMAP {
  int16_t bmType;
  int16_t bmWidth;
  int16_t bmHeight;
  int16_t bmWidthBytes;
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  FARPTR bmBits;
};
static_assert(sizeof(BITMAP) == 14);

#pragma pack(pop)

#pragma GCC visibility pop
