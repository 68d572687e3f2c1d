// Charts from data: tables of text cells, columns by name, dates, long series grouped, ranges
// that fit the records, text in the records' code page; every chart drawn, and written to the
// build folder to look at.
#include "frontend/autoscale.h"
#include "frontend/chartfile.h"
#include "frontend/import.h"
#include "frontend/render.h"
#include "frontend/values.h"

#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace {

using kdxfront::ChartFileError;
using kdxfront::ImportOptions;

// Each row gives the data's low and high, then the expected axis ends and steps. For 0..57 the
// major step is 10, so the top is rounded up to 60. In every row the minor step is half the major
// one in whole numbers, so a major step of 1 gives 0. Equal ends, as in 7..7, still give an axis
// one unit long.
TEST(Autoscale, RoundNumbersAroundTheData) {
  struct Case {
    int64_t lo, hi, minimum, maximum, major, minor;
  };
  const Case cases[] = {
      {0, 57, 0, 60, 10, 5},       {0, 100, 0, 100, 20, 10},   {113, 853, 100, 900, 100, 50},
      {-5, 5, -6, 6, 2, 1},        {7, 7, 7, 8, 1, 0},         {-31000, 32000, -40000, 40000, 10000, 5000},
      {18, 23, 18, 23, 1, 0},      {0, 3, 0, 3, 1, 0},         {-853, -113, -900, -100, 100, 50},
  };
  for (const Case& c : cases) {
    // The trace adds the input range to every failure below, since the rows all share the same
    // expectations.
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    kdxfront::AxisRange r = kdxfront::Autoscale(c.lo, c.hi);
    EXPECT_EQ(r.minimum, c.minimum);
    EXPECT_EQ(r.maximum, c.maximum);
    EXPECT_EQ(r.majorStep, c.major);
    EXPECT_EQ(r.minorStep, c.minor);
    // These two hold for any input: the axis must enclose the data. They still mean something when
    // a row's expected numbers are edited.
    EXPECT_LE(r.minimum, c.lo);
    EXPECT_GE(r.maximum, c.hi);
  }
  // The widest inputs stay defined (the sanitizer build aborts on an overflow).
  kdxfront::AxisRange wide = kdxfront::Autoscale(INT64_MIN, INT64_MAX);
  // Only the signs are checked at the extremes, because the point is that the result is defined
  // and still straddles zero. Such an axis need not fit a record, as the next check shows.
  EXPECT_LT(wide.minimum, 0);
  EXPECT_GT(wide.maximum, 0);
  EXPECT_FALSE(kdxfront::FitsRecord(wide));
  // Both ends fit 16 bits by themselves, but their distance of 60000 does not fit a signed 16-bit
  // field. The range below spans 32000, under the limit of 32767, and passes.
  EXPECT_FALSE(kdxfront::FitsRecord(kdxfront::AxisRange{-30000, 30000, 10000, 0})) << "a span beyond 16 bits";
  EXPECT_TRUE(kdxfront::FitsRecord(kdxfront::AxisRange{-16000, 16000, 4000, 0}));
}

// Draws the chart as kdx render does and keeps the picture for a person to look at.
void DrawAndKeep(const kdxfront::Chart& chart, const char* name) {
  // The log is shared by the whole process, so it is emptied first; otherwise a message from an
  // earlier chart would fail this one.
  win16::ClearMessageBoxLog();
  // The name becomes part of the file name, so two calls with the same name would overwrite each
  // other's picture.
  std::string line = kdxfront::RenderToFile(chart, kdxfront::Format::Png, {}, std::string("test-import-") + name + ".png");
  // The streamed text is evaluated only when the expectation fails, so element 0 is read only when
  // the log holds at least one message.
  EXPECT_TRUE(win16::MessageBoxLog().empty()) << win16::MessageBoxLog()[0].text;
  EXPECT_NE(line.find("pixels"), std::string::npos);
}

// Builds options through SetImportOption, in the order given, so values are checked just as a
// user's are. A bad value throws here, before any data is read.
ImportOptions Options(std::initializer_list<std::pair<const char*, const char*>> given) {
  ImportOptions o;
  for (const auto& [name, value] : given) kdxfront::SetImportOption(o, name, value);
  return o;
}

// The source name matters to the result: it opens the error messages, and titles are made from it,
// as "data/prices.csv" gives "Prices".
kdxfront::ImportResult Import(const std::string& csv, const char* source = "d.csv", const ImportOptions& o = {}) {
  return kdxfront::ImportDataText(csv, source, o);
}

// Returns the text of an axis division. A division without a text gives "(number)", so a
// comparison fails readably instead of reading an empty optional.
std::string Label(const kdxfront::Chart& chart, int axis, int16_t value) {
  auto text = kdxfront::DivisionLabel(chart.labels.axis[axis], value);
  return text ? *text : "(number)";
}

// A calendar written out day by day, independent of the library the import uses.
struct Day {
  int year, month, day, weekday;  // weekday 0 Monday
};
// Returns count consecutive days beginning with from. The weekday of the first day is taken on
// trust and only counted onward, so a caller must pass the right one: 16 June 2003 is given as 0,
// a Monday.
std::vector<Day> Days(Day from, int count) {
  // Gregorian month lengths: a century year is a leap year only when 400 divides it, so 2000 has
  // 29 February days and 1900 has 28.
  auto length = [](int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
  };
  std::vector<Day> out;
  // The loop has no step of its own; the body moves d on, and the length of out decides when to
  // stop.
  for (Day d = from; static_cast<int>(out.size()) < count;) {
    out.push_back(d);
    d.weekday = (d.weekday + 1) % 7;
    // The month's end must be handled before the year's: 31 December becomes day 32, then day 1 of
    // month 13, and the next line turns that into 1 January of the following year.
    if (++d.day > length(d.year, d.month)) d.day = 1, ++d.month;
    if (d.month > 12) d.month = 1, ++d.year;
  }
  return out;
}

std::string Iso(const Day& d) {
  char s[16];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d", d.year, d.month, d.day);
  return s;
}

std::string Short(const Day& d) {  // 19-Sep-03
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char s[16];
  std::snprintf(s, sizeof s, "%d-%s-%02d", d.day, kMonths[d.month - 1], d.year % 100);
  return s;
}

// Reproducible values: a walk of whole cents.
struct Walk {
  // Every Walk starts from the same state, so two calls of Prices with the same arguments return
  // the same rows.
  uint32_t state = 12345;
  int Next(int spread) {
    // The arithmetic is unsigned so that it wraps modulo 2^32; with a signed state the overflow
    // would be undefined.
    state = state * 1103515245u + 12345u;
    // Yields -spread..spread: with a spread of 15 the remainder is 0..30, and subtracting 15 gives
    // -15..15. The upper 16 bits are used because the low bits of such a generator repeat after
    // short periods.
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(2 * spread + 1)) - spread;
  }
};

// Writes cents with two decimals. The sign is put in separately, because -5 / 100 is 0 and would
// lose it: -5 must read "-0.05".
std::string Cents(int64_t c) {
  char s[32];
  std::snprintf(s, sizeof s, "%s%lld.%02lld", c < 0 ? "-" : "", static_cast<long long>(std::llabs(c) / 100),
                static_cast<long long>(std::llabs(c) % 100));
  return s;
}

// The same for tenths, with the sign apart for the same reason: -5 gives "-0.5".
std::string Tenths(int t) {
  char s[32];
  std::snprintf(s, sizeof s, "%s%d.%d", t < 0 ? "-" : "", std::abs(t) / 10, std::abs(t) % 10);
  return s;
}

struct Ohlc {
  int64_t open, high, low, close;  // cents
};

// Makes n rows of prices in time order, each opening within a quarter of the spread from the
// previous close. Every row is one the import accepts, because low and high are taken outward from
// open and close.
std::vector<Ohlc> Prices(size_t n, int64_t start, int spread) {
  Walk w;
  std::vector<Ohlc> out;
  int64_t last = start;
  for (size_t i = 0; i < n; ++i) {
    Ohlc p;
    p.open = last + w.Next(spread / 4);
    p.close = p.open + w.Next(spread);
    // Adding an absolute value to the larger of the two keeps high at or above both; the low below
    // mirrors it. The import refuses an open outside low..high.
    p.high = std::max(p.open, p.close) + std::abs(w.Next(spread / 2));
    p.low = std::min(p.open, p.close) - std::abs(w.Next(spread / 2));
    last = p.close;
    out.push_back(p);
  }
  return out;
}

// Prices as a download gives them: newest row first, dates like 16-Jun-03, and two columns the
// chart has no use for. The bars must come out oldest first, with the other columns reported.
TEST(ImportShapes, DailyPricesNewestFirstWithExtraColumns) {
  // 91 days are 13 whole weeks starting on a Monday, so dropping the weekends leaves 13 * 5 = 65
  // trading days, the last being Friday 12 September.
  auto days = Days({2003, 6, 16, 0}, 91);
  std::vector<Day> trading;
  for (const Day& d : days)
    if (d.weekday < 5) trading.push_back(d);
  ASSERT_EQ(trading.size(), 65u);
  auto prices = Prices(65, 2842, 60);
  std::string csv = "Date,Open,High,Low,Close,Volume,Adj. Close*\n";
  // Counts 64 down to 0: the comparison is made before the decrement, so the unsigned index is
  // never used after wrapping.
  for (size_t k = 65; k-- > 0;) {
    // The "Adj. Close*" cell is written 3 cents below the close, so taking that column for the
    // close would change the values and not pass unnoticed.
    const Ohlc& p = prices[k];
    csv += Short(trading[k]) + "," + Cents(p.open) + "," + Cents(p.high) + "," + Cents(p.low) + "," + Cents(p.close) +
           "," + std::to_string(100000 + k * 37) + "," + Cents(p.close - 3) + "\n";
  }
  auto r = Import(csv, "data/prices.csv");
  const kdxfront::Chart& c = *r.chart;
  // The unary plus hands the macro a value of the field; the gtest comparisons take their
  // arguments by reference and would otherwise bind to the record's field itself.
  ASSERT_EQ(+c.hdr().barCount, 65);
  EXPECT_EQ(r.report.unused, (std::vector<std::string>{"Volume", "Adj. Close*"}));
  EXPECT_EQ(r.report.Lines()[0], "65 rows: 65 bars.");
  EXPECT_EQ(r.report.Lines()[1], "Columns not used: Volume, Adj. Close*.");
  ASSERT_TRUE(c.labels.axis[0].time) << "a time axis";
  // With two decimals the records count in cents, which is why the loop can compare their fields
  // with prices directly.
  EXPECT_EQ(c.labels.axis[1].decimals, 2);
  for (int16_t i = 0; i < 65; ++i) {
    SCOPED_TRACE(i);
    const KDXBAR& b = c.bar(i);
    // Oldest first whatever the file's order, each bar at its own date.
    EXPECT_EQ(+b.open, prices[static_cast<size_t>(i)].open);
    EXPECT_EQ(+b.low, prices[static_cast<size_t>(i)].low);
    if (i) {
      // The first bar has none before it, so the order is checked from the second on.
      EXPECT_GT(b.position, c.bar(static_cast<int16_t>(i - 1)).position);
    }
    // The date is read back half a width below the bar's position, the point of the time axis that
    // stands for the trading day.
    int16_t middle = static_cast<int16_t>(b.position - b.width / 2);
    EXPECT_EQ(kdxfront::DataValueText(c.labels.axis[0], middle), Iso(trading[static_cast<size_t>(i)]));
    // No colour option is given, so these are the default rise and fall colours. A close equal to
    // the open counts as a rise, in agreement with the legend's "at or above".
    COLORREF want = b.close >= b.open ? RGB(0, 176, 80) : RGB(224, 40, 40);
    EXPECT_EQ(+b.frontBrush.lbColor, +want);
  }
  // Weekends are gaps: Friday to Monday is three days.
  EXPECT_NEAR(c.bar(5).position - c.bar(4).position, 3 * (c.bar(1).position - c.bar(0).position), 1);
  EXPECT_EQ(kdxfront::DataValueText(c.labels.axis[1], c.bar(0).open), Cents(prices[0].open));
  // The viewer's status line: the date and the values as the data writes them.
  const Ohlc& p0 = prices[0];
  EXPECT_EQ(kdxfront::DescribeBarValues(c, 0), Iso(trading[0]) + ", low " + Cents(p0.low) + ", high " + Cents(p0.high) +
                                                   ", open " + Cents(p0.open) + ", close " + Cents(p0.close));
  ASSERT_EQ(+c.hdr().legendCount, 2);
  EXPECT_STREQ(c.legend(0).text, "Close at or above open");
  EXPECT_STREQ(c.hdr().mainTitle.text, "Prices");
  EXPECT_STREQ(c.hdr().subTitle.text, "16 Jun 2003 to 12 Sep 2003");
  EXPECT_STREQ(c.hdr().axisH.title, "Date");
  EXPECT_EQ(Label(c, 0, c.hdr().axisH.majorStep), "Jul 2003") << "divisions on the months";
  EXPECT_EQ(Label(c, 0, 0), "Jun 2003");
  DrawAndKeep(c, "prices-daily");
}

struct Weather {
  Day day;
  int max, min;  // tenths of a degree
};

// Four years of daily temperatures: 2012 is a leap year, so 366 + 3 * 365 = 1461 days reach 31
// December 2015. The first day is a Sunday, weekday 6.
std::vector<Weather> WeatherDays() {
  std::vector<Weather> out;
  Walk w;
  int base = 50;
  for (const Day& d : Days({2012, 1, 1, 6}, 1461)) {
    base += w.Next(15);
    // Keeps the walk between -10.0 and 30.0 degrees, so the values have both signs but stay small
    // enough to be counted in tenths.
    base = std::clamp(base, -100, 300);
    // Both are measured outward from base, so the minimum never exceeds the maximum. The two
    // declarators are evaluated in order, which keeps the random sequence the same with every
    // compiler.
    int low = base - std::abs(w.Next(40)), high = base + std::abs(w.Next(60));
    // The order follows the struct, maximum before minimum; both are plain ints, so swapping them
    // would compile.
    out.push_back({d, high, low});
  }
  return out;
}

// Long daily data without an interval asked for. The import must choose one itself, and each bar
// must carry the extremes of its month, checked against a grouping done here by hand.
TEST(ImportShapes, FourYearsOfDailyMinimaAndMaximaBecomeMonths) {
  auto days = WeatherDays();
  std::string csv = "date,precipitation,temp_max,temp_min,wind,weather\n";
  for (const Weather& w : days)
    csv += Iso(w.day) + ",0.0," + Tenths(w.max) + "," + Tenths(w.min) + ",2.5,sun\n";
  auto r = Import(csv, "seattle-weather.csv");
  const kdxfront::Chart& c = *r.chart;
  ASSERT_EQ(+c.hdr().barCount, 48) << "more than 200 weeks: one bar a month";
  EXPECT_EQ(r.report.Lines()[0], "1461 rows, one bar a month: 48 bars.");
  EXPECT_EQ(r.report.unused, (std::vector<std::string>{"precipitation", "wind", "weather"}));
  // The plain reference: each month's lowest minimum and highest maximum.
  std::map<std::pair<int, int>, std::pair<int, int>> months;
  for (const Weather& w : days) {
    // try_emplace stores the pair only for a month not seen yet; for the others it returns the
    // existing entry, which the next line widens. The first member is the minimum, the second the
    // maximum.
    auto [it, fresh] = months.try_emplace({w.day.year, w.day.month}, w.min, w.max);
    if (!fresh) it->second.first = std::min(it->second.first, w.min), it->second.second = std::max(it->second.second, w.max);
  }
  // One decimal means the records count in tenths, the unit of the reference, so the loop needs no
  // conversion.
  ASSERT_EQ(c.labels.axis[1].decimals, 1);
  int16_t i = 0;
  // The map runs in order of year and month, the same order as the bars, so a plain counter pairs
  // them.
  for (const auto& [month, range] : months) {
    SCOPED_TRACE(testing::Message() << month.first << "-" << month.second);
    EXPECT_EQ(+c.bar(i).low, range.first);
    EXPECT_EQ(+c.bar(i).high, range.second);
    // The data has no open column, so no bar may carry an open marker.
    EXPECT_EQ(+c.bar(i).openLength, 0);
    char first[16];
    std::snprintf(first, sizeof first, "%04d-%02d", month.first, month.second);
    // Only the year and month are compared, as a monthly bar's position may read as some day
    // within its month.
    EXPECT_EQ(kdxfront::DataValueText(c.labels.axis[0], c.bar(i).position).substr(0, 7), first);
    ++i;
  }
  EXPECT_STREQ(c.hdr().axisV.title, "Temp");
  EXPECT_STREQ(c.hdr().axisH.title, "Month");
  EXPECT_STREQ(c.hdr().mainTitle.text, "Seattle weather");
  EXPECT_STREQ(c.hdr().subTitle.text, "1 Jan 2012 to 31 Dec 2015, monthly");
  EXPECT_EQ(Label(c, 0, 0), "2012");
  EXPECT_EQ(Label(c, 0, c.hdr().axisH.majorStep), "2013") << "divisions on the years";
  DrawAndKeep(c, "weather-monthly");

  // The same data by week is too many bars, by quarter sixteen.
  try {
    // 1 January 2012 is a Sunday and so a week of its own; the other 1460 days make 208 full weeks
    // and a rest of 4 days, in all 210 bars, ten too many.
    Import(csv, "w.csv", Options({{"every", "week"}}));
    ADD_FAILURE() << "accepted";
  } catch (const kdxfront::ImportOptionError& e) {
    EXPECT_STREQ(e.what(), "every: a bar a week makes 210 bars, more than the 200 a chart can draw");
  }
  EXPECT_EQ(+Import(csv, "w.csv", Options({{"every", "quarter"}})).chart->hdr().barCount, 16);
  auto last = Import(csv, "w.csv", Options({{"last", "60"}}));
  EXPECT_EQ(+last.chart->hdr().barCount, 60) << "sixty days need no grouping";
  EXPECT_EQ(last.report.Lines()[0], "1461 rows, the last 60 rows: 60 bars.");
  DrawAndKeep(*last.chart, "weather-last-60");
}

// Prices over a span where even months are too many: January 2000 to July 2019 is 235 months but
// 79 quarters, so the import has to settle on quarters.
TEST(ImportShapes, TwentyYearsOfDailyPricesBecomeQuarters) {
  std::vector<Day> trading;
  // 8000 calendar days hold more than 5700 weekdays, so the size limit, not the end of the
  // calendar, ends the list at 5105.
  for (const Day& d : Days({2000, 1, 3, 0}, 8000))
    if (d.weekday < 5 && trading.size() < 5105) trading.push_back(d);
  auto prices = Prices(5105, 140000, 900);
  std::string csv = "date,open,high,low,close\n";
  for (size_t k = 0; k < trading.size(); ++k)
    csv += Iso(trading[k]) + "," + Cents(prices[k].open) + "," + Cents(prices[k].high) + "," + Cents(prices[k].low) + "," +
           Cents(prices[k].close) + "\n";
  auto r = Import(csv, "index.csv");
  const kdxfront::Chart& c = *r.chart;
  // The plain reference: quarters as year * 4 + (month - 1) / 3, open first, close last.
  std::map<int, Ohlc> quarters;
  for (size_t k = 0; k < trading.size(); ++k) {
    // One number for each quarter, rising with time: May 2000 gives 2000 * 4 + 4 / 3 = 8001. The
    // map therefore keeps the quarters in the order of the bars.
    int q = trading[k].year * 4 + (trading[k].month - 1) / 3;
    // A new quarter takes its first row whole, which fixes the open. Later rows widen high and low
    // and replace the close, so this relies on trading running oldest first.
    auto [it, fresh] = quarters.try_emplace(q, prices[k]);
    Ohlc& o = it->second;
    if (fresh) continue;
    o.high = std::max(o.high, prices[k].high), o.low = std::min(o.low, prices[k].low), o.close = prices[k].close;
  }
  ASSERT_EQ(static_cast<size_t>(c.hdr().barCount), quarters.size());
  EXPECT_EQ(r.report.Lines()[0], "5105 rows, one bar a quarter: " + std::to_string(quarters.size()) + " bars.");
  // The number of decimals is read from the chart and not assumed: 1400.00 counted in hundredths
  // would be 140000, beyond 16 bits, so these prices need a coarser unit.
  const int d = c.labels.axis[1].decimals;
  // Converts cents to the chart's unit with rounding: with one decimal, 140000 cents become 1400.0
  // * 10 = 14000.
  auto scaled = [&](int64_t cents) { return static_cast<int16_t>(std::llround(cents / 100.0 * std::pow(10.0, d))); };
  int16_t i = 0;
  for (const auto& [q, o] : quarters) {
    SCOPED_TRACE(q);
    EXPECT_EQ(+c.bar(i).open, scaled(o.open));
    EXPECT_EQ(+c.bar(i).high, scaled(o.high));
    EXPECT_EQ(+c.bar(i).low, scaled(o.low));
    EXPECT_EQ(+c.bar(i).close, scaled(o.close));
    ++i;
  }
  EXPECT_STREQ(c.hdr().axisH.title, "Quarter");
  DrawAndKeep(c, "index-quarterly");
  // Rows by count on request: groups of 100 rows, the last one shorter.
  auto groups = Import(csv, "index.csv", Options({{"every", "100"}}));
  // 5105 rows make 51 full groups and one of 5.
  EXPECT_EQ(+groups.chart->hdr().barCount, 52);
  // The first group is the first 100 rows of the file, so its high is the greatest high among
  // those rows.
  EXPECT_EQ(+groups.chart->bar(0).high, scaled(std::max_element(prices.begin(), prices.begin() + 100, [](auto& a, auto& b) {
                                                  return a.high < b.high;
                                                })->high));
  DrawAndKeep(*groups.chart, "index-groups");
}

// Without dates there is no calendar to group by, so rows are joined by count. Pairs would still
// make 225 bars, over the limit of 200; groups of 3 make 150.
TEST(ImportShapes, RowsWithoutDatesGroupByCount) {
  std::string csv = "position,low,high\n";
  // The lows are at most 6.5 and the highs at least 10, so every row is valid by itself.
  for (int i = 0; i < 450; ++i) csv += std::to_string(i) + "," + std::to_string(i % 7) + ".5," + std::to_string(10 + i % 13) + "\n";
  auto r = Import(csv);
  EXPECT_EQ(+r.chart->hdr().barCount, 150);
  EXPECT_EQ(r.report.Lines()[0], "450 rows, one bar for every 3 rows: 150 bars.");
  // The four low bits of labelFlags stand for the value labels; the small chart of the decimals
  // test below has all four set.
  EXPECT_EQ(r.chart->bar(0).labelFlags & 15, 0) << "no value labels on so many bars";
  // Rows 1..3: lows 0.5, 1.5, 2.5 and highs 10, 11, 12.
  EXPECT_EQ(+r.chart->bar(0).low, 5);
  // The low cells have one decimal, so the whole chart counts in tenths and the high of 12 is
  // stored as 120.
  EXPECT_EQ(+r.chart->bar(0).high, 120);
  DrawAndKeep(*r.chart, "groups");
}

// One value with two decimals, 7.75, makes the whole chart count in hundredths, while the labels
// keep each cell's own writing.
TEST(Import, DecimalsScaledAndShownInTheDataUnits) {
  auto r = Import("category,low,high,open,close\n"
                  "Mon,11.8,42.0,35.5,29.5\n"
                  "Tue,42.4,85.3,51.1,61.0\n"
                  "Wed,7.75,37.8,,\n",
                  "week.csv", Options({{"rise-color", "off"}}));
  const kdxfront::Chart& c = *r.chart;
  const KDXHDR& h = c.hdr();
  ASSERT_EQ(+h.barCount, 3);
  EXPECT_EQ(c.labels.axis[1].decimals, 2) << "the most decimals any value shows";
  EXPECT_EQ(+c.bar(0).low, 1180);
  EXPECT_EQ(+c.bar(1).high, 8530);
  EXPECT_STREQ(c.bar(1).highLabel, "85.3") << "as the data writes it";
  EXPECT_STREQ(c.bar(2).lowLabel, "7.75");
  EXPECT_EQ(+c.bar(2).openLength, 0) << "an empty open cell: no open marker";
  EXPECT_EQ(c.bar(0).labelFlags & 15, 15);
  EXPECT_EQ(+h.axisV.maximum, 9000);
  // The two settings are separate: the values count in hundredths, yet places is 0 for this axis.
  EXPECT_EQ(c.labels.axis[1].places, 0);
  // Categories are spaced 10 apart on the axis, so the three names stand at 0, 10 and 20.
  EXPECT_EQ(c.labels.axis[0].texts.at(20), "Wed");
  // The bar's position lies 2 beyond its name's division at 10; position and division are not the
  // same number.
  EXPECT_EQ(+c.bar(1).position, 12);
  EXPECT_EQ(+h.legendCount, 0) << "rise and fall off";
  EXPECT_STREQ(h.axisH.title, "") << "not the generic header 'category'";
  EXPECT_STREQ(h.mainTitle.text, "Week");
  DrawAndKeep(c, "decimals");
}

// Options are given in UTF-8, while the chart's records hold Windows-1252, where é is the byte E9
// and € the byte 80. An option given as empty, like the subtitle, must leave the text empty.
TEST(Import, TitlesAndColoursFromOptions) {
  auto r = Import("day,open,high,low,close\nMon,10,14,9,13\nTue,13,13.5,11,11.5\nWed,11.5,12,10,12\n", "d.csv",
                  Options({{"title", "Café prices"}, {"subtitle", ""}, {"x-title", "Jour"}, {"y-title", "Prix en €"},
                           {"rise-color", "navy"}, {"fall-color", "#FF8000"}}));
  const kdxfront::Chart& c = *r.chart;
  EXPECT_STREQ(c.hdr().mainTitle.text, "Caf\xE9 prices");
  EXPECT_STREQ(c.hdr().subTitle.text, "");
  EXPECT_STREQ(c.hdr().axisH.title, "Jour");
  EXPECT_STREQ(c.hdr().axisV.title, "Prix en \x80");
  // Monday goes from 10 to 13 and takes the rise colour; Tuesday goes from 13 to 11.5 and takes
  // the fall colour.
  EXPECT_EQ(+c.bar(0).frontBrush.lbColor, RGB(0, 0, 128));
  // #FF8000 is written red first, while a COLORREF keeps red in its lowest byte, so the digits
  // cannot be copied across as they stand.
  EXPECT_EQ(+c.bar(1).frontBrush.lbColor, RGB(255, 128, 0));
  EXPECT_EQ(+c.legend(1).fillBrush.lbColor, RGB(255, 128, 0));
  EXPECT_EQ(c.labels.axis[0].texts.at(10), "Tue") << "the day column names the bars";
  // Written as UTF-8, read back to the same bytes.
  std::string json = kdxfront::ChartToJson(c);
  EXPECT_NE(json.find("\"Café prices\""), std::string::npos);
  EXPECT_NE(json.find("\"Prix en €\""), std::string::npos);
  // Comparing the JSON of the chart read back with the first JSON covers everything the file
  // holds, code page conversion included.
  EXPECT_EQ(kdxfront::ChartToJson(*kdxfront::ParseChart(json, "again.json")), json);
  DrawAndKeep(c, "titles");
}

TEST(Import, DataAsItComesFromOthers) {
  // Each case carries its own check of the finished chart. An empty check is enough where being
  // imported and drawn is the whole point, as with the semicolons.
  struct Case {
    const char* name;
    std::string csv;
    ImportOptions options;
    std::function<void(const kdxfront::Chart&)> check;
  };
  // The byte-order mark has a string literal to itself because a hex escape takes in every hex
  // digit that follows: the "ca" of category would become part of it. The 29 letters é take 58
  // bytes in UTF-8 but 29 in the records, so they just fit.
  const Case cases[] = {
      {"a date column named x is a time axis", "x,low,high\n2020-04-13,1,2\n2020-04-14,2,3\n", {},
       [](const kdxfront::Chart& c) {
         // A failed ASSERT returns from this lambda only; the loop below goes on to draw the chart
         // and run the other cases.
         ASSERT_TRUE(c.labels.axis[0].time);
         EXPECT_EQ(kdxfront::DataValueText(c.labels.axis[0], c.bar(0).position), "2020-04-13");
       }},
      {"day names are categories, not the labels", "day,low,high,label\nMon,1,2,first\nTue,2,3,second\n", {},
       [](const kdxfront::Chart& c) {
         EXPECT_EQ(c.labels.axis[0].texts.at(0), "Mon");
         EXPECT_EQ(c.labels.axis[0].texts.at(10), "Tue");
       }},
      {"millionths are no 0.0000", "category,low,high\nMon,0.000012,0.000034\n", {},
       [](const kdxfront::Chart& c) {
         // 0.000012 is 12 * 10^-6, so the record holds 12 and the exponent carries the rest. The
         // axis title must name the power, or its divisions would be misread.
         EXPECT_EQ(c.labels.axis[1].exponent, -6);
         EXPECT_EQ(+c.bar(0).low, 12);
         EXPECT_EQ(+c.bar(0).high, 34);
         EXPECT_STREQ(c.hdr().axisV.title, "Value (\xD7 10^-6)");
         EXPECT_STREQ(c.bar(0).lowLabel, "0.000012");
         EXPECT_EQ(kdxfront::DataValueText(c.labels.axis[1], c.bar(0).high), "0.000034");
         EXPECT_NE(Label(c, 1, c.hdr().axisV.minimum + c.hdr().axisV.majorStep), "0");
       }},
      {"99999999 is labelled as written", "category,low,high\nA,0,99999999\nB,5,7\n", {},
       [](const kdxfront::Chart& c) {
         EXPECT_STREQ(c.bar(0).highLabel, "99999999");
         // Counted in millions the value is just under 100, so the axis ends at 100. The bar's
         // label still shows all the digits of the cell.
         EXPECT_EQ(c.labels.axis[1].exponent, 6);
         EXPECT_STREQ(c.hdr().axisV.title, "Value (\xD7 10^6)");
         EXPECT_EQ(Label(c, 1, c.hdr().axisV.maximum), "100");
       }},
      {"-30000..30000 does not wrap", "category,low,high\nA,-30000,30000\n", {},
       [](const kdxfront::Chart& c) {
         // The ends fit 16 bits but the span of 60000 does not, so a coarser unit is needed. The
         // value must still read back as -30000.
         EXPECT_LT(c.hdr().axisV.minimum, c.hdr().axisV.maximum);
         EXPECT_LE(c.hdr().axisV.maximum - c.hdr().axisV.minimum, 32767);
         EXPECT_EQ(kdxfront::DataValueText(c.labels.axis[1], c.bar(0).low), "-30000");
       }},
      {"positions -1e6 and 1e6 do not wrap", "x,low,high\n-1e6,1,2\n1e6,2,3\n", {},
       [](const kdxfront::Chart& c) {
         // Strictly inside: the bars at both extremes must not lie on the ends of the axis.
         EXPECT_LT(c.hdr().axisH.minimum, c.bar(0).position);
         EXPECT_GT(c.hdr().axisH.maximum, c.bar(1).position);
         EXPECT_LE(c.hdr().axisH.maximum - c.hdr().axisH.minimum, 32767);
       }},
      {"-1e308 is counted in a power of ten", "category,low,high\nA,-1e308,1\n", {},
       [](const kdxfront::Chart& c) {
         // -1e308 is -100 * 10^306, which a 16-bit field can hold.
         EXPECT_EQ(c.labels.axis[1].exponent, 306);
         EXPECT_STREQ(c.bar(0).lowLabel, "-1e308");
         EXPECT_STREQ(c.hdr().axisV.title, "Value (\xD7 10^306)");
       }},
      {"a byte-order mark hides nothing", "\xEF\xBB\xBF" "category,low,high\nA,1,2\n", {},
       [](const kdxfront::Chart& c) { EXPECT_EQ(c.labels.axis[0].texts.at(0), "A"); }},
      {"Café is one byte a character", "category,low,high,description\nCafé,1,2,Prix en € et àéîõü ÿ—…\n", {},
       [](const kdxfront::Chart& c) {
         EXPECT_EQ(c.labels.axis[0].texts.at(0), "Caf\xE9");
         EXPECT_STREQ(c.bar(0).description, "Prix en \x80 et \xE0\xE9\xEE\xF5\xFC \xFF\x97\x85");
       }},
      {"29 characters fit a description of 29 bytes however they are written",
       "category,low,high,description\nA,1,2,ééééééééééééééééééééééééééééé\n", {},
       [](const kdxfront::Chart& c) { EXPECT_EQ(std::string(c.bar(0).description).size(), 29u); }},
      {"semicolons on request", "category;low;high\nA;1.5;2\n", Options({{"separator", ";"}}),
       [](const kdxfront::Chart&) {}},
      {"US dates with their format", "date,low,high\n04/13/2020,1,2\n04/14/2020,2,3\n", Options({{"date-format", "%m/%d/%Y"}}),
       [](const kdxfront::Chart& c) {
         EXPECT_EQ(kdxfront::DataValueText(c.labels.axis[0], c.bar(1).position), "2020-04-14");
       }},
      {"date-times on a clock axis", "time,low,high\n2020-04-13T09:30:00Z,1,2\n2020-04-13 10:30,2,3\n2020-04-13T11:30:00+02:00,1,3\n", {},
       [](const kdxfront::Chart& c) {
         // The offset of +02:00 is not applied: the row stays at the clock time written, 11:30.
         // Converted to UTC it would be 09:30 and fall on the first row.
         EXPECT_EQ(kdxfront::DataValueText(c.labels.axis[0], c.bar(2).position - c.bar(2).width / 2), "2020-04-13 11:30");
         EXPECT_EQ(Label(c, 0, 0).substr(0, 3), "09:");
       }},
      {"a pair of NAME_min and NAME_max", "when,Temp_Min,Temp_Max\nA,1,2\n", Options({{"x", "when"}}),
       [](const kdxfront::Chart& c) { EXPECT_STREQ(c.hdr().axisV.title, "Temp"); }},
      {"headers as titles in the code page", "Année,Température_min,Température_max\n2020,1,2\n2021,2,3\n", {},
       [](const kdxfront::Chart& c) {
         EXPECT_STREQ(c.hdr().axisV.title, "Temp\xE9rature");
         // "Année" is not one of the headers the import looks for, so its years do not become the
         // axis.
         EXPECT_STREQ(c.hdr().axisH.title, "Row") << "no column of the names looked for: rows numbered";
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      auto r = Import(c.csv, "d.csv", c.options);
      c.check(*r.chart);
      // The counter advances only for a case that got this far, so a case that throws shifts the
      // picture numbers of those after it.
      DrawAndKeep(*r.chart, ("case-" + std::to_string(++n)).c_str());
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// Messages are compared in full, so a change of wording in the import has to be repeated here.
// Rows are numbered as in the file: the header is row 1, the first data row is row 2, and blank
// lines count.
TEST(Import, BadDataNamesTheRowAndTheColumn) {
  struct Case {
    std::string csv;
    const char* message;
  };
  const Case cases[] = {
      {"position,lo,hi\n1,2,3\n",
       "d.csv: the header needs a low and a high column (low and high, min and max, or NAME_min and NAME_max; or name "
       "them with the options low and high) (found: position, lo, hi)"},
      {"position,low,high\n1,2,abc\n", "d.csv: row 2, column 'high': 'abc' is not a decimal number"},
      {"position,low,high\n1,2,3\n2,,3\n", "d.csv: row 3, column 'low': a number is needed"},
      {"position,low,high\n1,5,3\n", "d.csv: row 2, column 'low': low 5 is above high 3"},
      {"position,low,high,open\n1,2,3,9\n", "d.csv: row 2, column 'open': 9 is outside low..high (2..3)"},
      {"category,low,high,color\nA,1,2,rouge\n",
       "d.csv: row 2, column 'color': 'rouge' is not a colour: use #RRGGBB, #RGB, 0x00BBGGRR or one of black, maroon, "
       "green, olive, navy, purple, teal, silver, gray, red, lime, yellow, blue, fuchsia, aqua, white"},
      {"category,low,high,description\nA,1,2,a description of thirty chars!\n",
       "d.csv: row 2, column 'description': text of 30 characters is longer than 29"},
      {"category,low,high\nA category name longer than 19,1,2\n",
       "d.csv: row 2, column 'category': text of 30 characters is longer than 19"},
      {"category,low,high\nA" + [] {
         // "A" and 19 letters é are 20 characters but 39 bytes in UTF-8. The message must say 20,
         // which shows that the limit counts characters.
         std::string e;
         for (int i = 0; i < 19; ++i) e += "é";
         return e;
       }() + ",1,2\n",
       "d.csv: row 2, column 'category': text of 20 characters is longer than 19"},
      {"position,low,high\n", "d.csv: no data rows under the header"},
      {"", "d.csv: no header row"},
      {"\xEF\xBB\xBF", "d.csv: no header row"},
      {"category,low,high,z\nA,1,2,1.5\n", "d.csv: row 2, column 'z': '1.5' is not whole millimetres"},
      // Numbers strictly decimal.
      {"position,low,high\n1,2,inf\n", "d.csv: row 2, column 'high': 'inf' is not a decimal number"},
      {"position,low,high\n1,2,nan\n", "d.csv: row 2, column 'high': 'nan' is not a decimal number"},
      {"position,low,high\n1,0x10,20\n", "d.csv: row 2, column 'low': '0x10' is not a decimal number"},
      {"position,low,high\n1,0x1p5,40\n", "d.csv: row 2, column 'low': '0x1p5' is not a decimal number"},
      {"position,low,high\n1,1e400,2\n", "d.csv: row 2, column 'low': '1e400' is beyond the range of numbers"},
      {"position,low,high\n1,1.5e,2\n", "d.csv: row 2, column 'low': '1.5e' is not a decimal number"},
      {"position,low,high\n1,1 000,2000\n", "d.csv: row 2, column 'low': '1 000' is not a decimal number"},
      {"position,low,high\n-1e300,1,2\n1e300,1,2\n",
       "d.csv: positions from -1e300 to 1e300 are too far apart for the 16-bit fields at any scale"},
      // Text the records cannot hold.
      {"category,low,high\nĉapelo,1,2\n", "d.csv: row 2, column 'category': 'ĉ' (U+0109) is not in the Windows-1252 code page"},
      {"category,low,high\n\n\nA,1,2\nB\xE9,1,2\n", "d.csv: row 5, column 1: the text is not UTF-8 (save the file as UTF-8)"},
      {"category,low,high,description\nA,1,2,ok\nB,1,2,sm\xF0\x9F\x98\x80le\n",
       "d.csv: row 3, column 'description': '\xF0\x9F\x98\x80' (U+1F600) is not in the Windows-1252 code page"},
      // Dates.
      {"date,low,high\n2020-04-13,1,2\n2020-04-31,1,2\n",
       "d.csv: row 3, column 'date': '2020-04-31' is not a date like '2020-04-13' (give its form with the option date-format)"},
      {"date,low,high\n2020-04-13,1,2\n,1,2\n", "d.csv: row 3, column 'date': a date is needed"},
      {"date,low,high\n0001-01-01,1,2\n9999-12-31,1,2\n", "d.csv: the dates span too long a time for the 16-bit fields"},
      {"time,low,high\n2020-04-13T09:30:00,1,2\n2020-04-13T09:30:.,1,2\n",
       "d.csv: row 3, column 'time': '2020-04-13T09:30:.' is not a date like '2020-04-13T09:30:00' (give its form with the "
       "option date-format)"},
      {"date,low,high,series\n" + [] {
         // 201 rows are one more than a chart can draw. The series column rules out grouping, so
         // the import has to refuse and name the options that take fewer rows.
         std::string rows;
         for (int i = 0; i < 201; ++i) rows += "2020-01-01,1,2,a\n";
         return rows;
       }(),
       "d.csv: 201 rows in series: a chart draws at most 200 bars, and series are not grouped (take fewer rows with the "
       "options first, last or rows)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    try {
      Import(c.csv);
      ADD_FAILURE() << "accepted";
    } catch (const ChartFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ImportOptions, EveryOptionOfTheTableIsSetAndBadValuesNameTheOption) {
  // One accepted value for each option. An option added to the table needs an entry here, or the
  // test fails.
  const std::map<std::string, std::string> good = {
      {"x", "date"},         {"low", "min"},        {"high", "max"},        {"open", "o"},        {"close", "c"},
      {"label", "name"},     {"series", "s"},       {"date-format", "%d.%m.%Y"}, {"every", "month"},
      {"first", "10"},       {"last", "10"},        {"rows", "5:20"},       {"rise-color", "green"},
      {"fall-color", "off"}, {"title", "T"},        {"subtitle", ""},       {"x-title", "X"},     {"y-title", "Y"},
      {"separator", "tab"},
  };
  for (const auto& info : kdxfront::ImportOptionTable()) {
    SCOPED_TRACE(info.name);
    // Must come before good.at, which would throw for an unknown name and hide which option has no
    // sample.
    ASSERT_TRUE(good.count(info.name)) << "a sample value for every option of the table";
    // A fresh object for each option, so that no value is judged together with another.
    ImportOptions o;
    EXPECT_NO_THROW(kdxfront::SetImportOption(o, info.name, good.at(info.name)));
    EXPECT_NE(std::string(info.help), "");
  }
  // The loop finds options without a sample; the equal sizes find the reverse, a sample whose
  // option is no longer in the table.
  EXPECT_EQ(kdxfront::ImportOptionTable().size(), good.size());
  struct Case {
    const char *name, *value, *message;
  };
  // Pairs at the edge of a rule. The long title is 59 digits and a €, 60 characters in all, one
  // over the limit.
  const Case cases[] = {
      {"every", "fortnight", "every: 'fortnight' is none of day, week, month, quarter, year or a count of rows"},
      {"every", "0", "every: '0' is not a count of rows (1..1000000000)"},
      {"first", "-3", "first: '-3' is not a count of rows (1..1000000000)"},
      {"last", "1e3", "last: '1e3' is not a count of rows (1..1000000000)"},
      {"rows", "20:5", "rows: '20:5' ends before it starts"},
      {"rows", "5", "rows: '5' is not A:B, A: or :B (rows counted from 1)"},
      {"rise-color", "grün", "rise-color: 'grün' is not a colour: use #RRGGBB, #RGB, off or one of black, maroon, green, "
                             "olive, navy, purple, teal, silver, gray, red, lime, yellow, blue, fuchsia, aqua, white"},
      {"title", "ĉ", "title: 'ĉ' (U+0109) is not in the Windows-1252 code page"},
      {"title", "01234567890123456789012345678901234567890123456789012345678€", "title: text of 60 characters is longer than 59"},
      {"date-format", "%Q", "date-format: '%Q': '%Q' is not a date or time conversion"},
      {"date-format", "dd/mm", "date-format: 'dd/mm': no conversion such as %Y, %m or %d in it"},
      {"separator", "ab", "separator: 'ab' is not comma, tab, semicolon or one character"},
      {"x", "", "x: give a column's header"},
      {"colour", "red", "colour: no such import option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportOptions o;
    try {
      kdxfront::SetImportOption(o, c.name, c.value);
      ADD_FAILURE() << "accepted";
    } catch (const kdxfront::ImportOptionError& e) {
      EXPECT_STREQ(e.what(), c.message);
      // The error names the option as it was given, even "colour", which does not exist.
      EXPECT_EQ(e.option(), c.name);
      EXPECT_EQ(e.kind(), kdxfront::ErrorKind::Usage);
    }
  }
  // Options the data cannot take.
  try {
    // The value is acceptable in itself, so Options succeeds; only the import can tell that the
    // data has no such column.
    Import("date,low,high\n2020-01-01,1,2\n", "d.csv", Options({{"x", "when"}}));
    ADD_FAILURE() << "accepted";
  } catch (const kdxfront::ImportOptionError& e) {
    EXPECT_STREQ(e.what(), "x: no column 'when' in d.csv (found: date, low, high)");
  }
  // A month needs dates, and this table has categories only. The next line gives first and last
  // together, two options that exclude each other.
  EXPECT_THROW(Import("category,low,high\nA,1,2\n", "d.csv", Options({{"every", "month"}})), kdxfront::ImportOptionError);
  EXPECT_THROW(Import("category,low,high\nA,1,2\n", "d.csv", Options({{"first", "1"}, {"last", "1"}})), kdxfront::UsageError);
}

// Copies the cells the row really has, so a short row compares as short and is not filled up to
// the header's width.
std::vector<std::string> RowOf(const kdxfront::DataTable& t, size_t row) {
  std::vector<std::string> cells;
  for (size_t k = 0; k < t.CellCount(row); ++k) cells.emplace_back(t.Cell(row, k));
  return cells;
}

TEST(ImportTable, CellsParsedAsCsvDoes) {
  // The text mixes both line endings, doubled quotes, a line break inside quotes, an empty line, a
  // row of blanks and a last row without a line end.
  auto t = kdxfront::ParseDataText("a,\"b,c\",\"say \"\"hi\"\"\"\r\n1,2\n\n\"two\nlines\",x\n , \n3,\"\"\"\"", "t.csv");
  EXPECT_EQ(t.header, (std::vector<std::string>{"a", "b,c", "say \"hi\""}));
  ASSERT_EQ(t.RowCount(), 3u) << "blank rows left out";
  EXPECT_EQ(RowOf(t, 0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(RowOf(t, 1), (std::vector<std::string>{"two\nlines", "x"}));
  EXPECT_EQ(RowOf(t, 2), (std::vector<std::string>{"3", "\""}));
  // Reading beyond the end of a row gives an empty cell and no error, so columns can be read
  // without checking each row's length.
  EXPECT_EQ(t.Cell(0, 7), "") << "past a short row's end";
  EXPECT_EQ(t.RowNumber(0), 2u);
  EXPECT_EQ(t.RowNumber(1), 4u);
  EXPECT_EQ(t.RowNumber(2), 7u);
  // 1000 commas separate 1001 cells, one too many. The last check of this test uses 999 commas,
  // exactly 1000 cells, which must pass.
  std::string wide = "a,low,high\n" + std::string(1000, ',') + "\n";
  try {
    kdxfront::ParseDataText(wide, "w.csv");
    ADD_FAILURE() << "accepted";
  } catch (const ChartFileError& e) {
    EXPECT_STREQ(e.what(), "w.csv: row 2 has more than 1000 columns");
  }
  EXPECT_EQ(kdxfront::ParseDataText("a,low,high\n1" + std::string(999, ',') + "\n", "w.csv").CellCount(0), 1000u);
}

// A table filled by a caller must go through BuildChart to the same chart as one parsed from text,
// though the source names differ and the rows are not in date order.
TEST(ImportTable, ATableFromAnotherFaceBuildsTheSameChart) {
  const std::string csv = "date,low,high\n2020-01-02,1.5,2.0\n2020-01-01,0.25,3.0\n";
  kdxfront::DataTable t;
  t.header = {"date", "low", "high"};
  // Date-times all at midnight must be treated as plain dates; otherwise this chart would get a
  // clock axis and the JSON would differ.
  t.AddRow({"2020-01-02T00:00:00", "1.5", "2.0"});
  t.AddRow(std::vector<std::string>{"2020-01-01T00:00:00", "0.25", "3.0"});
  // Rows added by hand are numbered as if a header stood in row 1, so the second one is row 3.
  EXPECT_EQ(t.RowNumber(1), 3u);
  auto fromCells = kdxfront::BuildChart(t, "frame");
  auto fromText = kdxfront::BuildChart(kdxfront::ParseDataText(csv, "d.csv"), "d.csv");
  EXPECT_EQ(kdxfront::ChartToJson(*fromCells.chart), kdxfront::ChartToJson(*fromText.chart));
}

TEST(ImportChecks, TheLibraryValidatesBeforeAnythingIsWritten) {
  kdxfront::Chart chart(1, 0);
  chart.hdr().axisV.minimum = 50;  // above its origin: the library refuses the axis
  try {
    // A chart built by hand can break rules the import keeps, so the check has to ask the drawing
    // library itself and turn its refusal into an Error with the source's name.
    kdxfront::CheckChartDraws(chart, "c.csv");
    ADD_FAILURE() << "accepted";
  } catch (const kdxfront::Error& e) {
    EXPECT_EQ(e.kind(), kdxfront::ErrorKind::Chart);
    EXPECT_EQ(e.status(), 3);
    EXPECT_STREQ(e.what(), "c.csv: the library refuses the chart: Invalid Y axis Begin,Left or Right values");
  }
  // The caller's chart must still have 0 here after the refusal.
  EXPECT_EQ(chart.hdr().positions, 0u);
}

// The labels of an imported chart, its time axis and its power of ten, must survive being written
// to a file and read again, or a saved chart would show bare record integers.
TEST(ImportLabels, ChartFilesKeepTimeAxesAndPowersOfTen) {
  auto r = Import("date,low,high\n2020-01-01,0.000012,0.000034\n2020-03-01,0.000015,0.000020\n");
  std::string json = kdxfront::ChartToJson(*r.chart);
  EXPECT_NE(json.find("\"exponent\": -6"), std::string::npos);
  // 1 January 2020 is a Wednesday, so the Monday before it is 30 December 2019, in the previous
  // year.
  EXPECT_NE(json.find("\"start\": \"2019-12-30\""), std::string::npos)  << "weekly divisions from the Monday before";
  auto again = kdxfront::ParseChart(json, "again.json");
  EXPECT_EQ(kdxfront::ChartToJson(*again), json);
  EXPECT_EQ(kdxfront::DataValueText(again->labels.axis[0], again->bar(1).position).substr(0, 7), "2020-03");
}

}  // namespace

namespace {

TEST(ImportLabels, TheStatusLineShowsTheDataUnits) {
  auto r = Import("category,low,high\nMon,28.42,29.51\nTue,27,28\n");
  EXPECT_EQ(kdxfront::DescribeBarValues(*r.chart, 0), "position Mon, low 28.42, high 29.51");
  // The status line gives every value the chart's number of decimals, so 27 reads 27.00. The bars'
  // own labels differ in this: they repeat the cell as written.
  EXPECT_EQ(kdxfront::DescribeBarValues(*r.chart, 1), "position Tue, low 27.00, high 28.00");
  // Here the values are stored in millionths, and the status line must undo the exponent: 0.00002
  // is stored as 20 and reads 0.000020.
  auto numbers = Import("x,low,high\n1.5,0.000012,0.000034\n2.5,0.00002,0.00003\n");
  EXPECT_EQ(kdxfront::DescribeBarValues(*numbers.chart, 1), "position 2.5, low 0.000020, high 0.000030");
  // A chart without labels shows the record's own integers.
  kdxfront::Chart plain(1, 0);
  plain.bar(0).position = 282, plain.bar(0).low = 2842, plain.bar(0).high = 2951;
  // Open and close are listed even at 0 here, while the imported charts above, which have no such
  // columns, leave them out.
  EXPECT_EQ(kdxfront::DescribeBarValues(plain, 0), "position 282, low 2842, high 2951, open 0, close 0");
}

}  // namespace
