// Live object counts that each part of the layer reports.
#include "win16_layer.h"

#include <utility>
#include <vector>

namespace win16 {
namespace {

// Sums live object counts on request. Parts of the layer register a counter function together with
// the LiveCounts field it reports; GetLiveCounts starts from zero and calls them all afresh, so
// two counters on one field add up. Registration works during static initialization.
std::vector<std::pair<int LiveCounts::*, int (*)()>>& Counters() {
  static auto& counters = *new std::vector<std::pair<int LiveCounts::*, int (*)()>>;
  return counters;
}

}  // namespace

void RegisterLiveCounter(int LiveCounts::*field, int (*counter)()) { Counters().emplace_back(field, counter); }

LiveCounts GetLiveCounts() {
  LiveCounts counts{};
  for (auto& [field, counter] : Counters()) counts.*field += counter();
  return counts;
}

std::string DescribeLiveCounts(const LiveCounts& c) {
  return "global blocks " + std::to_string(c.globalBlocks) + ", GDI objects " + std::to_string(c.gdiObjects) +
         ", DCs " + std::to_string(c.deviceContexts) + ", windows " + std::to_string(c.windows) +
         ", procedure instances " + std::to_string(c.procInstances);
}

}  // namespace win16
