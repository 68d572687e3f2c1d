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

namespace {

int16_t CheckAxesStage(KDXINFO& info) { return CheckAxes(info); }

struct Stage {
  int16_t (*run)(KDXINFO& info);
  int16_t failureCode;
};

const Stage kStages[] = {
    {PrepareDevice, 8}, {FillChartBackground, 2}, {CheckAxesStage, 3}, {ComputeScales, 3},
    {LayoutBars, 8},    {DrawBackPlane, 3},       {BuildBoxTable, 8},  {DrawBars, 8},
    {DrawHorizontalAxis, 3}, {DrawVerticalAxis, 3}, {DrawLegend, 4}, {DrawAxisTitles, 3}, {DrawTitles, 5},
};

void CopyToTarget(const KDXINFO& info, const KDXHDR& h) {
  if (!h.copyToTarget || info.drawDC == h.hdc) return;
  BitBlt(h.hdc, h.originX, h.originY, DevicePixels(info.chartWidth, info.resX),
         DevicePixels(info.chartHeight, info.resY), info.drawDC, 0, 0, SRCCOPY);
}

}  // namespace

int16_t SHOWKDX(FARPTR header) {
  FARPTR block = AllocGlobal(sizeof(KDXINFO));
  if (!block) {
    MessageBox(0, "Error Allocating Information Block", nullptr, MB_OK);
    return 8;
  }
  KDXINFO& info = *win16::ResolveFar<KDXINFO>(block);
  info.header = header;
  for (const Stage& stage : kStages) {
    if (!stage.run(info)) {
      ReleaseAfterFailure(block);
      return stage.failureCode;
    }
  }
  CopyToTarget(info, ChartHeader(info));
  ReleaseDevice(block);
  return 0;
}
