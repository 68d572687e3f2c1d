#include "frontend/resample.h"

namespace kdxfront {
namespace {

void Take(RowGroup& g, size_t row, const std::vector<double>& low, const std::vector<double>& high) {
  g.last = row;
  if (low[row] < low[g.lowRow]) g.lowRow = row;
  if (high[row] > high[g.highRow]) g.highRow = row;
}

}  // namespace

std::vector<RowGroup> GroupByPeriod(const std::vector<int64_t>& times, const std::vector<double>& low,
                                    const std::vector<double>& high, Period period) {
  std::vector<RowGroup> groups;
  for (size_t i = 0; i < times.size(); ++i) {
    if (groups.empty() || times[i] >= groups.back().end) {
      RowGroup g;
      g.first = g.last = g.lowRow = g.highRow = i;
      g.start = PeriodStart(times[i], period);
      g.end = NextPeriodStart(g.start, period);
      groups.push_back(g);
    } else {
      Take(groups.back(), i, low, high);
    }
  }
  return groups;
}

std::vector<RowGroup> GroupByRows(const std::vector<double>& low, const std::vector<double>& high, size_t per) {
  std::vector<RowGroup> groups;
  if (per == 0) per = 1;
  for (size_t i = 0; i < low.size(); ++i) {
    if (i % per == 0) {
      RowGroup g;
      g.first = g.last = g.lowRow = g.highRow = i;
      groups.push_back(g);
    } else {
      Take(groups.back(), i, low, high);
    }
  }
  return groups;
}

size_t CountPeriods(const std::vector<int64_t>& times, Period period) {
  size_t count = 0;
  int64_t end = 0;
  for (size_t i = 0; i < times.size(); ++i)
    if (i == 0 || times[i] >= end) ++count, end = NextPeriodStart(PeriodStart(times[i], period), period);
  return count;
}

}  // namespace kdxfront
