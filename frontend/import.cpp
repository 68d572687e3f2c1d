// Data files to charts. Values become 16-bit fields scaled by 10^d, with d the decimals the
// data shows (counted in a power of ten when the magnitude calls for one), lowered until the
// rounded axis range fits 16 bits; dates become a time axis; long series become groups.
#include "frontend/import.h"

#include "frontend/autoscale.h"
#include "frontend/colors.h"
#include "frontend/files.h"
#include "frontend/host.h"
#include "frontend/labels.h"
#include "frontend/numbers.h"
#include "frontend/resample.h"
#include "frontend/text.h"

#include "win16_layer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numeric>

namespace kdxfront {
namespace {

constexpr size_t kMaxDrawnBars = KDX_MAX_BARS;
constexpr size_t kLabelledBars = 12;  // more bars than this leave no room for value labels
// The scale searches try powers of ten from at most this down to its negative; below zero the
// fields count tens, hundreds and so on.
constexpr int kMostDecimals = 8;

// The plot's lengths on a chart of the default size and margins (the legend strip left out).
constexpr double kPlotWidthMm = 150 - 20 - 15;
constexpr double kPlotHeightMm = 60;  // less the depth the projection takes

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A text of blanks only has no first character to keep, and gives an empty string.
std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : std::string(s.substr(a, b - a + 1));
}

// The length test comes first because the unsigned subtraction would wrap for a text shorter than
// its tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "temp_max" -> "Temp max": a header as a title.
std::string Readable(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  s = Trim(s);
  // Only a name wholly without capitals gets one: "temp_max" becomes "Temp max", while "pH_level"
  // keeps its own capitals as "pH level".
  bool lower = std::none_of(s.begin(), s.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
  if (lower && !s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// Cuts without notice to size - 1 characters and always terminates; `size` must be at least 1.
// Callers that must not lose text check its length beforehand, as RecordText does.
void CopyText(char* out, size_t size, const std::string& text) {
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// Decides which function lays the bars out: times and numbers have scales of their own, while
// categories and plain rows share evenly spaced slots.
enum class AxisKind { Rows, Categories, Numbers, Times };

// A parsed cell. The decimals count what the cell shows, which sets the scale of the chart, and
// the text is kept for value labels and messages, so a label can repeat the data's own writing.
struct Value {
  double value = 0;
  int decimals = 0;
  std::string text;  // as written
};

// One bar before scaling: its rows (in drawing order) and what it shows.
struct Bar {
  // Both ends are included and count places within the window, not rows of the table; RowAt turns
  // them into rows.
  size_t first = 0, last = 0;
  Value low, high;
  std::optional<Value> open, close;
  int64_t start = 0, end = 0;  // moments a time bar covers
  double x = 0;                // a number bar's place
};

// Turns one table into one chart. Column numbers, times, window and bars are kept as members that
// each step of Run leaves for the next, so a Builder serves for a single Run. The table and the
// options are held by reference and must outlive it.
class Builder {
 public:
  Builder(const DataTable& table, std::string source, const ImportOptions& options)
      : t_(table), source_(std::move(source)), o_(options) {}

  ImportResult Run() {
    report_.rowsRead = t_.RowCount();
    // Columns are looked up before the rows are counted, so a header without low and high is
    // reported even for an empty table. ReadRows then relies on there being a first row, and Group
    // on the checked cells and sorted times.
    FindColumns();
    if (t_.RowCount() == 0) Fail("no data rows under the header");
    ReadRows();
    Window();
    Group();
    auto chart = Make();
    // A trial drawing, so that a chart the library refuses fails here with its source named
    // instead of at the first real paint.
    CheckChartDraws(*chart, source_);
    report_.bars = bars_.size();
    return ImportResult{std::move(chart), report_};
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw ChartFileError(source_ + ": " + what); }
  // `row` is an index into the table, which RowNumber turns into the number reported. Code that
  // holds a place in the drawing order must pass it through RowAt first.
  [[noreturn]] void Fail(size_t row, int column, const std::string& what) const {
    Fail("row " + std::to_string(t_.RowNumber(row)) + ", column '" + Header(column) + "': " + what);
  }

  std::string Header(int column) const { return column >= 0 ? Trim(t_.header[static_cast<size_t>(column)]) : ""; }

  // A column of -1, one the table does not have, reads as an empty cell, so optional columns need
  // no test at each use.
  std::string Cell(size_t row, int column) const {
    return column < 0 ? "" : Trim(t_.Cell(row, static_cast<size_t>(column)));
  }

  std::string Found() const {
    std::string seen;
    for (const auto& h : t_.header) seen += (seen.empty() ? "" : ", ") + Trim(h);
    return seen;
  }

  // The table's row at place `at` of the drawing order.
  size_t RowAt(size_t at) const { return order_.empty() ? from_ + at : order_[from_ + at]; }
  // The times are already sorted, so they are indexed directly, without going through order_ as
  // RowAt does. With order_ {2, 0, 1} and from_ = 1, place 0 is table row 0 and its moment is
  // times_[1].
  int64_t TimeAt(size_t at) const { return times_.empty() ? 0 : times_[from_ + at]; }
  size_t Count() const { return to_ - from_; }

  // --- Columns ---------------------------------------------------------------------------

  int Named(std::initializer_list<const char*> names) const {
    // The names are the outer loop, so their order sets the preference: "date" is taken before
    // "time" even when the time column stands first in the table.
    for (const char* n : names)
      for (size_t i = 0; i < t_.header.size(); ++i)
        if (Lower(Trim(t_.header[i])) == n) return static_cast<int>(i);
    return -1;
  }

  // A column the user named must exist. There is no fallback to the usual names, and the message
  // lists the headers found.
  int Chosen(const std::string& option, const std::string& name) const {
    for (size_t i = 0; i < t_.header.size(); ++i)
      if (Lower(Trim(t_.header[i])) == Lower(Trim(name))) return static_cast<int>(i);
    throw ImportOptionError(option, "no column '" + name + "' in " + source_ + " (found: " + Found() + ")");
  }

  int Column(const char* option, const std::string& chosen, std::initializer_list<const char*> names) const {
    return chosen.empty() ? Named(names) : Chosen(option, chosen);
  }

  // NAME_min beside NAME_max: the first such pair.
  void FindPair() {
    // Separator and stem must both match: "temp_min" pairs with "temp_max", not with "temp max".
    // Each tail is four characters long, so a header of just four has no stem and is passed over.
    for (size_t i = 0; i < t_.header.size(); ++i) {
      std::string h = Lower(Trim(t_.header[i]));
      for (const char* tail : {"_min", " min", "-min"}) {
        if (!EndsWith(h, tail) || h.size() == 4) continue;
        std::string stem = h.substr(0, h.size() - 4);
        for (size_t k = 0; k < t_.header.size(); ++k)
          if (Lower(Trim(t_.header[k])) == stem + tail[0] + "max") {
            // A side already found by its exact name, or chosen by an option, is kept; the pair
            // only fills what is missing.
            if (low_ < 0 && o_.low.empty()) low_ = static_cast<int>(i);
            if (high_ < 0 && o_.high.empty()) high_ = static_cast<int>(k);
            // Taken from the header as written, not its lower-case copy, so the value axis title
            // keeps its capitals. Lowering works byte by byte, so the lengths agree.
            pairStem_ = Trim(t_.header[i]).substr(0, stem.size());
            return;
          }
      }
    }
  }

  void FindColumns() {
    x_ = Column("x", o_.x,
                {"date", "datetime", "timestamp", "time", "day", "period", "month", "week", "year", "category", "name",
                 "position", "pos", "x"});
    low_ = Column("low", o_.low, {"low", "min", "minimum"});
    high_ = Column("high", o_.high, {"high", "max", "maximum"});
    if (low_ < 0 || high_ < 0) FindPair();
    open_ = Column("open", o_.open, {"open"});
    close_ = Column("close", o_.close, {"close"});
    label_ = Column("label", o_.label, {"label"});
    series_ = Column("series", o_.series, {"series"});
    description_ = Named({"description"});
    z_ = Named({"z"});
    depth_ = Named({"depth"});
    color_ = Named({"color", "colour"});
    if (low_ < 0 || high_ < 0)
      Fail("the header needs a low and a high column (low and high, min and max, or NAME_min and NAME_max; "
           "or name them with the options low and high) (found: " + Found() + ")");
    // The position column gives way when it is also the low or high column, and the bars are then
    // laid out by row. The other roles treat a shared column as an error.
    if (x_ == low_ || x_ == high_) x_ = -1;
    for (int c : {open_, close_, label_, series_})
      if (c >= 0 && (c == low_ || c == high_ || c == x_)) Fail("column '" + Header(c) + "' is chosen twice");
  }

  void Unused() {
    std::vector<int> used = {x_, low_, high_, open_, close_, series_};
    // The label column counts as used only where some layout can read it: as series names, as
    // names of plain rows, or as texts on a number axis. With dates or categories and no series,
    // it is reported as unused.
    if (label_ >= 0 && (series_ >= 0 || x_ < 0 || kind_ == AxisKind::Numbers)) used.push_back(label_);
    // These four belong to single rows and are read by RowFields, which does not run for grouped
    // bars; in a grouped chart they are therefore reported.
    if (!grouped_)
      for (int c : {description_, z_, depth_, color_}) used.push_back(c);
    for (size_t i = 0; i < t_.header.size(); ++i)
      if (std::find(used.begin(), used.end(), static_cast<int>(i)) == used.end())
        report_.unused.push_back(Trim(t_.header[i]).empty() ? "column " + std::to_string(i + 1) : Trim(t_.header[i]));
  }

  // --- Rows ------------------------------------------------------------------------------

  std::optional<Value> NumberAt(size_t row, int column, bool required) const {
    // An empty cell gives no value unless one is required, in which case this throws. Callers that
    // pass `required` may thus dereference the result at once. A cell with text that is not a
    // number throws in both cases.
    std::string s = Cell(row, column);
    if (s.empty()) {
      if (required) Fail(row, column, "a number is needed");
      return std::nullopt;
    }
    bool outOfRange = false;
    auto d = ParseDecimal(s, &outOfRange);
    if (!d) Fail(row, column, "'" + s + (outOfRange ? "' is beyond the range of numbers" : "' is not a decimal number"));
    return Value{d->value, d->decimals, s};
  }

  // The kind of the bar axis: dates when the first cell reads as one (or a format is given),
  // numbers when every cell is one, else names.
  void ChooseKind() {
    if (x_ < 0) {
      kind_ = AxisKind::Rows;
      return;
    }
    // The first cell alone decides for dates; a later cell that is no date then stops the import
    // in ReadRows instead of turning the axis into names.
    if (!o_.dateFormat.empty() || !DetectTimeFormat(Cell(0, x_)).empty()) {
      kind_ = AxisKind::Times;
      return;
    }
    bool numbers = true;
    // One cell that does not parse is enough to make the whole column names.
    for (size_t i = 0; i < t_.RowCount() && numbers; ++i) numbers = ParseDecimal(Cell(i, x_)).has_value();
    kind_ = numbers ? AxisKind::Numbers : AxisKind::Categories;
  }

  // Every row checked; only the times are kept, the rest is read again for the bars.
  void ReadRows() {
    ChooseKind();
    const size_t n = t_.RowCount();
    if (kind_ == AxisKind::Times) times_.reserve(n);
    std::string form = "%Y-%m-%d";
    for (size_t i = 0; i < n; ++i) {
      // The whole table is checked, rows outside the later window included. That lets Feed and
      // BarOf dereference parsed cells without testing them again.
      Value low = *NumberAt(i, low_, true), high = *NumberAt(i, high_, true);
      if (low.value > high.value) Fail(i, low_, "low " + low.text + " is above high " + high.text);
      for (int c : {open_, close_}) {
        // Open and close may be missing, but where present they must lie within low..high.
        // ValueScale and Field then need no further range check for them.
        auto m = NumberAt(i, c, false);
        if (m && (m->value < low.value || m->value > high.value))
          Fail(i, c, m->text + " is outside low..high (" + low.text + ".." + high.text + ")");
      }
      if (kind_ == AxisKind::Times) {
        std::string s = Cell(i, x_);
        // Cells of a column share their form: the last one that read a cell is tried first.
        std::optional<ParsedTime> t = ParseTime(s, o_.dateFormat.empty() ? form : o_.dateFormat);
        // Detecting the form is tried only after the previous one fails, and the new form stays
        // for the cells that follow. A format given by the user is never replaced by a detected
        // one.
        if (!t && o_.dateFormat.empty()) {
          form = DetectTimeFormat(s);
          if (!form.empty()) t = ParseTime(s, form);
        }
        if (!t)
          Fail(i, x_, s.empty() ? "a date is needed"
                                : "'" + s + "' is not a date like '" + Cell(0, x_) + "'" +
                                      (o_.dateFormat.empty() ? " (give its form with the option date-format)"
                                                             : " (" + o_.dateFormat + ")"));
        times_.push_back(t->seconds);
        // Moments at midnight are dates, as a data frame writes them.
        hasTime_ = hasTime_ || (t->hasTime && (t->seconds % 86400 + 86400) % 86400 != 0);
      } else if (kind_ == AxisKind::Numbers) {
        // Called only for its check; BarOf and NumberPositions read the number again.
        NumberAt(i, x_, true);
      }
    }
    if (kind_ != AxisKind::Times) return;
    // Time runs forward whatever the file's order; rows of one moment keep theirs.
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), uint32_t{0});
    // The sort compares through times_ while it is still in table order, so the sorted copy may
    // replace it only afterwards. Equal moments keep their file order, which decides the rows that
    // give a group's open and close.
    std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) { return times_[a] < times_[b]; });
    std::vector<int64_t> sorted(n);
    for (size_t k = 0; k < n; ++k) sorted[k] = times_[order_[k]];
    times_ = std::move(sorted);
  }

  void Window() {
    // Each comparison counts as 0 or 1, and the two ends of `rows` together count once.
    const int given = (o_.first > 0) + (o_.last > 0) + (o_.rowsFrom > 0 || o_.rowsTo > 0);
    if (given > 1) throw UsageError("give one of the options first, last and rows");
    const size_t n = t_.RowCount();
    // The window is half-open and lies in drawing order, so for dates "first" means the earliest
    // rows, wherever they stand in the file.
    from_ = 0, to_ = n;
    if (o_.first > 0) {
      to_ = std::min(n, static_cast<size_t>(o_.first));
      report_.window = "the first " + std::to_string(to_) + " rows";
    } else if (o_.last > 0) {
      // Taking the minimum first keeps the unsigned subtraction from wrapping when more rows are
      // asked for than exist.
      from_ = n - std::min(n, static_cast<size_t>(o_.last));
      report_.window = "the last " + std::to_string(n - from_) + " rows";
    } else if (o_.rowsFrom > 0 || o_.rowsTo > 0) {
      // The option counts from 1 and includes both ends. Rows 3 to 5 become from_ = 2 and to_ = 5,
      // which is three rows.
      from_ = o_.rowsFrom > 0 ? static_cast<size_t>(o_.rowsFrom) - 1 : 0;
      to_ = o_.rowsTo > 0 ? std::min(n, static_cast<size_t>(o_.rowsTo)) : n;
      if (from_ >= n)
        throw ImportOptionError("rows", "row " + std::to_string(from_ + 1) + " is past the " + std::to_string(n) +
                                            " rows of " + source_);
      report_.window = "rows " + std::to_string(from_ + 1) + " to " + std::to_string(to_);
    }
    report_.rowsUsed = Count();
  }

  // --- Groups ----------------------------------------------------------------------------

  Bar BarOf(const RowGroup& g) const {
    Bar b;
    b.first = g.first, b.last = g.last;
    // The group remembers which rows hold its extremes, so their cells are read again to recover
    // the text and decimals as written, not just the number.
    b.low = *NumberAt(RowAt(g.lowRow), low_, true);
    b.high = *NumberAt(RowAt(g.highRow), high_, true);
    // Open comes from the group's first row and close from its last, so either is absent when that
    // one cell is empty, even if rows between have a value.
    b.open = NumberAt(RowAt(g.first), open_, false);
    b.close = NumberAt(RowAt(g.last), close_, false);
    b.start = g.start, b.end = g.end;
    if (kind_ == AxisKind::Numbers)
      b.x = (NumberAt(RowAt(g.first), x_, true)->value + NumberAt(RowAt(g.last), x_, true)->value) / 2;
    return b;
  }

  // The grouper is given places in the window, not table rows, so the row fields of its groups
  // also need RowAt. It is taken by value because adding rows changes it.
  std::vector<RowGroup> Feed(RowGrouper grouper) const {
    for (size_t at = 0; at < Count(); ++at) {
      const size_t row = RowAt(at);
      grouper.Add(at, TimeAt(at), ParseDecimal(Cell(row, low_))->value, ParseDecimal(Cell(row, high_))->value);
    }
    return grouper.Groups();
  }

  [[noreturn]] void TooMany(const std::string& what, size_t bars) const {
    throw ImportOptionError("every", what + " makes " + std::to_string(bars) + " bars, more than the " +
                                         std::to_string(kMaxDrawnBars) + " a chart can draw");
  }

  void Group() {
    const size_t n = Count();
    // Grouping starts when the window holds more rows than a chart can draw, or when an option
    // asks for it, even for a few rows.
    grouped_ = n > kMaxDrawnBars || o_.every || o_.everyRows;
    if (grouped_ && series_ >= 0)
      Fail(std::to_string(n) + " rows in series: a chart draws at most " + std::to_string(kMaxDrawnBars) +
           " bars, and series are not grouped (take fewer rows with the options first, last or rows)");
    if (o_.every && kind_ != AxisKind::Times)
      throw ImportOptionError("every", std::string("bars by ") + PeriodName(*o_.every) + " need a column of dates");
    // A period asked for is taken as it is. Otherwise the first one in the order of kPeriods that
    // gives few enough bars is used; if none does, the rows are grouped by count below.
    std::optional<Period> period = o_.every;
    if (grouped_ && !period && !o_.everyRows && kind_ == AxisKind::Times)
      for (Period p : kPeriods)
        if (CountPeriods(times_, from_, to_, p) <= kMaxDrawnBars) {
          period = p;
          break;
        }
    std::vector<RowGroup> groups;
    if (!grouped_) {
      // Ungrouped rows go through the grouper too, one to a group, so that BarOf has a single path
      // for both cases.
      groups = Feed(RowGrouper::ByCount(1));
    } else if (period) {
      // A period the user chose has not been through the search above, so its bars must still be
      // counted against the limit.
      size_t count = CountPeriods(times_, from_, to_, *period);
      if (count > kMaxDrawnBars) TooMany(std::string("a bar a ") + PeriodName(*period), count);
      groups = Feed(RowGrouper::ByPeriod(*period));
      report_.grouping = std::string("one bar a ") + PeriodName(*period);
      every_ = PeriodAdjective(*period);
    } else {
      // Rounded up so that the last, partial group is counted too. If the limit were 100, 250 rows
      // would give 349 / 100 = 3 rows a bar and 252 / 3 = 84 bars.
      size_t per = o_.everyRows ? static_cast<size_t>(o_.everyRows) : (n + kMaxDrawnBars - 1) / kMaxDrawnBars;
      if ((n + per - 1) / per > kMaxDrawnBars)
        TooMany(per == 1 ? "a bar a row" : "a bar for every " + std::to_string(per) + " rows", (n + per - 1) / per);
      groups = Feed(RowGrouper::ByCount(per));
      report_.grouping = "one bar for every " + std::to_string(per) + " rows";
      // Titles looks for the word "groups" in this text to tell groups by count from calendar
      // periods; changing the wording here means changing that test as well.
      every_ = "in groups of " + std::to_string(per) + " rows";
    }
    if (kind_ == AxisKind::Times && !period) {
      // Rows as they come: a moment is the middle of its bar, a date its whole day.
      const int64_t gap = hasTime_ ? Smallest() : 86400;
      for (RowGroup& g : groups) {
        auto begin = [&](size_t at) { return hasTime_ ? TimeAt(at) - gap / 2 : PeriodStart(TimeAt(at), Period::Day); };
        g.start = begin(g.first);
        g.end = begin(g.last) + gap;
      }
    }
    for (const RowGroup& g : groups) bars_.push_back(BarOf(g));
    Unused();
  }

  // The closest two moments of the rows drawn; an hour when there is one.
  int64_t Smallest() const {
    // Only neighbours need comparing because the times are sorted. Equal moments are skipped, and
    // when no two differ the hour stands in, so a bar never has a span of zero.
    int64_t gap = 0;
    for (size_t k = 1; k < Count(); ++k)
      if (TimeAt(k) > TimeAt(k - 1) && (gap == 0 || TimeAt(k) - TimeAt(k - 1) < gap)) gap = TimeAt(k) - TimeAt(k - 1);
    return gap ? gap : 3600;
  }

  // --- The chart -------------------------------------------------------------------------

  struct Scale {
    // A value is stored as value × 10^(decimals - exponent); the exponent is the power of ten that
    // the axis title names.
    int decimals = 0, exponent = 0;
    AxisRange range{};
  };

  // Decimals and a power of ten for the values, and the rounded range around them.
  Scale ValueScale() const {
    double lo = INFINITY, hi = -INFINITY, largest = 0;
    int most = 0;
    // Open and close take part as well, mainly for their decimals, since their values already lie
    // between low and high.
    for (const Bar& b : bars_)
      for (const Value* v : {&b.low, &b.high, b.open ? &*b.open : nullptr, b.close ? &*b.close : nullptr}) {
        if (!v) continue;
        lo = std::min(lo, v->value), hi = std::max(hi, v->value);
        largest = std::max(largest, std::fabs(v->value));
        most = std::max(most, v->decimals);
      }
    Scale s;
    s.exponent = ScaleExponent(largest);
    // Starts with all the decimals the data shows and gives one up at a time. With an exponent of
    // 6, the value 2500000 is stored as 250000 at d = 5, too large for 16 bits, and as 25000 at d
    // = 4.
    for (int d = std::min(most + s.exponent, kMostDecimals); d >= -kMostDecimals; --d) {
      auto a = ScaleToInteger(lo, d - s.exponent), b = ScaleToInteger(hi, d - s.exponent);
      // A span beyond this could not fit 16 bits in any case, so the rounding is not tried on it.
      if (!a || !b || std::fabs(static_cast<double>(*b) - static_cast<double>(*a)) > 1e9) continue;
      AxisRange r = Autoscale(*a, *b);
      if (!FitsRecord(r)) continue;
      // Vertical division values run along the axis, about 2.2 mm a character.
      int places = Places(r.majorStep, std::max(d, 0));
      // Either end of the axis may have the longer text, a minus sign included, so the wider one
      // sets the room a division needs.
      size_t chars = std::max(FormatScaled(static_cast<int32_t>(r.minimum), d, places).size(),
                              FormatScaled(static_cast<int32_t>(r.maximum), d, places).size());
      AxisRange legible = Legible(r, *a, *b, kPlotHeightMm, static_cast<double>(chars) * 2.2 + 2);
      // The fit is tested a second time because the range in use is now the one Legible returned,
      // not the one tested above.
      if (!FitsRecord(legible)) continue;
      s.decimals = d, s.range = legible;
      return s;
    }
    Fail("values from " + Extreme(true) + " to " + Extreme(false) +
         " are too far apart for the 16-bit fields at any scale");
  }

  std::string Extreme(bool lowest) const {
    const Value* best = nullptr;
    for (const Bar& b : bars_)
      for (const Value* v : {&b.low, &b.high})
        if (!best || (lowest ? v->value < best->value : v->value > best->value)) best = v;
    return best ? best->text : "";
  }

  // Drops the decimals that would be zero on every division: a step of 50 at two decimals is 0.5,
  // so one place is enough. Negative decimals give none.
  static int Places(int64_t step, int decimals) {
    int places = std::max(decimals, 0);
    while (places > 0 && step % 10 == 0) step /= 10, --places;
    return places;
  }

  // Has no check of its own: `power` must be the one ValueScale settled on, whose fitted range
  // encloses the bars' values. With another power the optional may be empty or the cast may cut
  // the number.
  static int16_t Field(double v, int power) { return static_cast<int16_t>(*ScaleToInteger(v, power)); }

  // The range must have passed FitsRecord or be known to be small, since the ends are cast without
  // a check. Only the steps are limited here.
  static void SetAxis(KDXAXIS& a, const AxisRange& r) {
    a.minimum = static_cast<int16_t>(r.minimum);
    a.maximum = static_cast<int16_t>(r.maximum);
    a.origin = a.minimum;
    a.majorStep = static_cast<int16_t>(std::min<int64_t>(r.majorStep, 32767));
    a.minorStep = static_cast<int16_t>(std::min<int64_t>(r.minorStep, 32767));
  }

  // A cell's text for the records: in the code page and within `most` characters.
  std::string RecordText(size_t cell, int column, size_t most) const {
    // Text from a cell is refused when it cannot be stored whole, with its row and column named,
    // and is not cut. HeaderText is milder: a header outside the code page gives no title, and a
    // long one is shortened.
    std::string s = Cell(cell, column);
    CodePageText t = ToCodePage(s);
    if (!t.ok) Fail(cell, column, CodePageFailure(t));
    if (t.bytes.size() > most)
      Fail(cell, column, "text of " + std::to_string(t.bytes.size()) + " characters is longer than " + std::to_string(most));
    return t.bytes;
  }

  std::string HeaderText(int column, size_t most) const {
    CodePageText t = ToCodePage(Readable(Header(column)));
    if (!t.ok) return "";
    return t.bytes.substr(0, most);
  }

  // What each layout hands to Make: left edges in the order of bars_, in units of the horizontal
  // axis, and one width shared by all the bars.
  struct Positions {
    std::vector<int64_t> left;  // each bar's left edge
    int64_t width = 1;
  };

  Positions TimePositions(Chart& chart) {
    int64_t t0 = bars_.front().start, t1 = bars_.front().end;
    for (const Bar& b : bars_) t0 = std::min(t0, b.start), t1 = std::max(t1, b.end);
    auto axis = ChooseTimeAxis(t0, t1, hasTime_, kPlotWidthMm);
    if (!axis) Fail("the dates span too long a time for the 16-bit fields");
    Positions p;
    // Calendar periods differ in length, as 28 and 31 days do, so the shortest sets the common
    // width and no bar outgrows its own span.
    int64_t narrowest = INT64_MAX;
    for (const Bar& b : bars_)
      narrowest = std::min(narrowest, ValueAt(axis->scale, b.end) - ValueAt(axis->scale, b.start));
    // Seven tenths of the span leaves a gap between neighbours: a span of 10 units gives a width
    // of 7. On a coarse scale it could round to 0, hence the floor of 1.
    p.width = std::max<int64_t>(1, narrowest * 7 / 10);
    for (const Bar& b : bars_) {
      int64_t a = ValueAt(axis->scale, b.start), e = ValueAt(axis->scale, b.end);
      p.left.push_back(std::clamp<int64_t>((a + e) / 2 - p.width / 2, 0, axis->range.maximum));
    }
    SetAxis(chart.hdr().axisH, axis->range);
    chart.labels.axis[0].time = axis->scale;
    const char* day = hasTime_ ? "%-d %b %Y %H:%M" : "%-d %b %Y";
    // The subtitle names the moments of the first and last rows drawn, not the edges of the bars.
    // Titles reads this, so it has to run after the positions are made.
    span_ = FormatTime(TimeAt(0), day) + " to " + FormatTime(TimeAt(Count() - 1), day);
    return p;
  }

  Positions NumberPositions(Chart& chart) {
    std::vector<double> xs;
    int most = 0;
    for (const Bar& b : bars_) xs.push_back(b.x);
    // Decimals are counted over all the rows of the window, since a group's centre alone would not
    // show how finely the column is written.
    for (size_t at = 0; at < Count(); ++at) most = std::max(most, NumberAt(RowAt(at), x_, true)->decimals);
    // The gap is sought in a sorted copy because the bars keep the file's order, and `xs` must go
    // on matching bars_ index by index.
    std::vector<double> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    double gap = 0;
    for (size_t i = 1; i < sorted.size(); ++i)
      if (sorted[i] > sorted[i - 1] && (gap == 0 || sorted[i] - sorted[i - 1] < gap)) gap = sorted[i] - sorted[i - 1];
    // With one distinct place there is no spacing to measure, so a fifth of its size is used, or 1
    // at zero. The gap is then above zero, as the axis needs a span.
    if (gap == 0) gap = sorted.back() != 0 ? std::fabs(sorted.back()) / 5 : 1;
    // Bars six tenths of the closest spacing wide, centred on their places.
    const double lo = sorted.front() - gap * 0.5, hi = sorted.back() + gap * 0.5;
    // At least one decimal is tried first, so that whole-number places leave units for the width.
    // Places 1, 2 and 3 have gap 1 and d = 1: the data runs from 5 to 35, a bar is 6 wide, and the
    // one at 2 begins at 20 - 3 = 17.
    for (int d = std::min(std::max(most, 1), kMostDecimals); d >= -kMostDecimals; --d) {
      auto a = ScaleToInteger(lo, d), b = ScaleToInteger(hi, d);
      if (!a || !b || std::fabs(static_cast<double>(*b) - static_cast<double>(*a)) > 1e9) continue;
      AxisRange r = Autoscale(*a, *b);
      if (!FitsRecord(r)) continue;
      int places = Places(r.majorStep, std::max(d, 0));
      size_t chars = std::max(FormatScaled(static_cast<int32_t>(r.minimum), d, places).size(),
                              FormatScaled(static_cast<int32_t>(r.maximum), d, places).size());
      r = Legible(r, *a, *b, kPlotWidthMm, LabelWidthMm(chars));
      if (!FitsRecord(r)) continue;
      Positions p;
      p.width = std::clamp<int64_t>(*ScaleToInteger(gap * 0.6, d), 1, 32767);
      for (double x : xs) p.left.push_back(*ScaleToInteger(x, d) - p.width / 2);
      SetAxis(chart.hdr().axisH, r);
      AxisLabels& l = chart.labels.axis[0];
      l.decimals = d, l.places = Places(r.majorStep, d);
      // A label names one row, so it is used only when each bar is one row and no series has
      // claimed the column. The text is keyed by the bar's centre, where the axis puts it; blank
      // cells leave the number.
      if (label_ >= 0 && series_ < 0 && !grouped_)
        for (size_t i = 0; i < bars_.size(); ++i) {
          size_t cell = RowAt(bars_[i].first);
          if (!Cell(cell, label_).empty())
            l.texts[static_cast<int16_t>(*ScaleToInteger(xs[i], d))] = RecordText(cell, label_, kMaxDivisionLabel);
        }
      return p;
    }
    Fail("positions from " + NumberAt(RowAt(0), x_, true)->text + " to " + NumberAt(RowAt(Count() - 1), x_, true)->text +
         " are too far apart for the 16-bit fields at any scale");
  }

  // Slots of ten units, in their order, named on the axis.
  Positions CategoryPositions(Chart& chart) {
    // Categories are named by the position column itself. Plain rows take the label column when
    // there is one, and otherwise their row number, counted from 1 in the whole table and not in
    // the window.
    const int names = kind_ == AxisKind::Categories ? x_ : label_;
    Positions p;
    p.width = 6;
    size_t longest = 1;
    for (size_t i = 0; i < bars_.size(); ++i) {
      // A bar of 6 units starts 2 into its slot of 10, which leaves 2 on either side. Bar 3 runs
      // from 32 to 38, and its name is keyed to 30, the slot's start.
      p.left.push_back(static_cast<int64_t>(i) * 10 + 2);
      size_t cell = RowAt(bars_[i].first);
      std::string text = names >= 0 ? RecordText(cell, names, kMaxDivisionLabel) : std::to_string(from_ + bars_[i].first + 1);
      longest = std::max(longest, text.size());
      chart.labels.axis[0].texts[static_cast<int16_t>(i * 10)] = text;
    }
    // Every k-th category named when all of them would not fit side by side.
    double slotMm = kPlotWidthMm / static_cast<double>(bars_.size());
    // Fifty bars have slots of 115 / 50 = 2.3 mm; names 9 mm wide then need every fourth slot, as
    // 9 / 2.3 is rounded up. Minor divisions mark the single slots only when some names are left
    // out.
    int64_t every = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(LabelWidthMm(longest) / slotMm)));
    SetAxis(chart.hdr().axisH, AxisRange{0, static_cast<int64_t>(bars_.size()) * 10, 10 * every, every > 1 ? 10 : 0});
    return p;
  }

  // Rising and falling bars, when both open and close are there.
  bool RiseFall() const { return o_.riseFall && open_ >= 0 && close_ >= 0 && series_ < 0 && color_ < 0; }

  std::unique_ptr<Chart> Make() {
    std::vector<std::string> legend;  // texts, code page
    std::vector<COLORREF> legendColors;
    // -1 means no direction is known, 0 falling and 1 rising. A bar lacking open or close stays at
    // -1 and keeps its default colour, and a close equal to the open counts as rising.
    std::vector<int> rising(bars_.size(), -1);
    if (RiseFall()) {
      bool anyRise = false, anyFall = false;
      for (size_t i = 0; i < bars_.size(); ++i) {
        if (!bars_[i].open || !bars_[i].close) continue;
        rising[i] = bars_[i].close->value >= bars_[i].open->value;
        (rising[i] ? anyRise : anyFall) = true;
      }
      if (anyRise) legend.push_back("Close at or above open"), legendColors.push_back(o_.riseColor);
      if (anyFall) legend.push_back("Close below open"), legendColors.push_back(o_.fallColor);
    }
    std::vector<size_t> seriesOf(bars_.size(), 0);
    if (series_ >= 0) Series(&legend, &legendColors, &seriesOf);
    // This must be settled before the chart is made, since the number of legend entries is fixed
    // on construction. Dropping the legend does not change the bars' colours.
    if (!LegendFits(legend)) legend.clear(), legendColors.clear();

    auto chart = std::make_unique<Chart>(static_cast<int16_t>(bars_.size()), static_cast<int16_t>(legend.size()));
    KDXHDR& h = chart->hdr();
    // Bars stand along the horizontal axis, so positions belong to axisH and label axis 0, and
    // values to axisV and label axis 1.
    h.barAxis = 0;
    const Scale v = ValueScale();
    SetAxis(h.axisV, v.range);
    AxisLabels& vl = chart->labels.axis[1];
    vl.decimals = v.decimals, vl.places = Places(v.range.majorStep, v.decimals), vl.exponent = v.exponent;

    Positions p = kind_ == AxisKind::Times     ? TimePositions(*chart)
                  : kind_ == AxisKind::Numbers ? NumberPositions(*chart)
                                               : CategoryPositions(*chart);
    // Titles needs the span_ that TimePositions has just filled.
    Titles(*chart, v.exponent);

    const bool labelled = bars_.size() <= kLabelledBars;
    // Narrow bars get a depth to match their width, so their boxes do not hide each other.
    const double axisUnits = static_cast<double>(h.axisH.maximum - h.axisH.minimum);
    // The bar's width on paper decides its depth and outline: 6 units on an axis of 100 is 115 ×
    // 0.06 = 6.9 mm, which rounds to 7 and is held to a depth of 6.
    const double widthMm = kPlotWidthMm * static_cast<double>(p.width) / axisUnits;
    const int16_t depth = static_cast<int16_t>(std::clamp<int64_t>(std::llround(widthMm), 1, 6));
    const int power = v.decimals - v.exponent;
    for (size_t i = 0; i < bars_.size(); ++i) {
      KDXBAR& b = chart->bar(static_cast<int16_t>(i));
      const Bar& d = bars_[i];
      b.position = static_cast<int16_t>(p.left[i]);
      // Negative, because that marks a width in the axis's units; the layouts computed it in those
      // units.
      b.width = static_cast<int16_t>(-p.width);
      b.depth = depth;
      b.low = Field(d.low.value, power);
      b.high = Field(d.high.value, power);
      // The flags must be set before ValueLabel runs, since that clears the bit of a label too
      // long for its field. Above the label limit the flags stay off, though the texts are still
      // filled in.
      b.labelFlags = labelled ? KDX_LABEL_LOW | KDX_LABEL_HIGH : 0;
      ValueLabel(b.lowLabel, d.low, &b.labelFlags, KDX_LABEL_LOW);
      ValueLabel(b.highLabel, d.high, &b.labelFlags, KDX_LABEL_HIGH);
      // A length of zero means the bar has no such mark. Both start there and are raised only for
      // values the data holds.
      b.openLength = b.closeLength = 0;
      if (d.open) {
        b.open = Field(d.open->value, power);
        b.openLength = 2;
        if (labelled) b.labelFlags |= KDX_LABEL_OPEN;
        ValueLabel(b.openLabel, *d.open, &b.labelFlags, KDX_LABEL_OPEN);
      }
      if (d.close) {
        b.close = Field(d.close->value, power);
        b.closeLength = 2;
        if (labelled) b.labelFlags |= KDX_LABEL_CLOSE;
        ValueLabel(b.closeLabel, *d.close, &b.labelFlags, KDX_LABEL_CLOSE);
      }
      // A bar a pixel or two wide would show only its outline.
      if (widthMm < 2) b.outlineColor = b.frontBrush.lbColor;
      // Later colours replace earlier ones: rise and fall first, then the series, and last the
      // row's own colour within RowFields. RowFields can also replace the depth set above, and it
      // runs only when a bar stands for a single row.
      if (rising[i] >= 0) Paint(b, rising[i] ? o_.riseColor : o_.fallColor, widthMm);
      if (series_ >= 0) Paint(b, kPalette[seriesOf[i] % std::size(kPalette)], widthMm);
      if (!grouped_) RowFields(RowAt(d.first), b, widthMm);
    }
    for (size_t s = 0; s < legend.size(); ++s) {
      KDXLEGEND& l = chart->legend(static_cast<int16_t>(s));
      CopyText(l.text, sizeof l.text, legend[s]);
      l.fillBrush.lbColor = legendColors[s];
    }
    return chart;
  }

  // A thin bar's outline follows its new front colour, so it has to be set again at each repaint.
  // The products are made as int, so 255 × 3 / 4 gives 191 without overflow.
  static void Paint(KDXBAR& b, COLORREF c, double widthMm) {
    b.frontBrush.lbColor = c;
    // The sides a quarter darker, so the box reads as a solid.
    b.sideBrush.lbColor = RGB(GetRValue(c) * 3 / 4, GetGValue(c) * 3 / 4, GetBValue(c) * 3 / 4);
    if (widthMm < 2) b.outlineColor = c;
  }

  // Description, depth, z and colour of one row's own bar.
  void RowFields(size_t cell, KDXBAR& b, double widthMm) const {
    if (description_ >= 0) CopyText(b.description, sizeof b.description, RecordText(cell, description_, sizeof b.description - 1));
    Millimetres(cell, z_, &b.z);
    Millimetres(cell, depth_, &b.depth);
    // A blank cell keeps the colour the bar already has; one with text that cannot be read as a
    // colour stops the import.
    if (color_ >= 0 && !Cell(cell, color_).empty()) {
      auto c = ParseColor(Cell(cell, color_));
      if (!c)
        Fail(cell, color_, "'" + Cell(cell, color_) + "' is not a colour: use #RRGGBB, #RGB, 0x00BBGGRR or one of " + ColorNames());
      Paint(b, *c, widthMm);
    }
  }

  // Without the column, or with a blank cell, `out` is left as it was, so the depth made from the
  // width stands. "3.0" passes as whole, "2.5" does not, and the range test protects the cast.
  void Millimetres(size_t cell, int column, int16_t* out) const {
    if (column < 0) return;
    auto v = NumberAt(cell, column, false);
    if (!v) return;
    if (v->value != std::floor(v->value) || v->value < -32768 || v->value > 32767)
      Fail(cell, column, "'" + v->text + "' is not whole millimetres");
    *out = static_cast<int16_t>(v->value);
  }

  // Indexed modulo its eight entries here and in Make alike, so bars and legend agree; a ninth
  // series is red again.
  static constexpr COLORREF kPalette[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0), RGB(0, 255, 255),
                                          RGB(255, 0, 255), RGB(255, 128, 0), RGB(192, 192, 192), RGB(128, 128, 255)};

  // Bars of one series share a colour and a legend entry named by the series' first label.
  void Series(std::vector<std::string>* legend, std::vector<COLORREF>* colors, std::vector<size_t>* seriesOf) const {
    std::vector<std::string> keys;
    for (size_t i = 0; i < bars_.size(); ++i) {
      size_t cell = RowAt(bars_[i].first);
      std::string key = Cell(cell, series_);
      // Series are numbered in order of first appearance. For a new key the search ends at
      // keys.size(), which is the index the key receives when it is added below.
      auto it = std::find(keys.begin(), keys.end(), key);
      (*seriesOf)[i] = static_cast<size_t>(it - keys.begin());
      if (it != keys.end()) continue;
      keys.push_back(key);
      int named = label_ >= 0 && !Cell(cell, label_).empty() ? label_ : series_;
      legend->push_back(RecordText(cell, named, 29));
      colors->push_back(kPalette[(keys.size() - 1) % std::size(kPalette)]);
    }
    // A single series needs no legend. Its bars still get the palette's first colour, since
    // seriesOf is filled regardless.
    if (keys.size() < 2) legend->clear(), colors->clear();
  }

  // A legend row fits when its entries, about 2 mm a character and 6 mm for the symbol and
  // the gap, are no wider than the chart.
  static bool LegendFits(const std::vector<std::string>& texts) {
    double mm = 0;
    for (const auto& t : texts) mm += static_cast<double>(t.size()) * 2.0 + 6;
    return mm <= 150;
  }

  // A value label as the data writes the value; one too long for its field is left off.
  static void ValueLabel(char* out, const Value& v, int16_t* flags, int16_t bit) {
    // The label fields hold ten bytes, nine characters and the terminator. A longer number is left
    // off with its flag cleared, because cutting digits would show a wrong value.
    if (v.text.size() > 9) {
      *flags = static_cast<int16_t>(*flags & ~bit);
      out[0] = 0;
      return;
    }
    CopyText(out, 10, v.text);
  }

  // The axis name of a calendar period is its adjective less two letters: "monthly" gives "Month".
  // "daily" does not shorten that way and is handled by itself. Title options are copied without
  // conversion and replace the texts made here.
  void Titles(Chart& chart, int exponent) {
    KDXHDR& h = chart.hdr();
    std::string x;
    // Bars of calendar periods are named by the period: "Month".
    if (kind_ == AxisKind::Times && grouped_ && every_.find("groups") == std::string::npos)
      x = Readable(std::string(every_ == "daily" ? "day" : every_.substr(0, every_.size() - 2)));
    else if (x_ >= 0 && kind_ != AxisKind::Rows) {
      // Names that only state the column's role would tell a reader nothing, so such an axis gets
      // no title.
      std::string lower = Lower(Header(x_));
      if (lower != "category" && lower != "x" && lower != "pos" && lower != "position" && lower != "name")
        x = HeaderText(x_, 49);
    } else {
      x = grouped_ ? "Rows" : "Row";
    }
    CodePageText stem = ToCodePage(Readable(pairStem_));
    std::string y = pairStem_.empty() || !stem.ok ? "Value" : stem.bytes.substr(0, 30);
    // \xD7 is the multiplication sign in the records' code page. The stem was cut to 30 characters
    // so that the power of ten, without which the values would be misread, still has room.
    if (exponent) y += " (\xD7 10^" + std::to_string(exponent) + ")";
    CopyText(h.axisH.title, sizeof h.axisH.title, o_.xTitle ? *o_.xTitle : x);
    CopyText(h.axisV.title, sizeof h.axisV.title, o_.yTitle ? (exponent ? *o_.yTitle + " (\xD7 10^" + std::to_string(exponent) + ")" : *o_.yTitle) : y);
    if (o_.title) CopyText(h.mainTitle.text, sizeof h.mainTitle.text, *o_.title);
    // The parts are joined by commas and empty ones skipped, as in "1 Jan 2020 to 31 Dec 2020,
    // monthly, the first 300 rows".
    std::string sub = span_;
    if (!every_.empty()) sub += (sub.empty() ? "" : ", ") + every_;
    if (!report_.window.empty()) sub += (sub.empty() ? "" : ", ") + report_.window;
    CopyText(h.subTitle.text, sizeof h.subTitle.text, o_.subtitle ? *o_.subtitle : ToCodePage(sub).bytes);
  }

  const DataTable& t_;
  std::string source_;
  const ImportOptions& o_;
  ImportReport report_;
  // -1 marks a column the table lacks; Cell and NumberAt accept it, but t_.header must not be
  // indexed with it.
  int x_ = -1, low_ = -1, high_ = -1, open_ = -1, close_ = -1, label_ = -1, series_ = -1, description_ = -1, z_ = -1,
      depth_ = -1, color_ = -1;
  std::string pairStem_;
  AxisKind kind_ = AxisKind::Rows;
  std::string format_;
  bool hasTime_ = false, grouped_ = false;
  std::vector<uint32_t> order_;  // the table's rows in drawing order, for time data
  std::vector<int64_t> times_;   // their moments, in that order
  size_t from_ = 0, to_ = 0;     // the window, in drawing order
  std::vector<Bar> bars_;
  // The subtitle's wording for the grouping and for the dates covered. Both stay empty when they
  // do not apply.
  std::string every_, span_;
};

// "data/rain-2020.csv" gives "rain-2020". A name with no extension, or with its only dot at the
// front, gives nothing, and then no title is made from it.
std::string Stem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
  size_t dot = stem.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? "" : stem.substr(0, dot);
}

}  // namespace

std::vector<std::string> ImportReport::Lines() const {
  std::string line = std::to_string(rowsRead) + (rowsRead == 1 ? " row" : " rows");
  if (!window.empty()) line += ", " + window;
  if (!grouping.empty()) line += ", " + grouping;
  line += ": " + std::to_string(bars) + (bars == 1 ? " bar." : " bars.");
  std::vector<std::string> lines{line};
  if (!unused.empty()) {
    std::string u = "Columns not used: ";
    for (size_t i = 0; i < unused.size(); ++i) u += (i ? ", " : "") + unused[i];
    lines.push_back(u + ".");
  }
  return lines;
}

ImportResult BuildChart(const DataTable& table, const std::string& source, const ImportOptions& options) {
  // Checked before the Builder looks for columns, so an empty table is reported as having no
  // header and not as lacking a low column.
  if (table.header.empty()) throw ChartFileError(source + ": no header row");
  return Builder(table, source, options).Run();
}

ImportResult ImportDataText(std::string text, const std::string& source, const ImportOptions& options) {
  ImportResult r = BuildChart(ParseDataText(std::move(text), source, options.separator), source, options);
  // The file's name becomes the title only when no title option was given: "rain-2020" reads "Rain
  // 2020". One that the code page cannot hold is left off without an error, since nobody asked for
  // it.
  if (!options.title) {
    std::string stem = Stem(source);
    std::replace(stem.begin(), stem.end(), '-', ' ');
    stem = Readable(stem);
    CodePageText t = ToCodePage(stem);
    if (!stem.empty() && t.ok) CopyText(r.chart->hdr().mainTitle.text, sizeof r.chart->hdr().mainTitle.text, t.bytes);
  }
  return r;
}

ImportResult ImportDataFile(const std::string& path, const ImportOptions& options) {
  std::string text;
  try {
    text = ReadInputFile(path, "data file");
  } catch (const FileError& e) {
    // Rethrown as the type the rest of the import uses, so a caller can handle an unreadable file
    // and bad contents alike.
    throw ChartFileError(e.what());
  }
  ImportOptions o = options;
  // An explicit separator wins over the extension. For any other extension it stays 0, and the
  // choice is left to the parser.
  if (!o.separator) o.separator = Lower(path).ends_with(".tsv") ? '\t' : Lower(path).ends_with(".csv") ? ',' : 0;
  return ImportDataText(std::move(text), path, o);
}

bool IsDataFile(const std::string& path) {
  std::string lower = Lower(path);
  return lower.ends_with(".csv") || lower.ends_with(".tsv");
}

std::unique_ptr<Chart> ChartFromData(const std::string& text, const std::string& fileName, char separator) {
  ImportOptions o;
  o.separator = separator;
  return ImportDataText(text, fileName, o).chart;
}

std::unique_ptr<Chart> LoadDataFile(const std::string& path) { return ImportDataFile(path).chart; }

void CheckChartDraws(const Chart& chart, const std::string& source) {
  // The chart is const, yet its header is written to during the trial. The device context and
  // label callback are put back afterwards, and the position block the drawing made is released.
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen and not from the new memory context, which starts with a monochrome
  // bitmap and would yield another. The screen's context is released only after both uses.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const HDC keepDc = h.hdc;
  const FARPROC keepCallback = h.labelCallback;
  // The log may hold earlier messages; its length now tells whether the trial added one of its
  // own.
  const size_t before = win16::MessageBoxLog().size();
  h.hdc = dc;
  int16_t status = ShowChart(chart);
  h.hdc = keepDc;
  h.labelCallback = keepCallback;
  // The chart may be destroyed after this check, so its labels must not stay current.
  SetCurrentLabels(nullptr);
  if (h.positions) FreeHostBlock(h.positions);
  h.positions = 0, h.positionCount = 0;
  // The bitmap has to be out of the context before it can be deleted. All the cleanup comes ahead
  // of the status test, so a refused chart releases the same things as an accepted one.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  if (status == 0) return;
  const auto& log = win16::MessageBoxLog();
  // The library's last message explains a refusal best; when it showed none, the bare status is
  // reported.
  std::string why = log.size() > before ? log.back().text : "SHOWKDX returned " + std::to_string(status);
  throw Error(ErrorKind::Chart, source + ": the library refuses the chart: " + why, status);
}

}  // namespace kdxfront
