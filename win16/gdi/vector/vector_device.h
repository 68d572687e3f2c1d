// The vector printer: pages drawn with cairo into a PDF document or SVG files.
#pragma once

#include "win16/gdi/font/font_engine.h"
#include "win16/gdi/gdi.h"
#include "win16_gdi_layer.h"

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace win16::gdi::vector {

// Recording keeps each page as a cairo recording surface in memory, for tests to replay.
enum class Format : uint8_t { Pdf, Svg, Recording };

// Device units per inch, and the raster printer's dots per inch whose dot is the hairline,
// the dash unit and the hatch unit here, so both printers draw the same picture.
constexpr int16_t kUnitsPerInch = 720;
constexpr int16_t kRasterDotsPerInch = 300;
constexpr double kDot = double(kUnitsPerInch) / kRasterDotsPerInch;

// A file written under a temporary name beside its target and renamed on success, so a failed
// document leaves nothing behind. A name that stands for an open descriptor (/proc/self/fd/N,
// /dev/fd/N) cannot be renamed over: the document is written into that file, which is emptied
// again when the document fails; whoever opened it decides what becomes of it.
class OutputFile {
 public:
  ~OutputFile() { Discard(); }
  bool Open(const std::string& target);
  static cairo_status_t Write(void* self, const unsigned char* data, unsigned int length);
  bool Commit();  // false when any write failed; the file is then removed
  void Discard();
  int ErrorNumber() const { return errorNumber_; }  // the errno of the first failed write, or 0

 private:
  std::string target_, temporary_;
  FILE* file_ = nullptr;
  bool inPlace_ = false;
  bool failed_ = false;
  int errorNumber_ = 0;
};

// The printable area's size, in millimetres and device units.
DeviceCaps VectorCaps(const VectorPrinterSettings& paper);
std::unique_ptr<DcVector> MakeVectorDevice(Format format, const VectorPrinterSettings& paper);
// The finished pages of a Recording device, in points; empty for any other.
std::vector<cairo_surface_t*> RecordedPages(const DcVector& device);

// Painting helpers shared by the device's files.
struct Canvas {
  cairo_t* cr = nullptr;
  uint32_t clipVersion = 0;  // the DC clip last set on `cr`
};
void ApplyClip(Canvas& canvas, Dc& dc);
// Sets the source and operator for a ROP2 mode; false when the mode draws nothing.
bool SetPaint(cairo_t* cr, COLORREF color, int16_t rop2);
// Fills the current path with a brush: solid or hatched, gaps painted under OPAQUE.
void FillWithBrush(cairo_t* cr, Dc& dc, HBRUSH brush, int16_t rop2);
// Strokes the current path with the selected pen; false for the null pen.
bool StrokeWithPen(cairo_t* cr, Dc& dc);
void QuadPath(cairo_t* cr, const font::DeviceQuad& quad);
bool ShowText(cairo_t* cr, Dc& dc, const font::RealizedFont& font, const font::TextRun& run, const char* text,
              size_t count, const int16_t* dx);
const font::RealizedFont* RealizeVectorFont(const LOGFONT& request);
// Windows-1252 text as cairo takes it.
std::string Utf8FromCp1252(const char* text, size_t count);

}  // namespace win16::gdi::vector
