// What the kdx command does as a host: its global blocks and its window's paint.
#pragma once

#include "frontend/chartfile.h"

namespace kdxfront {

// The chart's corner in a host window's client area.
constexpr int16_t kChartX = 12, kChartY = 10;

// A cleared, locked block; throws when global memory is exhausted.
FARPTR NewHostBlock(DWORD size);
void FreeHostBlock(FARPTR block);

// SHOWKDX on the chart's header, with kdx's label function answering for the chart when
// the chart has labels.
int16_t ShowChart(const Chart& chart);

// A host window's paint: a grey client area, the chart drawn at the corner through the
// window's DC. SHOWKDX's status.
int16_t PaintChartInWindow(const Chart& chart, HWND window);

}  // namespace kdxfront
