// The host label function: the library calls it back once per printed division.
#include "frontend/labels.h"

#include <cstdlib>
#include <cstring>

namespace kdxfront {
namespace {

const ChartLabels* g_current = nullptr;

int16_t HostLabel(int16_t axis, int16_t value, FARPTR text) {
  if (!g_current || axis < 0 || axis > 1) return 0;
  const AxisLabels& a = g_current->axis[axis];
  std::string label;
  if (!a.texts.empty()) {
    auto it = a.texts.find(value);
    label = it == a.texts.end() ? "" : it->second;
  } else if (a.decimals != 0) {
    label = FormatScaled(value, a.decimals, a.places);
  } else {
    return 0;
  }
  if (label.size() > kMaxDivisionLabel) label.resize(kMaxDivisionLabel);
  char* out = win16::ResolveFar<char>(text, kMaxDivisionLabel + 1);
  std::memcpy(out, label.c_str(), label.size() + 1);
  return 1;
}

}  // namespace

std::string FormatScaled(int32_t value, int decimals) {
  if (decimals <= 0) {
    std::string s = std::to_string(value);
    if (value != 0) s.append(static_cast<size_t>(-decimals), '0');
    return s;
  }
  std::string digits = std::to_string(std::abs(static_cast<int64_t>(value)));
  const size_t d = static_cast<size_t>(decimals);
  if (digits.size() <= d) digits = std::string(d + 1 - digits.size(), '0') + digits;
  return (value < 0 ? "-" : "") + digits.substr(0, digits.size() - d) + "." + digits.substr(digits.size() - d);
}

std::string FormatScaled(int32_t value, int decimals, int places) {
  if (decimals <= 0 || places >= decimals) return FormatScaled(value, decimals);
  if (places < 0) places = 0;
  int64_t unit = 1;
  for (int i = places; i < decimals; ++i) unit *= 10;
  int64_t v = value, rounded = (v >= 0 ? v + unit / 2 : v - unit / 2) / unit;
  return FormatScaled(static_cast<int32_t>(rounded), places);
}

FARPROC HostLabelProc() {
  static FARPROC proc = FarProcOf(HostLabel);
  return proc;
}

void SetCurrentLabels(const ChartLabels* labels) { g_current = labels; }
const ChartLabels* CurrentLabels() { return g_current; }

}  // namespace kdxfront
