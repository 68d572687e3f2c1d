// Tables of text cells, as data files hold them and as faces hand them in: a header and rows,
// kept in one buffer with a 32-bit end per cell, so a 64 MiB file takes little more than its
// own size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kdxfront {

// The most columns a row may have; a row with more is refused with its count.
constexpr size_t kMaxColumns = 1000;

class DataTable {
 public:
  std::vector<std::string> header;  // UTF-8, trimmed

  // A row of UTF-8 cells; `rowNumber` as a spreadsheet numbers it (the header is row 1), 0 for
  // the one after the last. Throws ChartFileError for more than kMaxColumns cells.
  void AddRow(const std::vector<std::string_view>& cells, size_t rowNumber = 0);
  void AddRow(std::initializer_list<std::string_view> cells, size_t rowNumber = 0);
  void AddRow(const std::vector<std::string>& cells, size_t rowNumber = 0);

  size_t RowCount() const { return rowStart_.empty() ? 0 : rowStart_.size() - 1; }
  size_t CellCount(size_t row) const { return rowStart_[row + 1] - rowStart_[row]; }
  // "" past the end of a short row; `row` < RowCount().
  std::string_view Cell(size_t row, size_t column) const;
  size_t RowNumber(size_t row) const;

 private:
  friend DataTable ParseDataText(std::string text, const std::string& source, char separator);
  void EndRow(size_t rowNumber);

  std::string text_;                  // the cells one after the other
  std::vector<uint32_t> cellEnd_;     // where each cell ends in text_
  std::vector<uint32_t> rowStart_;    // the first cell of each row, and one past the last
  std::vector<std::pair<uint32_t, uint32_t>> numbers_;  // rows from which numbering jumps: row, number
};

// CSV or TSV text: a UTF-8 byte-order mark skipped, quoted cells may hold the separator,
// quotes ("") and line breaks, blank rows left out; `separator` 0 takes a tab when the header
// has one, else a comma. Throws ChartFileError naming `source`, the row and the column of a
// cell that is not UTF-8, and of a row with more than kMaxColumns cells.
DataTable ParseDataText(std::string text, const std::string& source, char separator = 0);

}  // namespace kdxfront
