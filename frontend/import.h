// Charts from data: CSV or TSV with a header row, columns found by name.
#pragma once

#include "frontend/chartfile.h"

#include <memory>
#include <string>
#include <vector>

namespace kdxfront {

// Rows of cells; quoted cells may hold the separator, quotes ("") and line breaks.
std::vector<std::vector<std::string>> ParseDelimited(const std::string& text, char separator);

// True for names ending in .csv or .tsv, the data files render and import accept.
bool IsDataFile(const std::string& path);

// The columns: position (or x) or category, low, high, optional open, close, label,
// description, z (mm), color. Decimal values are scaled by a power of ten into the 16-bit
// fields, axis ranges are chosen automatically, and the axes and value labels show the
// data's own units. Throws ChartFileError naming the file, the row and the column.
// `separator` 0 takes a tab when the header has one, else a comma.
std::unique_ptr<Chart> ChartFromData(const std::string& text, const std::string& fileName, char separator = 0);
std::unique_ptr<Chart> LoadDataFile(const std::string& path);

}  // namespace kdxfront
