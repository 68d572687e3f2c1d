// What the layer's GDI offers hosts and tests beyond Windows 3.1: the virtual display's size,
// the printer's resolution, pixel access and PNG files.
#pragma once

#include "win16_types.h"

#include <string>
#include <vector>

// Everything declared here is the layer's API, exported from its library.
#pragma GCC visibility push(default)

namespace win16 {

struct DisplaySettings {
  int16_t width = 640;       // pixels
  int16_t height = 480;      // pixels
  int16_t widthMm = 208;     // HORZSIZE
  int16_t heightMm = 156;    // VERTSIZE
  int16_t logPixels = 96;    // LOGPIXELSX and LOGPIXELSY
};
// Resizes the screen and clears it to white; DCs already on the screen see the new size.
void SetDisplay(const DisplaySettings& settings);
DisplaySettings GetDisplay();

// Raster printers made by CreateDC from then on. Page size in millimetres, resolution in dots
// per inch; the default is A4 at 300 dpi.
struct PrinterSettings {
  int16_t dpi = 300;
  int16_t widthMm = 210;
  int16_t heightMm = 297;
};
void SetPrinter(const PrinterSettings& settings);

// Vector printers made by CreateDC with the driver "PDF" or "SVG" from then on: pages of 720
// units per inch, PDF and SVG written with their fonts embedded, so their texts are text. A PDF
// document holds all its pages; an SVG file holds one, later pages named as the raster printer
// names its pages. Paper size in millimetres, A4 by default. Device coordinates cover the
// printable area, as on printers that cannot print to the paper's edge: its corner lies left and
// top from the paper's, and a printable size of 0 reaches the paper's far edge.
//
// With `pixelsPer25Mm` set, an SVG page is a display's picture instead: a unit is one pixel of a
// display of that resolution and of `logPixels` pixels per logical inch (0: 96), its printable
// area whole pixels that cover the paper, so a chart drawn on it is laid out as on that display.
struct VectorPrinterSettings {
  int16_t widthMm = 210;
  int16_t heightMm = 297;
  int16_t leftMm = 0;
  int16_t topMm = 0;
  int16_t printableWidthMm = 0;
  int16_t printableHeightMm = 0;
  // The paper's exact size in points where whole millimetres only approximate it (Letter is
  // 612 x 792 points, 215.9 x 279.4 mm); 0: the millimetres above.
  int16_t widthPt = 0;
  int16_t heightPt = 0;
  int16_t pixelsPer25Mm = 0;
  int16_t logPixels = 0;
};
void SetVectorPrinter(const VectorPrinterSettings& settings);
// Why a printer's document call failed, in the system's words ("No space left on device"); empty
// when the failure had no such cause.
std::string GetPrinterErrorText(HDC printer);

// A page of `output` gets its file name here: page 1 is `output` itself, page n > 1 gets "-n"
// before the extension ("chart.png", "chart-2.png").
std::string PrinterPageFileName(const std::string& output, int page);

// Pixels as COLORREF values, row by row from the top.
struct Pixels {
  int16_t width = 0;
  int16_t height = 0;
  std::vector<COLORREF> data;
  COLORREF at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};
// A bitmap's pixels; empty for a handle that is not a bitmap.
Pixels GetBitmapPixels(HBITMAP bitmap);
// The screen's pixels.
Pixels GetScreenPixels();
// The surface a DC draws on (its bitmap, its page, the screen), cut to the DC's own area.
Pixels GetDCPixels(HDC dc);

// PNG files: an 8-bit palette for at most 256 colours, else 24-bit RGB. False when the file cannot be written; the reason goes to `error`.
bool WritePng(const Pixels& pixels, const std::string& fileName, std::string* error = nullptr);
bool WriteBitmapPng(HBITMAP bitmap, const std::string& fileName, std::string* error = nullptr);
// The file a BitBlt of the bitmap to (x, y) on a width x height canvas of `background` would
// give, written without making the canvas; what falls outside it is left out.
bool WriteBitmapPngOnCanvas(HBITMAP bitmap, int16_t width, int16_t height, int16_t x, int16_t y, COLORREF background,
                            const std::string& fileName, std::string* error = nullptr);
bool WriteScreenPng(const std::string& fileName, std::string* error = nullptr);

// Objects and DCs that may still be made before creation fails, as an exhausted GDI heap fails
// it, and how many creations then fail before it works again (-1: all); objects -1 lifts the
// limit. Tests of failure paths set it.
void SetGdiObjectBudget(int objects, int failures = -1);

// A placeable metafile file: the 22-byte placement header (bounding box in the metafile's logical
// units, logical units per inch) in front of the metafile. False when the handle is not a
// metafile or the file cannot be written.
bool WritePlaceableMetaFile(HMETAFILE metafile, const std::string& fileName, const RECT& bounds,
                            WORD unitsPerInch, std::string* error = nullptr);

// Units per inch for a metafile drawn at 720 units per 25 mm: 731.52 rounded, 0.07 % small.
constexpr WORD kUnitsPerInch720Per25Mm = 732;

}  // namespace win16

#pragma GCC visibility pop
