// Device preparation: saved state, layout and position blocks, resolution, the memory surface
// for displays, label font metrics, angles and free margins.
#include "render/device.h"

#include "draw/fonts.h"
#include "library/services.h"
#include "model/layout.h"
#include "model/prepare.h"
#include "model/projection.h"
#include "model/validate.h"

namespace kdx {

namespace {

// Millimetres of a device that reports none give no resolution; its logical inch stands in.
int16_t Resolution(HDC dc, int16_t pixelsIndex, int16_t mmIndex, int16_t logIndex) {
  int16_t mm = GetDeviceCaps(dc, mmIndex);
  int16_t res = mm > 0 ? DeviceResolution(GetDeviceCaps(dc, pixelsIndex), mm) : GetDeviceCaps(dc, logIndex);
  // A device that reports neither millimetres nor a logical inch still gets 1, so the resolution
  // kept in the block is positive.
  return res > 0 ? res : 1;
}

// A metafile gets a fixed 720 on both axes and loses the header's keepBitmap. MakeSurface tests
// that flag later, so a metafile is drawn into directly and ReleaseDevice finds no bitmap to hand
// over.
void SetResolution(KDXINFO& info, KDXHDR& h) {
  if (info.isMetafile) {
    info.resX = info.resY = info.logPixelsX = info.logPixelsY = 720;
    h.keepBitmap = 0;
    return;
  }
  if (h.useLogPixels) {
    info.resX = GetDeviceCaps(h.hdc, LOGPIXELSX);
    info.resY = GetDeviceCaps(h.hdc, LOGPIXELSY);
    if (info.resX <= 0) info.resX = 1;
    if (info.resY <= 0) info.resY = 1;
  } else {
    info.resX = Resolution(h.hdc, HORZRES, HORZSIZE, LOGPIXELSX);
    info.resY = Resolution(h.hdc, VERTRES, VERTSIZE, LOGPIXELSY);
  }
  info.logPixelsX = GetDeviceCaps(h.hdc, LOGPIXELSX);
  info.logPixelsY = GetDeviceCaps(h.hdc, LOGPIXELSY);
}

// Displays and kept bitmaps are drawn in memory; for the rest drawDC stays the target itself.
// Whether drawDC differs from h.hdc is what CopyToTarget and the release go by.
int16_t MakeSurface(KDXINFO& info, const KDXHDR& h) {
  int16_t w = DevicePixels(info.chartWidth, info.resX), hgt = DevicePixels(info.chartHeight, info.resY);
  if (!info.isDisplay && !h.keepBitmap) {
    info.drawDC = h.hdc;
    return 1;
  }
  info.drawDC = CreateCompatibleDC(h.hdc);
  HBITMAP bitmap = info.drawDC ? CreateCompatibleBitmap(h.hdc, w, hgt) : 0;
  if (!bitmap) {
    if (info.drawDC) DeleteDC(info.drawDC);
    // The zero keeps the release from deleting the same DC a second time.
    info.drawDC = 0;
    return ErrorBox("Unable to create compatible DC");
  }
  info.oldBitmap = SelectObject(info.drawDC, bitmap);
  if (!info.oldBitmap) {
    // The release finds the bitmap only by selecting oldBitmap back, so one that was never
    // selected must be deleted here. The DC is left to the release.
    DeleteObject(bitmap);
    return ErrorBox("Unable to select bitmap");
  }
  // The target's present pixels go in first: the whole rectangle is copied back later, and what
  // the chart leaves unpainted must look as before.
  BitBlt(info.drawDC, 0, 0, w, hgt, h.hdc, h.originX, h.originY, SRCCOPY);
  return 1;
}

// The upright font, measured on the target, gives widths, height and ascent; the second font,
// measured on the drawing surface, gives only the TrueType flag. It needs resY and drawDC, so the
// resolution and surface stages come first.
int16_t MeasureLabelFont(KDXINFO& info, const KDXHDR& h) {
  HFONT upright = CreateChartFont(info, h.fontName, h.labelPointSize, 1);
  if (!upright) return ErrorBox("Error Creating Label Font");
  TEXTMETRIC tm;
  MeasureCharWidths(h.hdc, upright, 0, 255, info.charWidths);
  MeasureTextMetrics(h.hdc, upright, &tm);
  DeleteObject(upright);
  info.labelHeight = LabelHeight(tm.tmHeight, info.resY);
  info.labelAscent = tm.tmAscent;
  HFONT rotated = CreateChartFont(info, h.fontName, h.labelPointSize, 0);
  if (!rotated) return ErrorBox("Error Creating Label Font");
  MeasureTextMetrics(info.drawDC, rotated, &tm);
  DeleteObject(rotated);
  info.labelTrueType = (tm.tmPitchAndFamily & TMPF_TRUETYPE) ? 1 : 0;
  return 1;
}

}  // namespace

int16_t CheckTarget(KDXINFO& info) {
  KDXHDR& h = ChartHeader(info);
  // What a release may touch, before any of it is made: the block is not cleared.
  info.layouts = 0;
  info.savedDC = 0;
  // While drawDC equals the target and savedDC is 0, the release restores no state and deletes no
  // DC.
  info.drawDC = h.hdc;
  info.oldBitmap = 0;
  return CheckBarCount(h);
}

int16_t SaveTargetState(KDXINFO& info) {
  // SaveDC returns 0 on failure, so the value serves both as the level for RestoreDC and as the
  // sign that there is something to restore.
  info.savedDC = SaveDC(ChartHeader(info).hdc);
  return info.savedDC ? 1 : ErrorBox("Error saving the device context");
}

int16_t AllocateLayouts(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  // A chart without bars is no failure: layouts stays 0 and the later stages still run.
  if (h.barCount <= 0) return 1;
  info.layouts = AllocGlobal(static_cast<WORD>(sizeof(KDXBARLAYOUT) * static_cast<WORD>(h.barCount)));
  if (!info.layouts) return ErrorBox("Error Allocating Kdx Position Block");
  // A release after a failed check must find no brush it did not make.
  KDXBARLAYOUT* layouts = BarLayouts(info, h.barCount);
  for (int16_t i = 0; i < h.barCount; ++i) layouts[i].frontBrush = layouts[i].sideBrush = 0;
  return 1;
}

int16_t NewPositionBlock(KDXINFO& info) {
  KDXHDR& h = ChartHeader(info);
  info.currentPositionId = -1;
  h.positionCount = 0;
  FreeGlobal(h.positions);
  // Cleared before the allocation, so that neither a failure below nor a chart without bars leaves
  // the host's header naming a freed block.
  h.positions = 0;
  info.positionCapacity = PositionCapacity(h.barCount);
  if (h.barCount == 0) return 1;
  h.positions = AllocHostGlobal(PositionBlockBytes(info.positionCapacity));
  return h.positions ? 1 : ErrorBox("Error Allocating Bar Subobject Position Block");
}

int16_t SetDeviceResolution(KDXINFO& info) {
  KDXHDR& h = ChartHeader(info);
  int16_t technology = GetDeviceCaps(h.hdc, TECHNOLOGY);
  // Both flags are set before anything reads them: SetResolution needs isMetafile and MakeSurface
  // needs isDisplay. A printer sets neither, and is drawn into directly unless keepBitmap is set.
  info.isMetafile = technology == DT_METAFILE;
  info.isDisplay = technology == DT_RASDISPLAY;
  SetChartSize(info);
  SetResolution(info, h);
  return 1;
}

int16_t MakeDrawingSurface(KDXINFO& info) { return MakeSurface(info, ChartHeader(info)); }

int16_t MeasureLabels(KDXINFO& info) { return MeasureLabelFont(info, ChartHeader(info)); }

int16_t ClampViewAngles(KDXINFO& info) {
  SetViewAngles(info);
  return 1;
}

// The unused parameter gives this step the signature that the stage table calls.
int16_t MakeSineTable(KDXINFO&) {
  FillSineTable();
  return 1;
}

int16_t SetMargins(KDXINFO& info) {
  SetFreeMargins(info);
  return 1;
}

namespace {

// The order matters. GDI does not delete a brush that is still selected, so a stock brush replaces
// it before DeleteBarBrushes runs. The bitmap likewise leaves its DC before it is deleted or
// handed over, and the layouts are freed only after the brushes recorded in them.
void ReleaseSurfaceAndState(KDXINFO& info, KDXHDR& h, bool keep) {
  // A call refused before the state was saved leaves the target as it was.
  if (info.savedDC) SelectObject(info.drawDC, GetStockObject(NULL_BRUSH));
  DeleteBarBrushes(info);
  if (info.savedDC) RestoreDC(h.hdc, info.savedDC);
  h.hBitmap = 0;
  if (info.drawDC != h.hdc) {
    HBITMAP chart = info.oldBitmap ? SelectObject(info.drawDC, info.oldBitmap) : 0;
    // The handle passes to the host through the header, and from here on the host owns it. In
    // every other case hBitmap stays 0.
    if (chart && keep) h.hBitmap = chart;
    else if (chart) DeleteObject(chart);
    DeleteDC(info.drawDC);
  }
  FreeGlobal(info.layouts);
}

}  // namespace

int16_t ReleaseDevice(FARPTR infoBlock) {
  KDXINFO& info = *win16::ResolveFar<KDXINFO>(infoBlock);
  KDXHDR& h = ChartHeader(info);
  ReleaseSurfaceAndState(info, h, h.keepBitmap != 0);
  FreeGlobal(infoBlock);
  return 1;
}

void ReleaseAfterFailure(FARPTR infoBlock) {
  KDXINFO& info = *win16::ResolveFar<KDXINFO>(infoBlock);
  KDXHDR& h = ChartHeader(info);
  // A partly drawn bitmap is deleted even when the header asks to keep it, so hBitmap is 0 after a
  // failure.
  ReleaseSurfaceAndState(info, h, false);
  FreeGlobal(infoBlock);
}

}  // namespace kdx
