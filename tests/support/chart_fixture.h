// A default chart as a host keeps it: header, bars and layouts in global memory, and an
// information block prepared the way the device preparation leaves it.
#pragma once

#include "kdx/kdx.h"
#include "library/module.h"
#include "model/info.h"
#include "model/prepare.h"
#include "model/projection.h"
#include "tests/support/far_block.h"

#include <cstring>
#include <string>
#include <vector>

namespace kdx {

struct ChartFixture {
  // The default chart: 150 x 130 mm, margins 20/15/30/25, legend in the bottom margin.
  explicit ChartFixture(int16_t barCount = 0)
      : constructedBars(barCount), header(), bars(barCount > 0 ? barCount : 1), layouts(barCount > 0 ? barCount : 1), block() {
    INITKDXHDR(header.far());
    for (int16_t i = 0; i < barCount; ++i) INITKDX(bars.far() + static_cast<FARPTR>(i * sizeof(KDXBAR)));
    header->barCount = barCount;
    header->bars = barCount > 0 ? bars.far() : 0;
    // The blocks are not cleared when the library allocates them; junk shows reads before writes.
    std::memset(block.bytes(), 0xA5, sizeof(KDXINFO));
    std::memset(layouts.bytes(), 0xA5, sizeof(KDXBARLAYOUT) * (barCount > 0 ? barCount : 1));
    info().header = header.far();
    info().layouts = barCount > 0 ? layouts.far() : 0;
  }

  ~ChartFixture() {
    // Brushes that a layout made; untouched handles still hold the fill pattern.
    for (int16_t i = 0; i < constructedBars; ++i) {
      for (HBRUSH brush : {HBRUSH(layout(i).frontBrush), HBRUSH(layout(i).sideBrush)})
        if (brush != kUntouched && brush != 0) DeleteObject(brush);
    }
  }
  ChartFixture(const ChartFixture&) = delete;
  ChartFixture& operator=(const ChartFixture&) = delete;

  static constexpr HBRUSH kUntouched = 0xA5A5;

  KDXINFO& info() const { return *block; }
  KDXHDR& hdr() const { return *header; }
  KDXBAR& bar(int16_t i) const { return bars[i]; }
  KDXBARLAYOUT& layout(int16_t i) const { return layouts[i]; }

  // What the device preparation sets before the checks and scales run.
  void Prepare(int16_t labelHeight = 27) {
    info().labelHeight = labelHeight;
    SetChartSize(info());
    SetViewAngles(info());
    SetFreeMargins(info());
    FillSineTable();
  }

  int16_t constructedBars;
  FarRecord<KDXHDR> header;
  FarRecord<KDXBAR> bars;
  FarRecord<KDXBARLAYOUT> layouts;
  FarRecord<KDXINFO> block;
};

// The texts of the message boxes shown since the log was last cleared.
inline std::vector<std::string> MessageTexts() {
  std::vector<std::string> texts;
  for (const auto& box : win16::MessageBoxLog()) texts.push_back(box.text);
  return texts;
}

}  // namespace kdx
