// SHOWKDX: one information block, the stages in their fixed order, the first failure's code.
#include "kdx/kdx.h"

#include "draw/axes.h"
#include "draw/bars.h"
#include "draw/legend.h"
#include "draw/planes.h"
#include "draw/titles.h"
#include "library/services.h"
#include "model/layout.h"
#include "model/prepare.h"
#include "model/validate.h"
#include "render/device.h"

namespace kdx {

namespace {

int16_t CheckAxesStage(KDXINFO& info) { return CheckAxes(info); }

// A stage that returns 0 ends the drawing, and its failureCode becomes the result of SHOWKDX.
struct Stage {
  int16_t (*run)(KDXINFO& info);
  int16_t failureCode;
};

// Later stages rely on what earlier ones left in the information block, and later drawing covers
// earlier: the back plane comes before the bars, the bars before the axes. If DrawLegend returns
// 0, for example, the titles are not drawn, the release runs and the caller gets KDX_SHOW_LEGEND.
const Stage kStages[] = {
    // PrepareDevice, a step each
    {CheckTarget, KDX_SHOW_MEMORY},
    {SaveTargetState, KDX_SHOW_MEMORY},
    {AllocateLayouts, KDX_SHOW_MEMORY},
    {NewPositionBlock, KDX_SHOW_MEMORY},
    {SetDeviceResolution, KDX_SHOW_MEMORY},
    {MakeDrawingSurface, KDX_SHOW_MEMORY},
    {MeasureLabels, KDX_SHOW_MEMORY},
    {ClampViewAngles, KDX_SHOW_MEMORY},
    {MakeSineTable, KDX_SHOW_MEMORY},
    {SetMargins, KDX_SHOW_MEMORY},
    {FillChartBackground, KDX_SHOW_BACKGROUND},
    {CheckAxesStage, KDX_SHOW_AXES},
    {ComputeScales, KDX_SHOW_AXES},
    {LayoutBars, KDX_SHOW_MEMORY},
    {DrawBackPlane, KDX_SHOW_AXES},
    {BuildBoxTable, KDX_SHOW_MEMORY},
    {DrawBars, KDX_SHOW_MEMORY},
    {DrawHorizontalAxis, KDX_SHOW_AXES},
    {DrawVerticalAxis, KDX_SHOW_AXES},
    {DrawLegend, KDX_SHOW_LEGEND},
    {DrawAxisTitles, KDX_SHOW_AXES},
    {DrawTitles, KDX_SHOW_TITLES},
};

// Without a memory surface the chart is already on the target. Otherwise the size is worked out as
// in MakeSurface, so the whole bitmap returns to the origin it was taken from.
void CopyToTarget(const KDXINFO& info, const KDXHDR& h) {
  if (!h.copyToTarget || info.drawDC == h.hdc) return;
  BitBlt(h.hdc, h.originX, h.originY, DevicePixels(info.chartWidth, info.resX),
         DevicePixels(info.chartHeight, info.resY), info.drawDC, 0, 0, SRCCOPY);
}

int16_t ShowChart(FARPTR header) {
  FARPTR block = AllocGlobal(sizeof(KDXINFO));
  if (!block) {
    MessageBox(0, "Error Allocating Information Block", nullptr, MB_OK);
    return KDX_SHOW_MEMORY;
  }
  KDXINFO& info = *win16::ResolveFar<KDXINFO>(block);
  // Set before the first stage, since the stages and both releases reach the header through the
  // block.
  info.header = header;
  for (const Stage& stage : kStages) {
    if (!stage.run(info)) {
      ReleaseAfterFailure(block);
      return stage.failureCode;
    }
  }
  // The copy must come before ReleaseDevice, which deletes the memory DC and frees the block that
  // info refers to.
  CopyToTarget(info, ChartHeader(info));
  ReleaseDevice(block);
  return KDX_SHOW_DRAWN;
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t SHOWKDX(FARPTR header) { return win16::CallModule(ShowChart, header); }
