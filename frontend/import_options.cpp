// The import's options as data: every face declares them from this table and sets them
// through SetImportOption, so the command's flags, the service's query parameters and the
// Python module's keyword arguments cannot drift apart.
#include "frontend/import.h"

#include "frontend/colors.h"
#include "frontend/text.h"

#include <charconv>
#include <cstring>

namespace kdxfront {
namespace {

// Parses option texts into ImportOptions, against a table that gives the name, value name and help
// of each option. SetImportOption picks a branch by name, passes row counts, titles and colours
// through Count, Title and Color, and stores what they return; a refused value leaves as an
// ImportOptionError carrying the option's name. Table and branches are tied only by spelling, so a
// new entry here needs a matching branch there.
const ImportOptionInfo kOptions[] = {
    {"x", "COLUMN", "the column of the bar axis: dates, numbers or names (default: date, time, day, category, name...)"},
    {"low", "COLUMN", "the column of the low values (default: low, min, or NAME_min)"},
    {"high", "COLUMN", "the column of the high values (default: high, max, or NAME_max)"},
    {"open", "COLUMN", "the column of the open values (default: open)"},
    {"close", "COLUMN", "the column of the close values (default: close)"},
    {"label", "COLUMN", "the column of the bar names, or of the series' legend texts (default: label)"},
    {"series", "COLUMN", "the column that puts bars into series, a colour and a legend entry each (default: series)"},
    {"date-format", "FORMAT", "how the dates are written, such as %m/%d/%Y or %d.%m.%Y %H:%M (default: ISO 8601, "
                              "2012/01/01, 19-Sep-03)"},
    {"every", "PERIOD", "a bar for every day, week, month, quarter or year of time data, or for every N rows "
                        "(default: one bar a row up to 200 rows, else the shortest period that fits)"},
    {"first", "N", "only the first N rows (oldest first for dates)"},
    {"last", "N", "only the last N rows (the newest for dates)"},
    {"rows", "A:B", "only rows A to B, counted from 1 in the order drawn (oldest first for dates); A: or :B"},
    {"rise-color", "COLOR", "bars whose close is at or above their open, as #RRGGBB or a name; off: one colour for all"},
    {"fall-color", "COLOR", "bars whose close is below their open; off: one colour for all"},
    {"title", "TEXT", "the main title, up to 59 characters (default: the file's name); '' for none"},
    {"subtitle", "TEXT", "the subtitle, up to 59 characters (default: the dates and the grouping); '' for none"},
    {"x-title", "TEXT", "the bar axis title, up to 49 characters (default: from its column); '' for none"},
    {"y-title", "TEXT", "the value axis title, up to 49 characters (default: from the value columns)"},
    {"separator", "CHAR", "comma, tab, semicolon, or one character (default: by the file's extension, else a tab "
                          "when the header has one, else a comma)"},
};

// A count of rows, 1..10^9, in plain digits.
int64_t Count(const std::string& name, const std::string& value) {
  int64_t n = 0;
  auto r = std::from_chars(value.data(), value.data() + value.size(), n);
  // from_chars stops at the first character it cannot use, so r.ptr must have reached the end:
  // "12x" parses as 12 but is refused. The empty test comes first because the next ones read
  // value[0].
  if (value.empty() || value[0] == '-' || value[0] == '+' || r.ec != std::errc() || r.ptr != value.data() + value.size() ||
      n < 1 || n > 1000000000)
    throw ImportOptionError(name, "'" + value + "' is not a count of rows (1..1000000000)");
  return n;
}

// Converts before measuring, so the limit counts bytes in the code page and not those of the
// input. An empty value passes and is stored as a set but empty optional, which means no title,
// while an unset one means the default.
std::string Title(const std::string& name, const std::string& value, size_t most) {
  CodePageText t = ToCodePage(value);
  if (!t.ok) throw ImportOptionError(name, CodePageFailure(t));
  if (t.bytes.find('\0') != std::string::npos) throw ImportOptionError(name, "a text cannot hold NUL");
  // Exactly `most` bytes still fit: with 59, a text of 59 passes and one of 60 throws.
  if (t.bytes.size() > most)
    throw ImportOptionError(name, "text of " + std::to_string(t.bytes.size()) + " characters is longer than " +
                                      std::to_string(most));
  return t.bytes;
}

// SetImportOption handles "off" itself before calling this, so only real colours are looked up
// here.
COLORREF Color(const std::string& name, const std::string& value) {
  auto c = ParseColor(value);
  if (!c) throw ImportOptionError(name, "'" + value + "' is not a colour: use #RRGGBB, #RGB, off or one of " + ColorNames());
  return *c;
}

}  // namespace

// The span views a static array, so callers may keep it without copying.
std::span<const ImportOptionInfo> ImportOptionTable() { return kOptions; }

// Names match exactly, dashes included: a face that takes "x_title" must turn it into "x-title"
// first, or it ends in the last branch.
void SetImportOption(ImportOptions& o, const std::string& name, const std::string& value) {
  // Points at the field to set, so all the column options share one check and one assignment; null
  // means the name is not a column option.
  std::string* column = name == "x"        ? &o.x
                        : name == "low"    ? &o.low
                        : name == "high"   ? &o.high
                        : name == "open"   ? &o.open
                        : name == "close"  ? &o.close
                        : name == "label"  ? &o.label
                        : name == "series" ? &o.series
                                           : nullptr;
  if (column) {
    // An empty field already means "find the column by itself", so an empty name could not be told
    // from no choice.
    if (value.empty()) throw ImportOptionError(name, "give a column's header");
    // Only malformed text is refused. Well-formed text the code page cannot hold passes, as the
    // header is stored unconverted.
    if (!ToCodePage(value).ok && ToCodePage(value).malformed) throw ImportOptionError(name, "the name is not UTF-8");
    *column = value;
  } else if (name == "date-format") {
    std::string why = CheckTimeFormat(value);
    if (!why.empty()) throw ImportOptionError(name, "'" + value + "': " + why);
    o.dateFormat = value;
  } else if (name == "every") {
    // Period and row count exclude each other, so both are cleared first: "month" followed by "26"
    // leaves only everyRows = 26.
    o.every.reset(), o.everyRows = 0;
    if (auto p = PeriodNamed(value)) o.every = p;
    else if (!value.empty() && value[0] >= '0' && value[0] <= '9') o.everyRows = Count(name, value);
    else throw ImportOptionError(name, "'" + value + "' is none of day, week, month, quarter, year or a count of rows");
  } else if (name == "first" || name == "last") {
    (name == "first" ? o.first : o.last) = Count(name, value);
  } else if (name == "rows") {
    // Splits at the first colon: "5:" gives 5 and 0, ":10" gives 0 and 10, where 0 is an open end.
    // A typed 0 is refused by Count, and so is the rest "2:3" of "1:2:3".
    size_t colon = value.find(':');
    if (colon == std::string::npos || value == ":")
      throw ImportOptionError(name, "'" + value + "' is not A:B, A: or :B (rows counted from 1)");
    std::string a = value.substr(0, colon), b = value.substr(colon + 1);
    o.rowsFrom = a.empty() ? 0 : Count(name, a);
    o.rowsTo = b.empty() ? 0 : Count(name, b);
    // Compared only when both ends are given; "7:7" is valid and means one row.
    if (o.rowsFrom && o.rowsTo && o.rowsTo < o.rowsFrom)
      throw ImportOptionError(name, "'" + value + "' ends before it starts");
  } else if (name == "rise-color" || name == "fall-color") {
    // Either option's "off" ends the colouring for rising and falling bars alike, and the stored
    // colours stay as they were.
    if (value == "off") {
      o.riseFall = false;
      return;
    }
    (name == "rise-color" ? o.riseColor : o.fallColor) = Color(name, value);
  } else if (name == "title" || name == "subtitle") {
    (name == "title" ? o.title : o.subtitle) = Title(name, value, 59);
  } else if (name == "x-title" || name == "y-title") {
    (name == "x-title" ? o.xTitle : o.yTitle) = Title(name, value, 49);
  } else if (name == "separator") {
    // Besides the named forms, one ASCII character is taken as it is. Quote and line ends are
    // refused, and so is NUL, because 0 in this field means the separator is still to be chosen.
    if (value == "comma" || value == ",") o.separator = ',';
    else if (value == "tab" || value == "\t") o.separator = '\t';
    else if (value == "semicolon" || value == ";") o.separator = ';';
    else if (value.size() == 1 && value[0] != '"' && value[0] != '\n' && value[0] != '\r' &&
             static_cast<unsigned char>(value[0]) < 0x80 && value[0] != 0)
      o.separator = value[0];
    else throw ImportOptionError(name, "'" + value + "' is not comma, tab, semicolon or one character");
  } else {
    throw ImportOptionError(name, "no such import option");
  }
}

}  // namespace kdxfront
