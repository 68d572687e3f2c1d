/*
 * Folds ordered rows into groups in one pass: Add opens a group or widens the last one, and
 * CountPeriods applies the same boundary test without storing groups.
 */
#include "frontend/resample.h"

namespace kdxfront {

RowGrouper RowGrouper::ByPeriod(Period period) {
  RowGrouper g;
  g.byPeriod_ = true, g.period_ = period;
  return g;
}

RowGrouper RowGrouper::ByCount(size_t per) {
  RowGrouper g;
  // Zero becomes 1 because Add divides by per_ in its modulo.
  g.per_ = per ? per : 1;
  return g;
}

void RowGrouper::Add(size_t at, int64_t time, double low, double high) {
  // With per_ 3, rows 0, 3 and 6 open groups; by period, a time equal to end already does.
  const bool fresh = groups_.empty() || (byPeriod_ ? time >= groups_.back().end : rows_ % per_ == 0);
  ++rows_;
  if (fresh) {
    RowGroup g;
    g.first = g.last = g.lowRow = g.highRow = at;
    g.low = low, g.high = high;
    if (byPeriod_) {
      g.start = PeriodStart(time, period_);
      g.end = NextPeriodStart(g.start, period_);
    }
    groups_.push_back(g);
    return;
  }
  RowGroup& g = groups_.back();
  g.last = at;
  // Strict comparisons keep the earliest row on ties.
  if (low < g.low) g.low = low, g.lowRow = at;
  if (high > g.high) g.high = high, g.highRow = at;
}

size_t CountPeriods(const std::vector<int64_t>& times, size_t from, size_t to, Period period) {
  size_t count = 0;
  // This initial value is never compared, as i == from short-circuits first.
  int64_t end = 0;
  for (size_t i = from; i < to; ++i)
    if (i == from || times[i] >= end) ++count, end = NextPeriodStart(PeriodStart(times[i], period), period);
  return count;
}

}  // namespace kdxfront
