// The division labels kdx supplies as a host: a chart file may give each axis a table of
// value-to-text labels and the number of decimals its 16-bit values carry.
#pragma once

#include "kdx/kdx.h"

#include <map>
#include <string>

namespace kdxfront {

struct AxisLabels {
  // A value v of the record stands for v / 10^decimals in the data's units; negative
  // decimals stand for v * 10^-decimals.
  int decimals = 0;
  // Digits shown after the point, at most `decimals`: as many as the divisions need.
  int places = 0;
  // When not empty, the texts of the divisions; a division without an entry stays blank.
  std::map<int16_t, std::string> texts;
  bool Empty() const { return decimals == 0 && texts.empty(); }
};

struct ChartLabels {
  AxisLabels axis[2];  // 0 horizontal, 1 vertical, as the library numbers them
  bool Empty() const { return axis[0].Empty() && axis[1].Empty(); }
};

// The longest text a division label can hold (the library's buffer is 20 bytes).
constexpr size_t kMaxDivisionLabel = 19;

// `value` in the data's units, with exactly `decimals` digits after the point, or `places`
// of them (fewer: the rest rounded off).
std::string FormatScaled(int32_t value, int decimals);
std::string FormatScaled(int32_t value, int decimals, int places);

// The label function to put into KDXHDR.labelCallback; it answers from the labels made
// current with SetCurrentLabels, as a host's function answers from the chart it paints.
FARPROC HostLabelProc();
void SetCurrentLabels(const ChartLabels* labels);
const ChartLabels* CurrentLabels();

}  // namespace kdxfront
