// The units of a drawing and their conversions: chart units are 1/8 mm, device resolutions are
// pixels per 25 mm (200 chart units). Products in 32 bits, divisions truncating toward zero.
#pragma once

#include <cstdint>

namespace kdx {

// Millimetres of a record as chart units, narrowed to the 16 bits the information block keeps.
constexpr int16_t ChartUnits(int16_t mm) { return static_cast<int16_t>(mm * 8); }
// The same in 32 bits, for a sum that is checked before it is narrowed.
constexpr int32_t ChartUnits32(int16_t mm) { return static_cast<int32_t>(mm) * 8; }

// Chart units as device pixels at `res` pixels per 25 mm: units * res / 200.
constexpr int16_t DevicePixels(int16_t chartUnits, int16_t res) {
  return static_cast<int16_t>(static_cast<int32_t>(chartUnits) * res / 200);
}
// Device pixels as chart units: pixels * 200 / res.
constexpr int16_t ChartUnitsOfPixels(int32_t pixels, int16_t res) {
  return static_cast<int16_t>(pixels * 200 / res);
}
// Pixels per 25 mm from a device's size in pixels and millimetres (HORZRES and HORZSIZE).
constexpr int16_t DeviceResolution(int16_t pixels, int16_t millimetres) {
  return static_cast<int16_t>(static_cast<int32_t>(pixels) * 25 / millimetres);
}

}  // namespace kdx
