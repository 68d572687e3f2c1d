// GDI: devices and device contexts, pens, brushes, bitmaps, regions, mapping modes and drawing.
#pragma once

#include "win16_types.h"

// Everything declared here is the layer's API, exported from its library.
#pragma GCC visibility push(default)

// GetDeviceCaps indexes.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

// TECHNOLOGY results.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// RASTERCAPS bits.
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// CLIPCAPS results.
#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3

// Mapping modes.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Binary raster operations (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations (BitBlt, PatBlt).
#define SRCCOPY 0x00CC0020L
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// Region types and CombineRgn modes.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// Font weights.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

// Character sets, precisions, qualities, pitches and families of LOGFONT.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// TEXTMETRIC tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a VARIABLE pitch font.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// Font types passed to enumeration callbacks.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// NEWTEXTMETRIC ntmFlags.
#define NTM_ITALIC 0x00000001L
#define NTM_BOLD 0x00000020L
#define NTM_REGULAR 0x00000040L

#define LF_FULLFACESIZE 64

// GetObject sizes are those of the Windows 3.1 records.
#pragma pack(push, 1)
struct DOCINFO {
  int16_t cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // overrides the output named at CreateDC
};
#pragma pack(pop)
static_assert(sizeof(DOCINFO) == 10);

// What EnumFontFamilies passes: the LOGFONT with the full name and style of the face, and the
// TEXTMETRIC with the TrueType extras.
#pragma pack(push, 1)
struct ENUMLOGFONT {
  LOGFONT elfLogFont;
  char elfFullName[LF_FULLFACESIZE];
  char elfStyle[LF_FACESIZE];
};
struct NEWTEXTMETRIC {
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
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
#pragma pack(pop)
static_assert(sizeof(ENUMLOGFONT) == 146 && offsetof(ENUMLOGFONT, elfStyle) == 114);
static_assert(sizeof(NEWTEXTMETRIC) == 41 && offsetof(NEWTEXTMETRIC, ntmFlags) == 31);

// Printing results.
#define SP_ERROR (-1)

// Devices and device contexts.
HDC CreateDC(const char* driver, const char* device, const char* output, const void* initData);
HDC CreateIC(const char* driver, const char* device, const char* output, const void* initData);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int16_t GetDeviceCaps(HDC dc, int16_t index);
int16_t SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int16_t savedDC);  // a negative level counts back from the latest save

// Printing.
int16_t StartDoc(HDC dc, const DOCINFO* info);
int16_t StartPage(HDC dc);
int16_t EndPage(HDC dc);
int16_t EndDoc(HDC dc);
int16_t AbortDoc(HDC dc);

// Objects: one handle table for pens, brushes, fonts, bitmaps, regions and palettes.
HGDIOBJ GetStockObject(int16_t object);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // a region gives back its type, not a handle
BOOL DeleteObject(HGDIOBJ object);
int16_t GetObject(HGDIOBJ object, int16_t bytes, void* buffer);
BOOL UnrealizeObject(HGDIOBJ object);
HPEN CreatePen(int16_t style, int16_t width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int16_t hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBITMAP CreateBitmap(int16_t width, int16_t height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int16_t width, int16_t height);
// Fonts never fail for their arguments (the mapper substitutes what it lacks); 0 only when the
// handle table is full.
HFONT CreateFont(int16_t height, int16_t width, int16_t escapement, int16_t orientation, int16_t weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, const char* face);
HFONT CreateFontIndirect(const LOGFONT* font);

// State.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int16_t SetBkMode(HDC dc, int16_t mode);
int16_t GetBkMode(HDC dc);
int16_t SetROP2(HDC dc, int16_t mode);
int16_t GetROP2(HDC dc);
int16_t SetPolyFillMode(HDC dc, int16_t mode);
int16_t GetPolyFillMode(HDC dc);
int16_t SetStretchBltMode(HDC dc, int16_t mode);
int16_t GetStretchBltMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT flags);
UINT GetTextAlign(HDC dc);
DWORD SetBrushOrg(HDC dc, int16_t x, int16_t y);  // device units; the previous origin, x low
DWORD GetBrushOrg(HDC dc);
DWORD GetCurrentPosition(HDC dc);

// Coordinates. The DWORD forms give the previous value, x (or cx) in the low word.
int16_t SetMapMode(HDC dc, int16_t mode);
int16_t GetMapMode(HDC dc);
DWORD SetWindowOrg(HDC dc, int16_t x, int16_t y);
DWORD SetWindowExt(HDC dc, int16_t x, int16_t y);
DWORD SetViewportOrg(HDC dc, int16_t x, int16_t y);
DWORD SetViewportExt(HDC dc, int16_t x, int16_t y);
DWORD GetWindowOrg(HDC dc);
DWORD GetWindowExt(HDC dc);
DWORD GetViewportOrg(HDC dc);
DWORD GetViewportExt(HDC dc);
DWORD OffsetWindowOrg(HDC dc, int16_t x, int16_t y);
DWORD OffsetViewportOrg(HDC dc, int16_t x, int16_t y);
DWORD ScaleWindowExt(HDC dc, int16_t xNum, int16_t xDenom, int16_t yNum, int16_t yDenom);
DWORD ScaleViewportExt(HDC dc, int16_t xNum, int16_t xDenom, int16_t yNum, int16_t yDenom);
BOOL LPtoDP(HDC dc, POINT* points, int16_t count);
BOOL DPtoLP(HDC dc, POINT* points, int16_t count);
DWORD GetDCOrg(HDC dc);  // screen position of device (0, 0)

// Drawing.
DWORD MoveTo(HDC dc, int16_t x, int16_t y);  // the previous position, x low
BOOL LineTo(HDC dc, int16_t x, int16_t y);
BOOL Polyline(HDC dc, const POINT* points, int16_t count);
BOOL Polygon(HDC dc, const POINT* points, int16_t count);
BOOL PolyPolygon(HDC dc, const POINT* points, const int16_t* counts, int16_t polygons);
BOOL Rectangle(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom);
BOOL Ellipse(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom);
COLORREF SetPixel(HDC dc, int16_t x, int16_t y, COLORREF color);
COLORREF GetPixel(HDC dc, int16_t x, int16_t y);  // 0xFFFFFFFF outside the clip region
BOOL PatBlt(HDC dc, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop);
BOOL BitBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t srcX, int16_t srcY,
            DWORD rop);
BOOL StretchBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t srcX,
                int16_t srcY, int16_t srcWidth, int16_t srcHeight, DWORD rop);

// Regions.
HRGN CreateRectRgn(int16_t left, int16_t top, int16_t right, int16_t bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* points, int16_t count, int16_t fillMode);
HRGN CreateEllipticRgn(int16_t left, int16_t top, int16_t right, int16_t bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
void SetRectRgn(HRGN region, int16_t left, int16_t top, int16_t right, int16_t bottom);
int16_t CombineRgn(HRGN dest, HRGN src1, HRGN src2, int16_t mode);
BOOL EqualRgn(HRGN a, HRGN b);
int16_t OffsetRgn(HRGN region, int16_t x, int16_t y);
BOOL PtInRegion(HRGN region, int16_t x, int16_t y);
BOOL RectInRegion(HRGN region, const RECT* rect);
int16_t GetRgnBox(HRGN region, RECT* rect);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN region);

// Clipping; the clip region is in device units.
int16_t SelectClipRgn(HDC dc, HRGN region);  // takes a copy; 0 removes the clip region
int16_t IntersectClipRect(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom);
int16_t ExcludeClipRect(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom);
int16_t OffsetClipRgn(HDC dc, int16_t x, int16_t y);
int16_t GetClipBox(HDC dc, RECT* rect);
BOOL PtVisible(HDC dc, int16_t x, int16_t y);

// Text. Measurements are in logical units of the DC's mapping; a metafile DC measures nothing.
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int16_t* widths);
DWORD GetTextExtent(HDC dc, const char* text, int16_t count);  // cx low word, cy high word
int16_t GetTextFace(HDC dc, int16_t count, char* face);  // characters copied, without the NUL
BOOL TextOut(HDC dc, int16_t x, int16_t y, const char* text, int16_t count);
BOOL ExtTextOut(HDC dc, int16_t x, int16_t y, UINT options, const RECT* rect, const char* text, UINT count,
                const int16_t* dx);
// The callback is int16_t (FARPTR logFont, FARPTR textMetric, int16_t fontType, LPARAM data); the
// result is its last result, or 1 when it was never called.
int16_t EnumFonts(HDC dc, const char* face, FARPROC proc, LPARAM data);
int16_t EnumFontFamilies(HDC dc, const char* family, FARPROC proc, LPARAM data);

// Metafiles. A metafile DC records every call as a WMF record; its GetDeviceCaps TECHNOLOGY is
// DT_METAFILE. Clip regions are recorded as clip rectangles, source bitmaps not at all.
HDC CreateMetaFile(const char* fileName);  // null: in memory
HMETAFILE CloseMetaFile(HDC dc);
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);
HMETAFILE CopyMetaFile(HMETAFILE metafile, const char* fileName);  // null: in memory
BOOL DeleteMetaFile(HMETAFILE metafile);
HMETAFILE GetMetaFile(const char* fileName);
HGLOBAL GetMetaFileBits(HMETAFILE metafile);  // the handle is invalid afterwards
HMETAFILE SetMetaFileBits(HGLOBAL mem);       // the block belongs to the metafile afterwards

#pragma GCC visibility pop
