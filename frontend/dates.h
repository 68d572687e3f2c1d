// Dates and times in data, and the calendar periods long series are grouped by. A time is
// seconds since 1970-01-01 00:00 as written: no time zone is applied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kdxfront {

struct ParsedTime {
  int64_t seconds;
  bool hasTime;  // the text gave a time of day
};

// `text` read with `format` (date library conversions: %Y %y %m %d %b %H %M %S %F %T...), or
// with the usual forms when `format` is empty: ISO 8601 dates and date-times (a trailing Z or
// offset is read and not applied), 2012/01/01, 19-Sep-03, 19-Sep-2003, 19 Sep 2003. Years
// 1..9999.
std::optional<ParsedTime> ParseTime(std::string_view text, const std::string& format);

// The usual form that reads `text`, or "" when none does; ParseTime with it reads the column.
std::string DetectTimeFormat(std::string_view text);

// Empty when `format` can be a date format, else why not.
std::string CheckTimeFormat(const std::string& format);

enum class Period { Day, Week, Month, Quarter, Year };
constexpr Period kPeriods[] = {Period::Day, Period::Week, Period::Month, Period::Quarter, Period::Year};
const char* PeriodName(Period p);       // "day", "week"...
const char* PeriodAdjective(Period p);  // "daily", "weekly"...
std::optional<Period> PeriodNamed(const std::string& name);

// The start of the period holding `seconds` (weeks start on Monday, as ISO 8601 has them),
// and the start of the next one.
int64_t PeriodStart(int64_t seconds, Period p);
int64_t NextPeriodStart(int64_t start, Period p);

// Months since year 0 (year * 12 + month - 1) and back to the first second of that month.
int64_t MonthIndex(int64_t seconds);
int64_t MonthStart(int64_t monthIndex);

// %Y %y %m %d %-d (no padding) %b %H %M %S and %%; anything else is copied.
std::string FormatTime(int64_t seconds, std::string_view format);

}  // namespace kdxfront
