// Font services: a font for a face and point size with the face's own character set and pitch,
// and measurement that moves metafile targets to the screen.
#include "draw/fonts.h"

#include "library/module.h"
#include "library/services.h"

#include <cstring>

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t ENUMFONTPROC(FARPTR, FARPTR textMetric, int16_t, LPARAM data) {
  FarCopy(textMetric, static_cast<FARPTR>(data), sizeof(TEXTMETRIC));
  return 0;  // the first font of the face is enough
}

namespace kdx {

namespace {

// The first font of the face leaves its metrics in a zeroed buffer; a missing face leaves zeros.
// False when the buffer or the procedure instance could not be had.
bool FirstFontMetrics(HDC dc, const char* faceName, TEXTMETRIC& tm) {
  tm = TEXTMETRIC{};
  FARPTR buffer = AllocGlobal(sizeof(TEXTMETRIC));
  if (!buffer) return false;
  std::memset(win16::ResolveFar<TEXTMETRIC>(buffer), 0, sizeof(TEXTMETRIC));
  FARPROC proc = MakeProcInstance(ENUMFONTPROC, kdxInstance);
  EnumFonts(dc, faceName, proc, static_cast<LPARAM>(buffer));
  FreeProcInstance(proc);
  std::memcpy(&tm, win16::ResolveFar<TEXTMETRIC>(buffer), sizeof tm);
  FreeGlobal(buffer);
  return proc != 0;
}

// The face's character set and pitch on this device. A device lists the same fonts for the same
// resolution, so the answer is kept per face and resolution; a metafile lists the fonts of
// whatever screen it is drawn on, so it is asked every time.
void FaceCharSetAndPitch(HDC dc, const char* faceName, BYTE& charSet, BYTE& pitchAndFamily) {
  TEXTMETRIC tm;
  if (GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE) {
    FirstFontMetrics(dc, faceName, tm);
    charSet = tm.tmCharSet;
    pitchAndFamily = tm.tmPitchAndFamily;
    return;
  }
  KDXFACEMETRICS key{};
  std::memcpy(key.faceName, faceName, strnlen(faceName, LF_FACESIZE));
  key.logPixelsX = GetDeviceCaps(dc, LOGPIXELSX);
  key.logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
  int16_t filled = faceMetricsCount < kFaceMetricsSlots ? faceMetricsCount : kFaceMetricsSlots;
  for (int16_t i = 0; i < filled; ++i) {
    const KDXFACEMETRICS& m = faceMetrics[i];
    if (m.logPixelsX == key.logPixelsX && m.logPixelsY == key.logPixelsY &&
        std::memcmp(m.faceName, key.faceName, LF_FACESIZE) == 0) {
      charSet = m.charSet;
      pitchAndFamily = m.pitchAndFamily;
      return;
    }
  }
  bool known = FirstFontMetrics(dc, faceName, tm);
  charSet = tm.tmCharSet;
  pitchAndFamily = tm.tmPitchAndFamily;
  if (!known) return;
  key.charSet = charSet;
  key.pitchAndFamily = pitchAndFamily;
  faceMetrics[faceMetricsCount % kFaceMetricsSlots] = key;
  // Once full, the count runs kFaceMetricsSlots..2 kFaceMetricsSlots - 1 and names the oldest slot.
  faceMetricsCount = static_cast<int16_t>(faceMetricsCount + 1 < 2 * kFaceMetricsSlots ? faceMetricsCount + 1
                                                                                       : kFaceMetricsSlots);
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
  BYTE charSet, pitchAndFamily;
  FaceCharSetAndPitch(info.drawDC, faceName, charSet, pitchAndFamily);
  HFONT font = CreateFont(static_cast<int16_t>(-h), 0, horizontal ? 0 : 900, 0, 0, 0, 0, 0, charSet, 0, 0,
                          PROOF_QUALITY, pitchAndFamily, faceName);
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

}  // namespace kdx
