// Device contexts: making and deleting them, device capabilities, SaveDC and the plain state.
#include "win16/gdi/gdi.h"

#include "win16/gdi/display.h"
#include "win16/gdi/record.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <cctype>
#include <cstring>

namespace win16::gdi {
namespace {

// Built on first use and never destroyed, so the reference stays valid during static start-up and
// shut-down.
PrinterSettings& Printer() {
  static PrinterSettings& settings = *new PrinterSettings;
  return settings;
}

VectorPrinterSettings& VectorPrinter() {
  static VectorPrinterSettings& settings = *new VectorPrinterSettings;
  return settings;
}

DeviceCaps PrinterCaps() {
  const PrinterSettings& p = Printer();
  DeviceCaps caps;
  caps.technology = DT_RASPRINTER;
  caps.horzSize = p.widthMm;
  caps.vertSize = p.heightMm;
  // Whole dots that fit the page: 210 mm at 300 dpi is 2480.
  caps.horzRes = static_cast<int16_t>(int32_t(p.widthMm) * p.dpi * 10 / 254);
  caps.vertRes = static_cast<int16_t>(int32_t(p.heightMm) * p.dpi * 10 / 254);
  caps.logPixelsX = caps.logPixelsY = p.dpi;
  caps.aspectX = caps.aspectY = p.dpi;
  // The pixel diagonal, with 1.414 for the square root of two: 300 dpi gives 424.
  caps.aspectXY = static_cast<int16_t>(p.dpi * 1414 / 1000);
  return caps;
}

// Compares without regard to case. The loop stops at the first terminator, so the final test is
// true only when both names end together; "PDFX" does not match "PDF". Only a may be null.
bool SameName(const char* a, const char* b) {
  if (!a) return false;
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

}  // namespace

DeviceCaps DisplayCaps() {
  const DisplaySettings& d = Display();
  DeviceCaps caps;
  caps.technology = DT_RASDISPLAY;
  caps.horzSize = d.widthMm;
  caps.vertSize = d.heightMm;
  caps.horzRes = d.width;
  caps.vertRes = d.height;
  caps.logPixelsX = caps.logPixelsY = d.logPixels;
  return caps;
}

// Null means there are no pixels to draw on: a metafile, a vector printer, whose page is never
// made, or a memory DC whose bitmap handle finds no bitmap. Callers must test for it.
Surface* DcSurface(Dc& dc) {
  switch (dc.kind) {
    case DeviceKind::Display: return &ScreenSurface();
    case DeviceKind::Printer: return dc.page.get();
    case DeviceKind::Memory: {
      auto* bitmap = Get<BitmapObject>(dc.state.bitmap);
      return bitmap ? &bitmap->surface : nullptr;
    }
    case DeviceKind::Metafile: return nullptr;
  }
  return nullptr;
}

// The DC's area in surface coordinates; its left and top are where device point (0, 0) lies. A
// vector printer has no surface, so its page size comes from the caps.
Box DcArea(Dc& dc) {
  Surface* surface = DcSurface(dc);
  if (!surface) return dc.vector ? Box{0, 0, dc.caps.horzRes, dc.caps.vertRes} : Box{};
  Box box = surface->Bounds();
  if (dc.kind == DeviceKind::Display && dc.window) {
    Box window;
    // The window is looked up on each call, so the area follows it when it moves. If it is not
    // found the area is empty and nothing can be drawn.
    bool found = FindWindowArea(dc.window, dc.wholeWindow, &window);
    return found ? window : Box{};
  }
  return box;
}

// Gives the clip in surface coordinates, cut to the pixels that exist. The reference points into
// the DC's cache, so a later call that rebuilds the cache changes what it refers to.
const Region& EffectiveClip(Dc& dc) {
  Box area = DcArea(dc);
  Surface* surface = DcSurface(dc);
  // The area is part of the key because a window can move without any clip call on this DC, which
  // leaves clipVersion as it was.
  if (dc.cachedVersion == dc.clipVersion && std::memcmp(&area, &dc.cachedArea, sizeof area) == 0) return dc.cachedClip;
  Box visible = area;
  if (surface) {
    // A window may hang over the screen's edge. For an area from -20 to 180 the visible part
    // starts at 0, while the clip below is still offset by -20, so it keeps its place in the
    // window.
    visible.left = std::max(visible.left, 0);
    visible.top = std::max(visible.top, 0);
    visible.right = std::min(visible.right, surface->width);
    visible.bottom = std::min(visible.bottom, surface->height);
  }
  if (dc.state.clip) {
    // The stored region is const and may be shared with saved states, so a copy is moved.
    Region clip = *dc.state.clip;
    clip.Offset(area.left, area.top);
    dc.cachedClip = clip.Clipped(visible);
  } else {
    dc.cachedClip = Region::FromBox(visible);
  }
  dc.cachedArea = area;
  dc.cachedVersion = dc.clipVersion;
  return dc.cachedClip;
}

}  // namespace win16::gdi

namespace win16 {

// The raster printer's caps are worked out when CreateDC runs, so a printer DC that already exists
// keeps its old page size and resolution.
void SetPrinter(const PrinterSettings& settings) { gdi::Printer() = settings; }
void SetVectorPrinter(const VectorPrinterSettings& settings) { gdi::VectorPrinter() = settings; }

// Page 1 keeps the plain name; later pages get their number before the extension: "out/a.png"
// becomes "out/a-2.png" for page 2.
std::string PrinterPageFileName(const std::string& output, int page) {
  if (page <= 1) return output;
  size_t slash = output.find_last_of('/');
  size_t dot = output.find_last_of('.');
  // A dot before the last slash belongs to a directory, so "out.d/page" has no extension and
  // becomes "out.d/page-2".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = output.size();
  return output.substr(0, dot) + "-" + std::to_string(page) + output.substr(dot);
}

}  // namespace win16

using namespace win16::gdi;

// The driver name alone picks the device. A null driver matches none of the names and so gets the
// raster printer. The result is 0 if the vector device cannot be opened.
HDC CreateDC(const char* driver, const char* device, const char* output, const void* initData) {
  (void)device;
  (void)initData;
  auto dc = std::make_unique<Dc>();
  bool pdf = SameName(driver, "PDF");
  if (SameName(driver, "DISPLAY")) {
    dc->kind = DeviceKind::Display;
    dc->caps = DisplayCaps();
  } else if (pdf || SameName(driver, "SVG")) {
    // A vector printer: no page in memory, its calls go to the document.
    const win16::VectorPrinterSettings& p = VectorPrinter();
    dc->kind = DeviceKind::Printer;
    dc->vector = OpenVectorDevice(pdf, p, &dc->caps);
    if (!dc->vector) return 0;
    dc->job.output = output && *output ? output : pdf ? "printer.pdf" : "printer.svg";
  } else {
    // Any other driver is the layer's raster printer; its page is a white sheet from the start.
    dc->kind = DeviceKind::Printer;
    dc->caps = PrinterCaps();
    dc->page = std::make_unique<Surface>(dc->caps.horzRes, dc->caps.vertRes, false, RGB(255, 255, 255));
    dc->job.output = output && *output ? output : "printer.png";
  }
  InitDcState(*dc);
  return AddDc(std::move(dc));
}

// An information context is a full DC here, with the same page or document behind it.
HDC CreateIC(const char* driver, const char* device, const char* output, const void* initData) {
  return CreateDC(driver, device, output, initData);
}

HDC CreateCompatibleDC(HDC hdc) {
  auto dc = std::make_unique<Dc>();
  dc->kind = DeviceKind::Memory;
  if (hdc) {
    Dc* other = FindDc(hdc);
    if (!other) return 0;
    dc->caps = other->caps;
    // A metafile's caps would make GetDeviceCaps deny blits and clipping, yet the new DC draws on
    // a bitmap, so it takes the display's caps.
    if (dc->caps.technology == DT_METAFILE) dc->caps = DisplayCaps();
  } else {
    dc->caps = DisplayCaps();
  }
  InitDcState(*dc);
  return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  // A DC marked fromGetDC is refused before anything in it is released.
  if (!dc || dc->fromGetDC) return FALSE;
  ReleaseDcSelections(*dc);
  for (DcState& s : dc->saved) s.clip.reset();
  RemoveObject(hdc);
  return TRUE;
}

int16_t GetDeviceCaps(HDC hdc, int16_t index) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  const DeviceCaps& c = dc->caps;
  bool raster = c.technology != DT_METAFILE;
  switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return c.technology;
    case HORZSIZE: return c.horzSize;
    case VERTSIZE: return c.vertSize;
    case HORZRES: return c.horzRes;
    case VERTRES: return c.vertRes;
    case BITSPIXEL: return 24;  // the device's depth, whatever bitmap a memory DC holds
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 0;
    case LINECAPS: return 0;
    case POLYGONALCAPS: return 0;
    case TEXTCAPS: return 0;
    case CLIPCAPS: return raster ? CP_RECTANGLE : CP_NONE;
    case RASTERCAPS: return raster ? RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_STRETCHBLT : 0;
    case ASPECTX: return c.aspectX;
    case ASPECTY: return c.aspectY;
    case ASPECTXY: return c.aspectXY;
    case LOGPIXELSX: return c.logPixelsX;
    case LOGPIXELSY: return c.logPixelsY;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    // An unknown index gives the same 0 as an unknown DC, so 0 alone does not tell a caller which
    // it was.
    default: return 0;
  }
}

namespace {

// A state saved by a module call that ended by an exception goes back as that call found it.
void ReleaseSavedState(DWORD hdc, WORD level) {
  win16::gdi::Dc* dc = win16::gdi::FindDc(static_cast<HDC>(hdc));
  // The level was noted by SaveDC. If the call already restored it, fewer states are left and
  // there is nothing to do; otherwise RestoreDC also drops the levels saved above it.
  if (dc && dc->saved.size() >= level) RestoreDC(static_cast<HDC>(hdc), static_cast<int16_t>(level));
}
// The comma expression runs the registration during static start-up; the constant itself only
// holds true.
const bool kReleaserRegistered = (win16::RegisterReleaser(win16::MadeKind::SavedState, ReleaseSavedState), true);

}  // namespace

int16_t SaveDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  if (dc->recorder) dc->recorder->Record(META_SAVEDC, {});
  // The copy shares the clip region by pointer, which works because SetClip never alters a region
  // in place. The level returned is the depth after the push, so the first save is 1.
  dc->saved.push_back(dc->state);
  win16::NoteMade(win16::MadeKind::SavedState, hdc, static_cast<WORD>(dc->saved.size()));
  return static_cast<int16_t>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int16_t savedDC) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  // Recorded as passed, before the level is checked, so a relative level stays relative in the
  // metafile.
  if (dc->recorder) dc->recorder->Record(META_RESTOREDC, {savedDC});
  // A negative level counts back from the newest. With three states saved, -1 gives 3 and -3 gives
  // 1, while -4 gives 0 and is refused.
  int32_t level = savedDC < 0 ? static_cast<int32_t>(dc->saved.size()) + savedDC + 1 : savedDC;
  if (level < 1 || level > static_cast<int32_t>(dc->saved.size())) return FALSE;
  // The state must be moved out first, since the resize destroys it along with the levels above
  // it.
  DcState state = std::move(dc->saved[static_cast<size_t>(level) - 1]);
  dc->saved.resize(static_cast<size_t>(level) - 1);
  win16::NoteGone(win16::MadeKind::SavedState, hdc, static_cast<WORD>(level));
  ReselectState(*dc, state);
  return TRUE;
}

namespace {

template <class T>
T Swap(T& field, T value) {
  T previous = field;
  field = value;
  return previous;
}

// Recording does not replace the change of state: the setters go on to update the DC, so getters
// and SaveDC on a metafile DC see the new value.
Dc* StateDc(HDC hdc, WORD function, std::initializer_list<int16_t> params) {
  Dc* dc = FindDc(hdc);
  if (dc && dc->recorder) dc->recorder->Record(function, params);
  return dc;
}

// A colour is recorded as two words, low word first: 0x00123456 gives 0x3456 and 0x0012.
int16_t Lo(COLORREF c) { return static_cast<int16_t>(LOWORD(c)); }
int16_t Hi(COLORREF c) { return static_cast<int16_t>(HIWORD(c)); }

}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  Dc* dc = StateDc(hdc, META_SETTEXTCOLOR, {Lo(color), Hi(color)});
  // The state drops the top byte, though the record keeps it. A colour stored this way can
  // therefore never equal the failure value 0x80000000.
  return dc ? Swap(dc->state.textColor, color & 0x00FFFFFF) : 0x80000000;
}
COLORREF GetTextColor(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.textColor : 0;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  Dc* dc = StateDc(hdc, META_SETBKCOLOR, {Lo(color), Hi(color)});
  return dc ? Swap(dc->state.bkColor, color & 0x00FFFFFF) : 0x80000000;
}
COLORREF GetBkColor(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.bkColor : 0;
}
int16_t SetBkMode(HDC hdc, int16_t mode) {
  // Checked before StateDc, so a bad mode is neither recorded nor stored. No valid mode is 0,
  // which leaves 0 free to mean failure.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  Dc* dc = StateDc(hdc, META_SETBKMODE, {mode});
  return dc ? Swap(dc->state.bkMode, mode) : 0;
}
int16_t GetBkMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.bkMode : 0;
}
int16_t SetROP2(HDC hdc, int16_t mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  Dc* dc = StateDc(hdc, META_SETROP2, {mode});
  return dc ? Swap(dc->state.rop2, mode) : 0;
}
int16_t GetROP2(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.rop2 : 0;
}
int16_t SetPolyFillMode(HDC hdc, int16_t mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  Dc* dc = StateDc(hdc, META_SETPOLYFILLMODE, {mode});
  return dc ? Swap(dc->state.polyFillMode, mode) : 0;
}
int16_t GetPolyFillMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.polyFillMode : 0;
}
int16_t SetStretchBltMode(HDC hdc, int16_t mode) {
  if (mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
  Dc* dc = StateDc(hdc, META_SETSTRETCHBLTMODE, {mode});
  return dc ? Swap(dc->state.stretchMode, mode) : 0;
}
int16_t GetStretchBltMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.stretchMode : 0;
}
UINT SetTextAlign(HDC hdc, UINT flags) {
  Dc* dc = StateDc(hdc, META_SETTEXTALIGN, {static_cast<int16_t>(flags)});
  // The flags are not checked, and 0 is itself a valid alignment, so a return of 0 need not mean
  // failure.
  return dc ? Swap(dc->state.textAlign, flags) : 0;
}
UINT GetTextAlign(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->state.textAlign : 0;
}
DWORD SetBrushOrg(HDC hdc, int16_t x, int16_t y) {
  // Uses FindDc and not StateDc, so the brush origin never enters a metafile.
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  POINT previous = Swap(dc->state.brushOrg, POINT{x, y});
  // The x goes in the low word and y in the high one: (8, 4) gives 0x00040008. Negative values
  // keep their 16-bit pattern.
  return MAKELONG(static_cast<WORD>(previous.x), static_cast<WORD>(previous.y));
}
DWORD GetBrushOrg(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? MAKELONG(static_cast<WORD>(dc->state.brushOrg.x), static_cast<WORD>(dc->state.brushOrg.y)) : 0;
}
DWORD GetCurrentPosition(HDC hdc) {
  Dc* dc = FindDc(hdc);
  // The position is in logical units, as MoveTo and LineTo store it unmapped.
  return dc ? MAKELONG(static_cast<WORD>(dc->state.position.x), static_cast<WORD>(dc->state.position.y)) : 0;
}
DWORD GetDCOrg(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  // For a window DC this is the window area's corner on the screen, which may also be (0, 0), the
  // value given for an unknown DC.
  Box area = DcArea(*dc);
  return MAKELONG(static_cast<WORD>(area.left), static_cast<WORD>(area.top));
}
