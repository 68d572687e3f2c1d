// The host label function: the library calls it back once per printed division.
#include "frontend/labels.h"

#include "frontend/dates.h"
#include "frontend/text.h"

#include <cstdlib>
#include <cstring>

namespace kdxfront {
namespace {

// Borrowed, not owned: the ChartLabels must stay alive until another pointer or null is set. While
// it is null, HostLabel returns 0.
const ChartLabels* g_current = nullptr;

int16_t HostLabel(int16_t axis, int16_t value, FARPTR text) {
  if (!g_current || axis < 0 || axis > 1) return 0;
  auto label = DivisionLabel(g_current->axis[axis], value);
  if (!label) return 0;
  // Cut to 19 bytes, so the copy below with its terminating zero fills at most 20.
  if (label->size() > kMaxDivisionLabel) label->resize(kMaxDivisionLabel);
  char* out = win16::ResolveFar<char>(text, kMaxDivisionLabel + 1);
  std::memcpy(out, label->c_str(), label->size() + 1);
  return 1;
}

// Rounds down for a positive b, where plain division rounds towards zero: -1 over 12 gives -1, not
// 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

std::string FormatScaled(int32_t value, int decimals) {
  if (decimals <= 0) {
    std::string s = std::to_string(value);
    if (value != 0) s.append(static_cast<size_t>(-decimals), '0');
    return s;
  }
  // Widened to 64 bits first, because the lowest int32_t has no positive counterpart in 32 bits.
  std::string digits = std::to_string(std::abs(static_cast<int64_t>(value)));
  const size_t d = static_cast<size_t>(decimals);
  // Keeps at least one digit before the point: 5 with 2 decimals becomes "005", then "0.05".
  if (digits.size() <= d) digits = std::string(d + 1 - digits.size(), '0') + digits;
  return (value < 0 ? "-" : "") + digits.substr(0, digits.size() - d) + "." + digits.substr(digits.size() - d);
}

std::string FormatScaled(int32_t value, int decimals, int places) {
  if (decimals <= 0 || places >= decimals) return FormatScaled(value, decimals);
  if (places < 0) places = 0;
  int64_t unit = 1;
  for (int i = places; i < decimals; ++i) unit *= 10;
  // Halves round away from zero: -125 with 2 decimals and 1 place is (-125 - 5) / 10 = -13,
  // printed "-1.3".
  int64_t v = value, rounded = (v >= 0 ? v + unit / 2 : v - unit / 2) / unit;
  return FormatScaled(static_cast<int32_t>(rounded), places);
}

int64_t TimeAt(const TimeScale& t, int64_t value) {
  if (t.unitsPerMonth > 0) {
    const int64_t first = MonthIndex(t.start);
    const int64_t month = first + FloorDiv(value, t.unitsPerMonth);
    // Stays in 0..unitsPerMonth-1 before the start too: -1 at 4 a month is month -1, within 3.
    const int64_t within = value - FloorDiv(value, t.unitsPerMonth) * t.unitsPerMonth;
    const int64_t begin = MonthStart(month), length = MonthStart(month + 1) - begin;
    return begin + length * within / t.unitsPerMonth;
  }
  return t.start + value * (t.secondsPerUnit > 0 ? t.secondsPerUnit : 1);
}

int64_t ValueAt(const TimeScale& t, int64_t seconds) {
  if (t.unitsPerMonth > 0) {
    const int64_t month = MonthIndex(seconds);
    const int64_t begin = MonthStart(month), length = MonthStart(month + 1) - begin;
    return (month - MonthIndex(t.start)) * t.unitsPerMonth + (seconds - begin) * t.unitsPerMonth / length;
  }
  return FloorDiv(seconds - t.start, t.secondsPerUnit > 0 ? t.secondsPerUnit : 1);
}

std::optional<std::string> DivisionLabel(const AxisLabels& a, int16_t value) {
  if (a.time) return FormatTime(TimeAt(*a.time, value), a.time->format);
  if (!a.texts.empty()) {
    auto it = a.texts.find(value);
    // An empty string, unlike nullopt, makes HostLabel return 1 and so blanks the division.
    return it == a.texts.end() ? "" : it->second;
  }
  if (a.decimals != 0) return FormatScaled(value, a.decimals, a.places);
  return std::nullopt;
}

std::string DataValueText(const AxisLabels& a, int16_t value) {
  if (a.time) return FormatTime(TimeAt(*a.time, value), a.time->valueFormat);
  if (!a.texts.empty()) {
    // Finds the greatest key not above the value: with keys 0 and 10, 7 takes the text of 0. A
    // value below the first key falls through to the number.
    auto it = a.texts.upper_bound(value);
    if (it != a.texts.begin()) return FromCodePage((--it)->second);
  }
  // 15 with 1 decimal and exponent 6 gives decimals -5, hence "1500000".
  return FormatScaled(value, a.decimals - a.exponent);
}

FARPROC HostLabelProc() {
  static FARPROC proc = FarProcOf(HostLabel);
  return proc;
}

void SetCurrentLabels(const ChartLabels* labels) { g_current = labels; }
const ChartLabels* CurrentLabels() { return g_current; }

}  // namespace kdxfront
