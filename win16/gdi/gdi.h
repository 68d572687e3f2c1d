// GDI internals shared by its files: surfaces, the handle table, device contexts and painting.
#pragma once

#include "win16/gdi/region.h"
#include "win16_gdi.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace win16 {
struct VectorPrinterSettings;
}

namespace win16::font {
struct RealizedFont;
struct TextRun;
}

namespace win16::gdi {

// Pixel memory; a store no surface holds any longer goes back to the spare pixels. A large one is
// a mapping of its own (see surface.cpp), a small one a vector.
struct PixelStore {
  uint32_t* data = nullptr;
  std::vector<uint32_t> pixels;
  void* mapping = nullptr;
  size_t mappingBytes = 0;
  ~PixelStore();
};

// Pixels are kept as COLORREF values (0x00BBGGRR); a monochrome surface holds only black and white.
// A plain copy of a whole surface onto another of its size shares the store instead of copying it
// (a drawing's off-screen bitmap copied to its target and dropped); the first write through Row()
// or Data() gives a shared surface a store of its own. A new surface is filled on its first use,
// so one that is copied onto or painted over whole at once is never filled.
struct Surface {
  int32_t width = 0, height = 0;
  bool mono = false;

  Surface() = default;
  Surface(int32_t w, int32_t h, bool monochrome, uint32_t fill);
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  uint32_t* Data() {
    if (!owned_) Own();
    return data_;
  }
  const uint32_t* Data() const {
    if (pending_) [[unlikely]] FillPending();
    return data_;
  }
  uint32_t* Row(int32_t y) { return Data() + static_cast<size_t>(y) * width; }
  const uint32_t* Row(int32_t y) const { return Data() + static_cast<size_t>(y) * width; }
  uint32_t Map(COLORREF color) const;  // the colour as this surface stores it
  Box Bounds() const { return Box{0, 0, width, height}; }
  // The picture becomes other's, of the same size and kind, without copying it.
  void Share(Surface& other);
  // Every pixel is about to be painted without being read: a shared picture is not copied.
  void Discard();
  bool Shared() const { return store_ && store_.use_count() > 1; }

 private:
  void Own();
  // Inline, as the vector module reads surfaces without the layer's functions.
  void FillPending() const {
    size_t n = static_cast<size_t>(width) * height;
    // Black is cleared as bytes (memset): for a large block the C library writes past the cache
    // instead of reading every line in first.
    if (fill_ == 0) std::memset(data_, 0, n * sizeof(uint32_t));
    else std::fill_n(data_, n, fill_);
    pending_ = false;
  }
  std::shared_ptr<PixelStore> store_;
  uint32_t* data_ = nullptr;
  bool owned_ = true;  // false once shared or while the fill waits, until a write settles it
  mutable bool pending_ = false;
  uint32_t fill_ = 0;  // the colour a waiting fill stores
};

// n pixels from p set to value. Chart faces and glyph strokes are a few pixels wide: those are
// stored as overlapping groups (first, middle and last of three; the first and last four of
// eight), so the store does not branch on each width.
inline void FillPixels(uint32_t* p, int32_t n, uint32_t value) {
  if (n > 8) {
    std::fill(p, p + n, value);
    return;
  }
  if (n >= 4) {
    uint32_t* last = p + n - 4;
    for (int i = 0; i < 4; ++i) p[i] = value;
    for (int i = 0; i < 4; ++i) last[i] = value;
    return;
  }
  if (n <= 0) return;
  p[0] = value;
  p[n >> 1] = value;
  p[n - 1] = value;
}

// Memory of a dropped surface of about n pixels, of any size and content, or none; what copies of
// pixels start from.
std::vector<uint32_t> TakeSparePixels(size_t n);

struct PenObject {
  LOGPEN log;
};
struct BrushObject {
  LOGBRUSH log;
};
struct BitmapObject {
  Surface surface;
  int selectedCount = 0;  // a bitmap is selected into one memory DC at most
};
// Each logical font made gets its own serial, so a DC's cache knows the font in its slot
// without comparing the LOGFONT, even when a new font takes a deleted one's handle.
uint32_t NewFontSerial();
// Kept for the font mapper; fonts are realised when text output arrives.
struct FontObject {
  LOGFONT log;
  uint32_t serial = NewFontSerial();
};
struct PaletteObject {
  WORD entries = 0;
};
// A closed metafile: its bytes from the METAHEADER to the end record, as a disk file holds them.
struct MetaFileObject {
  std::vector<uint8_t> bits;
};
struct Dc;

using ObjectData = std::variant<std::monostate, PenObject, BrushObject, FontObject, BitmapObject, Region,
                                PaletteObject, MetaFileObject, std::unique_ptr<Dc>>;

struct Object {
  ObjectData data;
  bool stock = false;
  int selections = 0;  // DCs that have it selected now
};

// The one GDI handle table; DCs live in it too so a handle never means two things. Handles are
// 4 apart from kFirstHandle up, as local-heap offsets would be.
constexpr WORD kFirstHandle = 0x0010;
HANDLE AddObject(ObjectData data, bool stock = false);
HANDLE AddFontObject(const FontObject& font);  // made in its slot
void RemoveObject(HANDLE handle);
// Where the table's slots are now; every call looks its handles up, so the lookup is inline.
struct SlotView {
  Object* slots = nullptr;
  size_t count = 0;
};
extern SlotView objectSlots;
// Keeps `mirror` equal to objectSlots from now on: the vector module's own view.
void MirrorObjectSlots(SlotView* mirror);
inline Object* FindObject(HANDLE handle) {
  // A handle below the first wraps to a huge offset, so one bound test serves both ends.
  uint32_t offset = static_cast<uint32_t>(handle) - kFirstHandle;
  size_t slot = offset >> 2;
  if ((offset & 3) != 0 || slot >= objectSlots.count) return nullptr;
  Object& object = objectSlots.slots[slot];
  return object.data.index() == 0 ? nullptr : &object;
}
template <class T>
T* Get(HANDLE handle) {
  Object* object = FindObject(handle);
  return object ? std::get_if<T>(&object->data) : nullptr;
}
inline Dc* FindDc(HDC handle) {
  auto* dc = Get<std::unique_ptr<Dc>>(handle);
  return dc ? dc->get() : nullptr;
}
// Open metafiles that recorded this object free its slot in their object tables (DeleteObject).
void ForgetMetaFileObject(HGDIOBJ object);

// A metafile DC hands each call to its recorder instead of drawing. `function` is the WMF record
// number and `params` the call's arguments in call order; the recorder lays out the record.
class DcRecorder {
 public:
  virtual ~DcRecorder() = default;
  virtual void Record(WORD function, std::initializer_list<int16_t> params) = 0;
  virtual void RecordPoints(WORD function, const POINT* points, const int16_t* counts, int16_t polygons) = 0;
  virtual HGDIOBJ RecordSelect(HGDIOBJ object) = 0;
  virtual void RecordTextOut(int16_t x, int16_t y, const char* text, int16_t count) = 0;
  // `rect` and `dx` may be null.
  virtual void RecordExtTextOut(int16_t x, int16_t y, UINT options, const RECT* rect, const char* text,
                                int16_t count, const int16_t* dx) = 0;
};

class DcVector;

enum class DeviceKind : uint8_t { Display, Memory, Printer, Metafile };

struct DeviceCaps {
  int16_t technology = DT_RASDISPLAY;
  int16_t horzSize = 0, vertSize = 0;  // millimetres
  int16_t horzRes = 0, vertRes = 0;    // pixels
  int16_t logPixelsX = 96, logPixelsY = 96;
  int16_t aspectX = 36, aspectY = 36, aspectXY = 51;
};

struct Mapping {
  int16_t mode = MM_TEXT;
  int32_t windowOrgX = 0, windowOrgY = 0, windowExtX = 1, windowExtY = 1;
  int32_t viewportOrgX = 0, viewportOrgY = 0, viewportExtX = 1, viewportExtY = 1;
};

// Everything SaveDC keeps. Text colour, alignment and the font slot serve text output.
struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;  // memory DCs only
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int16_t bkMode = OPAQUE;
  int16_t rop2 = R2_COPYPEN;
  int16_t polyFillMode = ALTERNATE;
  int16_t stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int16_t textCharExtra = 0;
  POINT brushOrg{0, 0};    // device units
  POINT position{0, 0};    // logical units
  Mapping mapping;
  std::shared_ptr<const Region> clip;  // device units; null: no clip region
};

struct PrintJob {
  std::string output;  // the first page's file name
  bool inDoc = false;
  int page = 0;
  std::string error;  // why the last raster page could not be written
};

// The realised form of the selected font, kept with the device request it was made for: a use
// whose request (font, mapping, resolution) is unchanged reuses it without asking the engine.
struct DcFontCache {
  uint32_t serial = 0;  // the logical font the request was made from
  int16_t mode = 0;     // and the text scaling of the mapping then
  int32_t windowExtX = 0, windowExtY = 0, viewportExtX = 0, viewportExtY = 0;
  LOGFONT request{};  // device units, face bytes past the name zeroed
  int16_t dpiX = 0, dpiY = 0;
  const font::RealizedFont* font = nullptr;
  uint32_t generation = 0;  // the engine's cache generation the font belongs to
};

struct Dc {
  DeviceKind kind = DeviceKind::Display;
  DeviceCaps caps;
  HWND window = 0;        // display DCs of a window; 0 for the screen
  bool fromGetDC = false;  // released by ReleaseDC, not DeleteDC
  bool wholeWindow = false;  // GetWindowDC: the window with its frame
  DcState state;
  std::vector<DcState> saved;
  std::unique_ptr<Surface> page;  // printers
  PrintJob job;
  std::unique_ptr<DcRecorder> recorder;
  std::string metaFile;  // a metafile DC's disk file; empty in memory
  // The effective clip (device area and clip region, surface coordinates) is cached per version.
  uint32_t clipVersion = 1;
  uint32_t cachedVersion = 0;
  Box cachedArea;
  Region cachedClip;
  DcFontCache fontCache;
  std::unique_ptr<DcVector> vector;  // vector printers: the device that draws the pages
};

// A vector printer draws each call on its page once the layer has put it in device units; it
// reads the pen, brush, clip, colours and modes from the DC. Drawing calls return false when the
// output failed, which also fails the page and the document.
class DcVector {
 public:
  virtual ~DcVector() = default;
  virtual bool StartDoc(const std::string& output, const std::string& title) = 0;
  virtual bool StartPage(int page) = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDoc() = 0;
  virtual void AbortDoc() = 0;
  // The errno of the write that made a document call fail, or 0.
  virtual int WriteError() const { return 0; }
  // Filled with the selected brush, then outlined with the selected pen.
  virtual bool Polygons(Dc& dc, const IntPoint* points, const int32_t* counts, int32_t polygons) = 0;
  virtual bool Polyline(Dc& dc, const IntPoint* points, int32_t count) = 0;
  virtual bool Rectangle(Dc& dc, const Box& box) = 0;
  virtual bool Ellipse(Dc& dc, const Box& box) = 0;
  virtual bool FillRegion(Dc& dc, const Region& region, HBRUSH brush, int16_t rop2) = 0;
  // A copy of a box of a source surface's pixels, stretched to the target and mirrored; a target
  // of a negative extent (flipped) runs back from its origin's dot.
  virtual bool Image(Dc& dc, const Box& target, bool flipX, bool flipY, const Surface& source, const Box& from,
                     bool mirrorX, bool mirrorY) = 0;
  // `run` is placed on the device; `opaque` and `clip` are ExtTextOut's rectangle when asked.
  virtual bool Text(Dc& dc, const font::RealizedFont& font, const font::TextRun& run, const char* text,
                    size_t count, const int16_t* dx, const Box* opaque, const Box* clip) = 0;
  // The selected font as this device realises it.
  virtual const font::RealizedFont* Font(const LOGFONT& request) = 0;
};

// Where a DC draws, and its device area on that surface; null for a DC that draws nowhere.
Surface* DcSurface(Dc& dc);
Box DcArea(Dc& dc);
const Region& EffectiveClip(Dc& dc);
void InitDcState(Dc& dc);
void ReleaseDcSelections(Dc& dc);
HDC AddDc(std::unique_ptr<Dc> dc);
HGDIOBJ StockHandle(int16_t index);  // 9: the default bitmap of memory DCs
void ReselectState(Dc& dc, const DcState& saved);
DeviceCaps DisplayCaps();
// A PDF or SVG printer's device and capabilities, from the vector module opened on first use
// (so only programs that print vectors load HarfBuzz); null when the module cannot be opened.
std::unique_ptr<DcVector> OpenVectorDevice(bool pdf, const VectorPrinterSettings& paper, DeviceCaps* caps);

// Logical to device (DC-relative) units, rounding to nearest like MulDiv.
IntPoint ToDevice(const Mapping& m, int32_t x, int32_t y);
IntPoint ToLogical(const Mapping& m, int32_t x, int32_t y);
int32_t PenWidthToDevice(const Mapping& m, int32_t width);

// How pixels are painted.
struct Paint {
  bool hatched = false;
  uint32_t color = 0;   // surface colour of the pen, the brush or the hatch lines
  uint32_t bk = 0;      // surface colour of hatch gaps
  bool opaque = false;  // hatch gaps painted with bk
  uint8_t pattern[8] = {};
  int32_t originX = 0, originY = 0;  // surface position of pattern pixel (0, 0)
  int16_t rop2 = R2_COPYPEN;
};
uint32_t Rop2(int16_t rop2, uint32_t pen, uint32_t dest);
uint32_t Rop3(uint8_t rop, uint32_t pattern, uint32_t src, uint32_t dest);
void PaintRegion(Surface& surface, const Region& region, const Paint& paint);
// One row's spans, sorted disjoint pairs [x0, x1) on the surface, painted as PaintRegion would.
void PaintRow(Surface& surface, int32_t y, const int32_t* xs, uint32_t count, const Paint& paint);
// A brush as paint for this DC; false for a null or hollow brush.
bool BrushPaint(Dc& dc, HBRUSH brush, Paint& paint);
const uint8_t* HatchPattern(int16_t hatch);

// A PNG file of width x height pixels, row by row from the top; WritePng's file and errors. The
// rows' stream goes into chunks of at most `chunkLimit` bytes (PNG's own limit is 2 GiB); the
// suite gives a small one to check a split that only pictures past that size would need.
constexpr size_t kPngChunkLimit = size_t{1} << 30;
bool WritePixelsPng(const uint32_t* data, int32_t width, int32_t height, const std::string& fileName,
                    std::string* error = nullptr, size_t chunkLimit = kPngChunkLimit);

// Pen output in surface coordinates. Each segment paints its first pixel and not its last.
// With `close`, the outline also runs from the last point back to the first.
void DrawPolyline(Dc& dc, const IntPoint* points, int32_t count, bool close = false);
// The pixels a wide solid pen of this width covers along the points, joined and ended round.
Region WideStroke(const IntPoint* points, int32_t count, bool close, int32_t width);
// Pixels painted one after another with the thin pen's style, one style step each.
void DrawPenPath(Dc& dc, const IntPoint* pixels, int32_t count);
// Fills with the selected brush, then outlines each polygon with the pen; points are logical.
bool DrawPolygons(Dc& dc, const POINT* points, const int16_t* counts, int16_t polygons);
// A pattern-only raster operation over a surface box, clipped; false for one that needs a source.
bool PatternBlt(Dc& dc, const Box& box, uint8_t rop, HBRUSH brush);

// Text: the selected font realised for the DC's device and mapping (null for a DC that cannot
// measure, as a metafile), and lengths between logical and device units on each axis.
const font::RealizedFont* DcFont(Dc& dc);
int32_t TextLengthToDeviceX(const Mapping& m, int32_t length);
int32_t TextLengthToDeviceY(const Mapping& m, int32_t length);
int32_t TextLengthToLogicalX(const Mapping& m, int32_t length);
int32_t TextLengthToLogicalY(const Mapping& m, int32_t length);

}  // namespace win16::gdi
