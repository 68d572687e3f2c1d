// Long series made short: rows grouped by calendar period or by count, each group one bar
// with the open of its first row, the close of its last, the lowest low and the highest high,
// as price data is resampled. Rows are fed one at a time in drawing order, so nothing but the
// groups is kept.
#pragma once

#include "frontend/dates.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kdxfront {

struct RowGroup {
  size_t first = 0, last = 0;       // rows in drawing order, inclusive: open is the first's, close the last's
  size_t lowRow = 0, highRow = 0;   // the first row holding the lowest low and the highest high
  double low = 0, high = 0;
  int64_t start = 0, end = 0;       // for periods, the period's first second and the next period's
};

class RowGrouper {
 public:
  static RowGrouper ByPeriod(Period period);
  static RowGrouper ByCount(size_t per);  // the last group shorter when the count says so

  // Row `at` (counted in drawing order, times not decreasing).
  void Add(size_t at, int64_t time, double low, double high);
  const std::vector<RowGroup>& Groups() const { return groups_; }

 private:
  bool byPeriod_ = false;
  Period period_ = Period::Day;
  size_t per_ = 1, rows_ = 0;
  std::vector<RowGroup> groups_;
};

// How many periods times in order fall into.
size_t CountPeriods(const std::vector<int64_t>& times, size_t from, size_t to, Period period);

}  // namespace kdxfront
