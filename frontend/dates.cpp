// Calendar arithmetic comes from Howard Hinnant's date library; the label texts are formatted
// here, so a chart's labels read the same whatever the locale.
#include "frontend/dates.h"

// GCC 12 takes a seconds field the library fills only when it parses one for uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <date/date.h>

#include <chrono>
#include <sstream>

namespace kdxfront {
namespace {

using std::chrono::seconds;
using Days = date::sys_days;

const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The usual forms, most specific first.
const char* kForms[] = {
    "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M", "%Y-%m-%d %H:%M", "%Y-%m-%d",
    "%Y/%m/%d %H:%M:%S", "%Y/%m/%d %H:%M", "%Y/%m/%d", "%d-%b-%y", "%d-%b-%Y", "%d %b %Y",
};

// A trailing Z, +hh:mm or -hhmm after a time of day.
std::string_view WithoutZone(std::string_view s) {
  if (s.find(':') == std::string_view::npos) return s;
  if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) return s.substr(0, s.size() - 1);
  for (size_t len : {6u, 5u, 3u}) {
    if (s.size() <= len + 8) continue;
    std::string_view tail = s.substr(s.size() - len);
    if (tail[0] != '+' && tail[0] != '-') continue;
    bool ok = true;
    for (size_t i = 1; i < tail.size(); ++i)
      ok = ok && ((tail[i] >= '0' && tail[i] <= '9') || (len == 6 && i == 3 && tail[i] == ':'));
    if (ok) return s.substr(0, s.size() - len);
  }
  return s;
}

bool HasTimeOfDay(const std::string& format) {
  for (const char* t : {"%H", "%M", "%S", "%T", "%I", "%R"})
    if (format.find(t) != std::string::npos) return true;
  return false;
}

int64_t DaysOf(int64_t s) { return s >= 0 ? s / 86400 : -((-s + 86399) / 86400); }

date::year_month_day Civil(int64_t s) { return date::year_month_day{Days{date::days{DaysOf(s)}}}; }

}  // namespace

std::optional<ParsedTime> ParseTime(std::string_view text, const std::string& format) {
  if (format.empty()) {
    std::string f = DetectTimeFormat(text);
    if (f.empty()) return std::nullopt;
    return ParseTime(text, f);
  }
  // The library would take a sign and spaces before a number, and a lone '.' for seconds (as
  // NaN); data writes none of them.
  if (text.empty() || text.size() > 64 || text[0] == '+' || text[0] == '-' || text[0] == ' ') return std::nullopt;
  auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] < 0x20 || text[i] > 0x7E) return std::nullopt;
    if ((text[i] == '.' || text[i] == ':') && !(i > 0 && digit(i - 1) && digit(i + 1))) return std::nullopt;
  }
  std::string s(format.find('%') != std::string::npos && HasTimeOfDay(format) ? WithoutZone(text) : text);
  std::istringstream in(s);
  date::sys_time<std::chrono::microseconds> tp;
  in >> date::parse(format, tp);
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  auto day = date::floor<date::days>(tp);
  date::year_month_day ymd{day};
  if (ymd.year() < date::year{1} || ymd.year() > date::year{9999}) return std::nullopt;
  int64_t secs = date::floor<seconds>(tp).time_since_epoch().count();
  return ParsedTime{secs, HasTimeOfDay(format)};
}

std::string DetectTimeFormat(std::string_view text) {
  for (const char* f : kForms)
    if (ParseTime(text, f)) return f;
  return "";
}

std::string CheckTimeFormat(const std::string& format) {
  if (format.empty()) return "a format is needed, such as %m/%d/%Y";
  if (format.size() > 64) return "a format of at most 64 characters";
  bool any = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 >= format.size()) return "'%' at the end";
    char c = format[++i];
    if (std::string_view("YymdebBhHIMSpFTRjD%").find(c) == std::string_view::npos)
      return std::string("'%") + c + "' is not a date or time conversion";
    any = any || c != '%';
  }
  if (!any) return "no conversion such as %Y, %m or %d in it";
  return "";
}

const char* PeriodName(Period p) {
  switch (p) {
    case Period::Day: return "day";
    case Period::Week: return "week";
    case Period::Month: return "month";
    case Period::Quarter: return "quarter";
    case Period::Year: return "year";
  }
  return "";
}

const char* PeriodAdjective(Period p) {
  switch (p) {
    case Period::Day: return "daily";
    case Period::Week: return "weekly";
    case Period::Month: return "monthly";
    case Period::Quarter: return "quarterly";
    case Period::Year: return "yearly";
  }
  return "";
}

std::optional<Period> PeriodNamed(const std::string& name) {
  for (Period p : kPeriods)
    if (name == PeriodName(p)) return p;
  return std::nullopt;
}

int64_t MonthIndex(int64_t s) {
  auto ymd = Civil(s);
  return static_cast<int64_t>(static_cast<int>(ymd.year())) * 12 + static_cast<unsigned>(ymd.month()) - 1;
}

int64_t MonthStart(int64_t index) {
  int64_t y = index >= 0 ? index / 12 : -((-index + 11) / 12);
  unsigned m = static_cast<unsigned>(index - y * 12) + 1;
  Days d{date::year{static_cast<int>(y)} / date::month{m} / date::day{1}};
  return static_cast<int64_t>(d.time_since_epoch().count()) * 86400;
}

int64_t PeriodStart(int64_t s, Period p) {
  const int64_t day = DaysOf(s);
  switch (p) {
    case Period::Day: return day * 86400;
    case Period::Week: {
      // 1970-01-01 was a Thursday: Monday is three days later in the cycle.
      int64_t sinceMonday = ((day + 3) % 7 + 7) % 7;
      return (day - sinceMonday) * 86400;
    }
    case Period::Month: return MonthStart(MonthIndex(s));
    case Period::Quarter: {
      int64_t m = MonthIndex(s);
      return MonthStart(m - (m % 12) % 3);
    }
    case Period::Year: {
      int64_t m = MonthIndex(s);
      return MonthStart(m - m % 12);
    }
  }
  return s;
}

int64_t NextPeriodStart(int64_t start, Period p) {
  switch (p) {
    case Period::Day: return start + 86400;
    case Period::Week: return start + 7 * 86400;
    case Period::Month: return MonthStart(MonthIndex(start) + 1);
    case Period::Quarter: return MonthStart(MonthIndex(start) + 3);
    case Period::Year: return MonthStart(MonthIndex(start) + 12);
  }
  return start;
}

std::string FormatTime(int64_t s, std::string_view format) {
  const auto ymd = Civil(s);
  const int64_t inDay = s - DaysOf(s) * 86400;
  const int year = static_cast<int>(ymd.year());
  const unsigned month = static_cast<unsigned>(ymd.month()), dayOfMonth = static_cast<unsigned>(ymd.day());
  auto two = [](long v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    char c = format[++i];
    if (c == '-' && i + 1 < format.size() && format[i + 1] == 'd') {
      ++i;
      out += std::to_string(dayOfMonth);
      continue;
    }
    switch (c) {
      case 'Y': out += std::to_string(year); break;
      case 'y': out += two(year % 100); break;
      case 'm': out += two(month); break;
      case 'd': out += two(dayOfMonth); break;
      case 'b': out += kMonths[month - 1]; break;
      case 'H': out += two(inDay / 3600); break;
      case 'M': out += two(inDay / 60 % 60); break;
      case 'S': out += two(inDay % 60); break;
      case '%': out += '%'; break;
      default: out += '%', out += c; break;
    }
  }
  return out;
}

}  // namespace kdxfront
