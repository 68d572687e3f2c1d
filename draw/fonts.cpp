// Font services: a font for a face and point size with the face's own character set and pitch,
// and measurement that moves metafile targets to the screen.
#include "draw/fonts.h"

#include "library/module.h"
#include "library/services.h"

#include <cstring>

int16_t ENUMFONTPROC(FARPTR, FARPTR textMetric, int16_t, LPARAM data) {
  FarCopy(textMetric, static_cast<FARPTR>(data), sizeof(TEXTMETRIC));
  return 0;  // the first font of the face is enough
}

namespace {

// The first font of the face leaves its metrics in a zeroed buffer; a missing face leaves zeros.
TEXTMETRIC FirstFontMetrics(HDC dc, const char* faceName) {
  TEXTMETRIC tm{};
  FARPTR buffer = AllocGlobal(sizeof(TEXTMETRIC));
  if (!buffer) return tm;
  std::memset(win16::ResolveFar<TEXTMETRIC>(buffer), 0, sizeof(TEXTMETRIC));
  FARPROC proc = MakeProcInstance(ENUMFONTPROC, kdxInstance);
  EnumFonts(dc, faceName, proc, static_cast<LPARAM>(buffer));
  FreeProcInstance(proc);
  std::memcpy(&tm, win16::ResolveFar<TEXTMETRIC>(buffer), sizeof tm);
  FreeGlobal(buffer);
  return tm;
}

// The screen under 720 units per 25 mm, the unit metafiles are drawn in.
HDC MetafileMeasuringDC() {
  HDC screen = GetDC(0);
  SaveDC(screen);
  SetMapMode(screen, MM_ANISOTROPIC);
  SetWindowExt(screen, 720, 720);
  SetViewportExt(screen, DeviceResolution(GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, HORZSIZE)),
                 DeviceResolution(GetDeviceCaps(screen, VERTRES), GetDeviceCaps(screen, VERTSIZE)));
  return screen;
}

void ReleaseMeasuringDC(HDC screen) {
  RestoreDC(screen, -1);
  ReleaseDC(0, screen);
}

}  // namespace

HFONT CreateChartFont(const KDXINFO& info, const char* faceName, int16_t pointSize, int16_t horizontal) {
  int16_t h = static_cast<int16_t>(static_cast<int32_t>(pointSize) * info.logPixelsY / 72);
  TEXTMETRIC tm = FirstFontMetrics(info.drawDC, faceName);
  HFONT font = CreateFont(static_cast<int16_t>(-h), 0, horizontal ? 0 : 900, 0, 0, 0, 0, 0, tm.tmCharSet, 0, 0,
                          PROOF_QUALITY, tm.tmPitchAndFamily, faceName);
  if (font) return font;
  return CreateFont(static_cast<int16_t>(-h), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, "system");
}

namespace {

// Where a target is measured: on itself, or for a metafile on the screen in metafile units.
HDC BeginMeasuring(HDC dc, bool& metafile) {
  metafile = GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE;
  return metafile ? MetafileMeasuringDC() : dc;
}

void EndMeasuring(HDC on, bool metafile) {
  if (metafile) ReleaseMeasuringDC(on);
}

}  // namespace

BOOL MeasureCharWidths(HDC dc, HFONT font, UINT first, UINT last, int16_t* widths) {
  bool metafile;
  HDC on = BeginMeasuring(dc, metafile);
  HGDIOBJ old = SelectObject(on, font);
  BOOL ok = GetCharWidth(on, first, last, widths);
  SelectObject(on, old);
  EndMeasuring(on, metafile);
  return ok;
}

BOOL MeasureTextMetrics(HDC dc, HFONT font, TEXTMETRIC* metrics) {
  bool metafile;
  HDC on = BeginMeasuring(dc, metafile);
  HGDIOBJ old = SelectObject(on, font);
  BOOL ok = GetTextMetrics(on, metrics);
  SelectObject(on, old);
  EndMeasuring(on, metafile);
  return ok;
}
