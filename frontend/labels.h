// The division labels kdx supplies as a host: a chart file may give each axis a table of
// value-to-text labels, the number of decimals its 16-bit values carry, a power of ten they
// are counted in, or the dates they stand for. Every face that shows a value in the data's
// units (division labels, the viewer's status line, tooltips) reads it from here.
#pragma once

#include "kdx/kdx.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kdxfront {

// A time axis: which moment each value of the axis stands for.
struct TimeScale {
  int64_t start = 0;  // seconds since 1970-01-01 00:00 (as written, no zone) at value 0
  // Either every value is `secondsPerUnit` seconds, or every calendar month is `unitsPerMonth`
  // values with its days spread evenly over them, so divisions fall on months and years.
  int64_t secondsPerUnit = 0;
  int unitsPerMonth = 0;
  std::string format = "%Y-%m-%d";  // division labels, as FormatTime takes it
  std::string valueFormat = "%Y-%m-%d";  // one value, as the status line and tooltips show it
};

struct AxisLabels {
  // A value v of the record stands for v / 10^decimals in the data's units; negative
  // decimals stand for v * 10^-decimals.
  int decimals = 0;
  // Digits shown after the point, at most `decimals`: as many as the divisions need.
  int places = 0;
  // The data's units are 10^exponent of the labels' (the axis title says so: "x 10^6").
  int exponent = 0;
  // When not empty, the texts of the divisions; a division without an entry stays blank.
  // Texts are in the records' code page, as the library prints them.
  std::map<int16_t, std::string> texts;
  std::optional<TimeScale> time;
  bool Empty() const { return decimals == 0 && exponent == 0 && texts.empty() && !time; }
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

// The moment a value of a time axis stands for, and the value of a moment (rounded down).
int64_t TimeAt(const TimeScale& scale, int64_t value);
int64_t ValueAt(const TimeScale& scale, int64_t seconds);

// The division label of `value` as the label function gives it (code page bytes); nothing
// when the library is to print the plain number.
std::optional<std::string> DivisionLabel(const AxisLabels& labels, int16_t value);

// One value in the data's own units, in UTF-8: a date on a time axis, the category at or
// below it on an axis of texts, else the number with its decimals and power of ten applied.
std::string DataValueText(const AxisLabels& labels, int16_t value);

// The label function to put into KDXHDR.labelCallback; it answers from the labels made
// current with SetCurrentLabels, as a host's function answers from the chart it paints.
FARPROC HostLabelProc();
void SetCurrentLabels(const ChartLabels* labels);
const ChartLabels* CurrentLabels();

}  // namespace kdxfront
