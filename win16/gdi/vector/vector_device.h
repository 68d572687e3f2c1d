// The vector printer: pages written as one PDF document, or as SVG files.
#pragma once

#include "win16/gdi/font/font_engine.h"
#include "win16/gdi/gdi.h"
#include "win16_gdi_layer.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace win16::gdi::vector {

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
  bool Write(const void* data, size_t length);  // false once any write failed
  bool Commit();  // false when any write failed; the file is then removed
  void Discard();
  int ErrorNumber() const { return errorNumber_; }  // the errno of the first failed write, or 0
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::string target_, temporary_;
  FILE* file_ = nullptr;
  bool inPlace_ = false;
  bool failed_ = false;
  int errorNumber_ = 0;
};

// What one unit of a device is: on paper, to its fonts, and to the raster device it matches.
struct DeviceUnits {
  double perMm = kUnitsPerInch / 25.4;     // units per millimetre of paper
  int16_t fontDpi = kUnitsPerInch;         // units per logical inch, the fonts' resolution
  int16_t rasterDpi = kRasterDotsPerInch;  // the raster device whose strikes bitmap faces take
  double dot = kDot;                       // units per raster dot: the hairline, dash and hatch unit
  bool pixels = false;                     // a display's picture, in pixels
};
DeviceUnits UnitsOf(const VectorPrinterSettings& paper);

// The printable area's size, in millimetres and device units.
DeviceCaps VectorCaps(const VectorPrinterSettings& paper);
std::unique_ptr<DcVector> MakeSvgDevice(const VectorPrinterSettings& paper);
std::unique_ptr<DcVector> MakePdfDevice(const VectorPrinterSettings& paper);

// The selected pen, as both vector devices ask about it.
bool HasPen(Dc& dc);
bool InsideFrame(Dc& dc);
int32_t PenDeviceWidth(Dc& dc);  // 0 for no pen
// A polyline's two ends as drawn: a hairline paints a line's first dot and not its last, so
// both ends move back half a dot.
struct LineEnds {
  double startX, startY, endX, endY;
};
LineEnds PolylineEnds(Dc& dc, const IntPoint* points, int32_t count, double dot);
// A bitmap face is laid out with the strike of a raster device of `dotsPerInch`, its metrics in
// this device's units, and drawn in an outline face of its size.
const font::RealizedFont* RealizeVectorFont(const LOGFONT& request, int16_t unitsPerInch = kUnitsPerInch,
                                            int16_t dotsPerInch = kRasterDotsPerInch);

// Where each glyph of a run goes: in the outline face that draws it, at `ppem` pixels per em,
// from the pen on the baseline along (ax, ay), the cell's downward direction (bx, by).
struct GlyphPlacement {
  const font::RealizedFont* outline = nullptr;
  double ppemX = 0, ppemY = 0;
  double shear = 0;  // the made-up italic's slant, device units along per unit down, times ppemY
  bool fileBold = false, fileItalic = false, emboldened = false;
  double ax = 1, ay = 0, bx = 0, by = 1;
  double penX = 0, penY = 0;
  std::vector<uint32_t> glyphs;  // glyph indices in the outline face
  std::vector<double> advances;  // each glyph's distance from the pen along the baseline
};
// False when the font has no outlines to draw the run with.
bool PlaceGlyphs(Dc& dc, const font::RealizedFont& font, const font::TextRun& run, const char* text, size_t count,
                 const int16_t* dx, GlyphPlacement* out);
std::string Utf8FromCp1252(const char* text, size_t count);

// The glyphs of `codepoints` and `glyphs` of a font file's face as a TrueType or OpenType font of
// their own, without hinting or layout tables, as a reader needs them for text placed glyph by
// glyph; `keepGlyphIds` leaves every glyph at its index in the file. Empty when the file cannot
// be read or cut.
std::string SubsetFont(const std::string& file, unsigned faceIndex, const std::set<uint32_t>& codepoints,
                       const std::set<uint32_t>& glyphs = {}, bool keepGlyphIds = false);
std::string Base64(const std::string& bytes);

// A number as short as it is written in both formats: whole units without a point, else at most
// two decimals, rounded half away from zero; never "-0".
void AppendNumber(std::string& out, double v);
// `bytes` as a zlib stream (zlib's fast level); empty when it failed.
std::string Deflate(const std::string& bytes);
inline COLORREF SourcePixel(const Surface& source, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < source.width && y < source.height ? source.Row(y)[x] : RGB(255, 255, 255);
}
// The box of the source as 8-bit RGB, row after row, each row after a PNG filter byte (0) when
// `filterBytes`; outside the source the copy is white.
std::string RgbOf(const Surface& source, const Box& from, bool filterBytes);
// The box of the source as a PNG file's bytes, 8-bit RGB.
std::string PngOf(const Surface& source, const Box& from);

// Where an image's first pixel lands and its signed extent: the layer moved a flipped box by one
// unit to take in its origin, where on these devices the origin is a dot; a mirrored image runs
// from the box's far side.
struct ImagePlace {
  double x, y, width, height;
};
ImagePlace PlaceImage(const Box& target, bool flipX, bool flipY, bool mirrorX, bool mirrorY, double dot);

}  // namespace win16::gdi::vector
