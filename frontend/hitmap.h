// Hit maps: a drawing's position block as a JSON file beside its picture, in that picture's
// pixels or units, and the bar under a point answered from such a file as LOCATEKDX answers it.
#pragma once

#include "kdx/kdx.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kdxfront {

// Where a drawing's device units lie in its picture.
struct HitMapFrame {
  std::string format;            // "png", "svg"...
  std::string units;             // "pixels", "1/720 inch", "1/720 of 25 mm"
  int32_t width = 0, height = 0;  // the picture, in `units`
  int32_t originX = 0, originY = 0;  // the chart's corner in the picture
};

// The header's position block in drawing order, its points moved to the frame's origin.
std::string HitMapJson(const KDXHDR& h, const HitMapFrame& frame);

// A hit map read back: its entries as the KDXPOS records of a position block. Throws Error
// (ErrorKind::Input) naming the file and the entry or key at fault.
std::vector<KDXPOS> ReadHitMap(const std::string& json, const std::string& name);
// The bar under (x, y), found by LOCATEKDX on a block of these entries: -1 for none.
int16_t LocateInEntries(const std::vector<KDXPOS>& entries, int16_t x, int16_t y);
inline int16_t LocateInHitMap(const std::string& json, const std::string& name, int16_t x, int16_t y) {
  return LocateInEntries(ReadHitMap(json, name), x, y);
}

// The most entries a drawing records, twelve for each of the most bars a chart holds.
constexpr int kMaxHitMapEntries = 12 * KDX_MAX_BARS;

}  // namespace kdxfront
