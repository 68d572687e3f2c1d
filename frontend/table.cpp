// The parser rewrites the text in place: a quoted cell only ever gets shorter ("" becomes "),
// so each cell is written right after the previous one and needs only its end.
#include "frontend/table.h"

#include "frontend/chartfile.h"
#include "frontend/text.h"

#include <algorithm>

namespace kdxfront {
namespace {

// Stores a table as one run of text plus offsets, filled either from a whole file by ParseDataText
// or row by row by AddRow. Both append cell ends to cellEnd_ and finish a row through EndRow,
// which closes it in rowStart_ and notes its number if it breaks the sequence. Cell and RowNumber
// then work out their answers from those offsets. The parser uses this blank test to drop rows and
// to decide whether a quote opens a cell.
bool Blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string_view::npos ? "" : std::string(s.substr(a, b - a + 1));
}

}  // namespace

std::string_view DataTable::Cell(size_t row, size_t column) const {
  if (column >= CellCount(row)) return {};
  const size_t k = rowStart_[row] + column;
  // Cells lie end to end across rows as well, so the first cell of a row begins where the last
  // cell of the row before it ended.
  const size_t begin = k == 0 ? 0 : cellEnd_[k - 1];
  // The view points into text_, so a later AddRow, which may move that buffer, can leave it
  // dangling.
  return std::string_view(text_).substr(begin, cellEnd_[k] - begin);
}

size_t DataTable::RowNumber(size_t row) const {
  // UINT32_MAX puts the search key after an entry for this very row, so the entry before the
  // result is the last jump at or before it. With the single entry (2, 5), row 1 is number 3 and
  // row 4 is 5 + (4 - 2) = 7.
  auto it = std::upper_bound(numbers_.begin(), numbers_.end(), std::pair<uint32_t, uint32_t>(static_cast<uint32_t>(row), UINT32_MAX));
  if (it == numbers_.begin()) return row + 2;
  --it;
  return it->second + (row - it->first);
}

void DataTable::EndRow(size_t rowNumber) {
  if (rowStart_.empty()) rowStart_.push_back(0);
  const size_t row = RowCount();
  rowStart_.push_back(static_cast<uint32_t>(cellEnd_.size()));
  // Only a break in the sequence is stored: rows numbered 2, 3, 5, 6 add just the pair (2, 5).
  if (rowNumber && rowNumber != RowNumber(row)) numbers_.emplace_back(static_cast<uint32_t>(row), static_cast<uint32_t>(rowNumber));
}

void DataTable::AddRow(const std::vector<std::string_view>& cells, size_t rowNumber) {
  const size_t row = RowCount() + 2;
  if (cells.size() > kMaxColumns)
    throw ChartFileError("row " + std::to_string(rowNumber ? rowNumber : row) + " has more than " +
                         std::to_string(kMaxColumns) + " columns");
  // Both limits are tested before anything is appended, so a refused row leaves the table as it
  // was.
  size_t bytes = text_.size();
  for (std::string_view c : cells) bytes += c.size();
  // Ends are 32-bit: a table holds at most 4 GiB of text.
  if (bytes > UINT32_MAX) throw ChartFileError("the table holds more than 4 GiB of text");
  for (std::string_view c : cells) {
    text_ += c;
    cellEnd_.push_back(static_cast<uint32_t>(text_.size()));
  }
  EndRow(rowNumber);
}

void DataTable::AddRow(std::initializer_list<std::string_view> cells, size_t rowNumber) {
  AddRow(std::vector<std::string_view>(cells), rowNumber);
}

void DataTable::AddRow(const std::vector<std::string>& cells, size_t rowNumber) {
  AddRow(std::vector<std::string_view>(cells.begin(), cells.end()), rowNumber);
}

DataTable ParseDataText(std::string text, const std::string& source, char separator) {
  const size_t skip = text.size() - SkipByteOrderMark(text).size();
  if (!separator) {
    std::string_view first = std::string_view(text).substr(skip, text.find('\n', skip));
    separator = first.find('\t') != std::string_view::npos ? '\t' : ',';
  }
  DataTable t;
  // Every cell ends at a separator or a line break: room for them all, reserved at once.
  size_t bound = 1;
  for (char c : text) bound += c == separator || c == '\n' || c == '\r';
  t.cellEnd_.reserve(bound);
  t.rowStart_.reserve(std::min(bound, static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 2));
  t.rowStart_.push_back(0);

  size_t out = 0, cellStart = 0, line = 1, rowLine = 1;
  size_t rowFirst = 0;  // the row's first cell
  bool quoted = false, any = false, header = true;
  auto endCell = [&] {
    t.cellEnd_.push_back(static_cast<uint32_t>(out));
    cellStart = out;
    // Testing as each cell ends refuses a row at its 1001st cell, without reading the rest of it.
    if (t.cellEnd_.size() - rowFirst > kMaxColumns)
      throw ChartFileError(source + ": " + (header ? std::string("the header") : "row " + std::to_string(rowLine)) +
                           " has more than " + std::to_string(kMaxColumns) + " columns");
  };
  auto endRow = [&] {
    // After a separator or an opening quote a cell is due even if it is empty, so "a," makes two
    // cells, while an empty line makes none.
    if (any || out > cellStart) endCell();
    any = false;
    const size_t cells = t.cellEnd_.size() - rowFirst;
    const size_t rowBegin = rowFirst == 0 ? 0 : t.cellEnd_[rowFirst - 1];
    // Separators are not copied into the rewritten text, so a row of nothing but separators and
    // spaces is blank too.
    bool blank = Blank(std::string_view(text).substr(rowBegin, out - rowBegin));
    // Each cell is tested by itself: the two halves of a character split by a separator lie side
    // by side in the rewritten text and would pass as one.
    for (size_t k = 0; k < cells && !blank; ++k) {
      size_t b = rowFirst + k == 0 ? 0 : t.cellEnd_[rowFirst + k - 1];
      if (Utf8ErrorAt(std::string_view(text).substr(b, t.cellEnd_[rowFirst + k] - b)) != std::string_view::npos)
        throw ChartFileError(source + ": " + (header ? std::string("the header") : "row " + std::to_string(rowLine)) +
                             ", column " + std::to_string(k + 1) + ": the text is not UTF-8 (save the file as UTF-8)");
    }
    if (blank) {
      t.cellEnd_.resize(rowFirst);
      // Moving the write position back removes the row's text along with its cells. The line has
      // still been counted, so later rows keep their numbers.
      out = cellStart = rowBegin;
    } else if (header) {
      for (size_t k = 0; k < cells; ++k) {
        size_t b = rowFirst + k == 0 ? 0 : t.cellEnd_[rowFirst + k - 1];
        t.header.push_back(Trim(std::string_view(text).substr(b, t.cellEnd_[rowFirst + k] - b)));
      }
      // The header now lives in its own strings, so its cells are dropped and writing restarts at
      // 0. Data row 0 thus begins at cell 0 and offset 0, as rowStart_ and Cell expect.
      t.cellEnd_.clear();
      out = cellStart = 0;
      header = false;
    } else {
      t.EndRow(rowLine);
    }
    rowFirst = t.cellEnd_.size();
  };
  for (size_t i = skip; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one and a single quote closes, so "a ""b""" is
      // stored as a "b".
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') text[out++] = '"', ++i;
      else if (c == '"') quoted = false;
      else text[out++] = c;
      if (c == '\n') ++line;
    } else if (c == '"' && Blank(std::string_view(text).substr(cellStart, out - cellStart))) {
      // Drops the spaces before the opening quote. A quote after other text, as in 5", does not
      // get here and is kept as a plain character.
      out = cellStart;
      quoted = any = true;
    } else if (c == separator) {
      endCell();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRow();
      rowLine = ++line;
    } else {
      text[out++] = c;
    }
  }
  // Ends a last row that has no line break; after a final line break this row is blank and is
  // dropped.
  endRow();
  if (header) throw ChartFileError(source + ": no header row");
  // Cuts off what is left of the unparsed text. AddRow appends at the end of text_, so leftover
  // bytes would become part of the next cell added.
  text.resize(out);
  t.text_ = std::move(text);
  return t;
}

}  // namespace kdxfront
