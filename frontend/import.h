// Charts from data: a table of text cells (a CSV or TSV file, or columns handed in by a face)
// with a header row, columns found by their names or named by options. Every face declares
// and parses the options from one table and builds charts with one function.
#pragma once

#include "frontend/chartfile.h"
#include "frontend/dates.h"
#include "frontend/errors.h"
#include "frontend/table.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kdxfront {

// The choices a user can make about an import; the defaults find everything by itself.
struct ImportOptions {
  // Columns by header (case-insensitive); empty: found by the names people use.
  std::string x, low, high, open, close, label, series;
  std::string dateFormat;             // empty: ISO 8601 and the usual forms
  std::optional<Period> every;        // bars by calendar period...
  int64_t everyRows = 0;              // ...or by groups of this many rows; neither: to fit
  int64_t first = 0, last = 0;        // only the first or the last N rows, in drawing order
  int64_t rowsFrom = 0, rowsTo = 0;   // only rows A..B (from 1, in drawing order); 0: open
  bool riseFall = true;               // with open and close: rising and falling bars coloured
  COLORREF riseColor = RGB(0, 176, 80), fallColor = RGB(224, 40, 40);
  // Titles in the records' code page; nothing: a default from the data, "": none.
  std::optional<std::string> title, subtitle, xTitle, yTitle;
  char separator = 0;                 // 0: by the file's extension, else a tab when the header has one
};

// One option as every face offers it: the name as on the command line without its dashes
// (a keyword argument takes '_' for '-'), the name of its value, and its help.
struct ImportOptionInfo {
  const char* name;
  const char* valueName;
  const char* help;
};
std::span<const ImportOptionInfo> ImportOptionTable();

// A value no option can take; what() is "NAME: REASON", option() and reason() the parts, so a
// face can spell the option its own way (--x, x=).
class ImportOptionError : public UsageError {
 public:
  ImportOptionError(const std::string& option, const std::string& reason)
      : UsageError(option + ": " + reason), option_(option), reason_(reason) {}
  const std::string& option() const { return option_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string option_, reason_;
};

// Checks `value` and sets option `name` (a name of the table); throws ImportOptionError.
void SetImportOption(ImportOptions& options, const std::string& name, const std::string& value);

// What an import did, for the faces to print (not when asked to be quiet).
struct ImportReport {
  size_t rowsRead = 0;   // data rows in the table
  size_t rowsUsed = 0;   // after --first, --last, --rows
  size_t bars = 0;
  std::string grouping;  // "" or how rows became bars: "by month", "in groups of 26 rows"
  std::string window;    // "" or which rows were taken: "the last 100 rows"
  std::vector<std::string> unused;  // headers of the columns not used
  // "1461 rows, one bar a month: 48 bars." and, when some are, "Columns not used: wind, weather."
  std::vector<std::string> Lines() const;
};

struct ImportResult {
  std::unique_ptr<Chart> chart;
  ImportReport report;
};

// The chart of a table: columns, dates, windows, grouping, ranges, labels, colours and titles;
// checked with the library's own validation. Throws ChartFileError naming `source`, the row
// and the column; ImportOptionError for an option the data cannot take; Error of kind Chart
// when the library refuses the result.
ImportResult BuildChart(const DataTable& table, const std::string& source, const ImportOptions& options = {});

// ParseDataText and BuildChart; the main title defaults to the file's name made readable.
ImportResult ImportDataText(std::string text, const std::string& source, const ImportOptions& options = {});
// A data file (at most the input limit), its separator by its extension.
ImportResult ImportDataFile(const std::string& path, const ImportOptions& options = {});

// True for names ending in .csv or .tsv, the data files render and import accept.
bool IsDataFile(const std::string& path);

// The chart alone, with the default options.
std::unique_ptr<Chart> ChartFromData(const std::string& text, const std::string& fileName, char separator = 0);
std::unique_ptr<Chart> LoadDataFile(const std::string& path);

// SHOWKDX on a memory bitmap of the chart's size: Error of kind Chart with the library's
// message and status when it refuses the chart.
void CheckChartDraws(const Chart& chart, const std::string& source);

}  // namespace kdxfront
