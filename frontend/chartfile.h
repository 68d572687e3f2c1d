// Chart files: JSON with one key per record field, named as the fields are. Missing keys take
// the initialisers' defaults; handles, pointers, counts and outputs are not part of a file.
#pragma once

#include "kdx/kdx.h"
#include "frontend/errors.h"
#include "frontend/files.h"
#include "frontend/labels.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace kdxfront {

// What a chart file holds once loaded: the header and its arrays in global memory, as a host
// keeps them, with the header's pointers and counts set.
class Chart {
 public:
  Chart(int16_t barCount, int16_t legendCount);
  // The records as given, with the header's arrays and counts set to their copies.
  Chart(const KDXHDR& header, std::span<const KDXBAR> bars, std::span<const KDXLEGEND> legends);
  ~Chart();
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  FARPTR header() const { return header_; }
  KDXHDR& hdr() const;
  KDXBAR& bar(int16_t i) const;
  KDXLEGEND& legend(int16_t i) const;

  // The division labels kdx supplies for this chart as its host.
  ChartLabels labels;

 private:
  FARPTR header_ = 0, bars_ = 0, legends_ = 0;
};

class ChartFileError : public Error {
 public:
  explicit ChartFileError(const std::string& message) : Error(ErrorKind::Input, message) {}
};

// Throws ChartFileError naming the file, the key and the bound.
std::unique_ptr<Chart> ParseChart(const std::string& json, const std::string& fileName);
// The two readers ParseChart tries in turn. The direct one reads a well-formed file straight into
// the records, and gives null for any file it leaves to the general JSON reader, which reads every
// file the same way and names what is wrong.
std::unique_ptr<Chart> ReadChartDirectly(const std::string& json);
std::unique_ptr<Chart> ParseChartWithJsonReader(const std::string& json, const std::string& fileName);
std::unique_ptr<Chart> LoadChartFile(const std::string& path);
// Host fields (reserved, copyToTarget, keepBitmap, useLogPixels, originX, originY) are
// written only when they differ from the defaults, unless `all`.
std::string ChartToJson(const Chart& chart, bool all = false);
// Written whole or not at all, as WriteOutputFile writes; throws FileError.
void SaveChartFile(const Chart& chart, const std::string& path, const OutputRules& rules = {}, bool all = false);

}  // namespace kdxfront
