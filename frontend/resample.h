// Long series made short: rows grouped by calendar period or by count, each group one bar
// with the open of its first row, the close of its last, the lowest low and the highest high,
// as price data is resampled.
#pragma once

#include "frontend/dates.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kdxfront {

struct RowGroup {
  size_t first = 0, last = 0;     // rows, inclusive; open is the first's, close the last's
  size_t lowRow = 0, highRow = 0;  // the first row holding the lowest low and the highest high
  int64_t start = 0, end = 0;      // for periods, the period's first second and the next's
};

// `times` in order, oldest first; `low` and `high` one per row.
std::vector<RowGroup> GroupByPeriod(const std::vector<int64_t>& times, const std::vector<double>& low,
                                    const std::vector<double>& high, Period period);
// Groups of `per` rows in their order, the last one shorter when the count says so.
std::vector<RowGroup> GroupByRows(const std::vector<double>& low, const std::vector<double>& high, size_t per);
// How many periods the ordered `times` fall into.
size_t CountPeriods(const std::vector<int64_t>& times, Period period);

}  // namespace kdxfront
