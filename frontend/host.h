// What the kdx command does as a host: its global blocks and its window's paint.
#pragma once

#include "frontend/chartfile.h"

#include <string>

namespace kdxfront {

// A length of the chart in a device's units, as SHOWKDX converts it: millimetres as eighths,
// at `unitsPer25Mm` for every 200 of them.
constexpr int32_t ChartUnits(int16_t mm, int32_t unitsPer25Mm) { return int32_t(mm) * 8 * unitsPer25Mm / 200; }

// The chart's corner in a host window's client area.
constexpr int16_t kChartX = 12, kChartY = 10;

// A cleared, locked block; throws when global memory is exhausted.
FARPTR NewHostBlock(DWORD size);
void FreeHostBlock(FARPTR block);

// SHOWKDX on the chart's header, with the front end's label function answering for the chart
// when the chart has labels.
int16_t ShowChart(const Chart& chart);

// Throws the Error of a chart SHOWKDX refused with `status`: the library's own message, its
// status, and `name`, the chart's file.
[[noreturn]] void ChartRefused(const std::string& name, int16_t status);

// A host window's paint: a grey client area, the chart drawn at the corner through the
// window's DC. SHOWKDX's status.
int16_t PaintChartInWindow(const Chart& chart, HWND window);

}  // namespace kdxfront
