// Drawing chart files to pictures: one chart to one file, and many charts at once.
#pragma once

#include "frontend/chartfile.h"
#include "frontend/files.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kdxfront {

enum class Format { Png, Wmf, Pdf, Svg };

struct FormatInfo {
  const char* extension;
  Format format;
  bool available;  // false: known, but not yet drawn by kdx
};

// The format of an output name by its extension; nullptr for an unknown one.
const FormatInfo* FormatOf(const std::string& name);
const FormatInfo* FormatNamed(const std::string& name);  // "png", "wmf"...
std::string FormatList();  // ".png, .wmf"

struct RenderSize {
  int width = 0, height = 0, dpi = 0;  // 0: not given
};

// A chart file or, by its extension, a data file; "-" reads standard input (JSON, or CSV when it
// does not start with '{').
std::unique_ptr<Chart> LoadInput(const std::string& path);

// Draws `chart` to `out` ("-": standard output; "": nowhere) in `format`, written whole as
// WriteOutputFile writes; throws std::runtime_error with the reason. Returns the line that
// describes what was written.
std::string RenderChart(const Chart& chart, const std::string& out, const FormatInfo& format, const RenderSize& size,
                        const OutputRules& rules = {});

// What a batch did with one input.
struct BatchResult {
  std::string input, output;
  bool ok = false;
  std::string message;  // the written line, or the reason of the failure
};

// Draws every input into `dir` (its name's stem with the format's extension), going on past
// failures, with `jobs` worker processes; `progress` is called after each input in the parent.
std::vector<BatchResult> RenderBatch(const std::vector<std::string>& inputs, const std::string& dir,
                                     const FormatInfo& format, const RenderSize& size, int jobs,
                                     const std::function<void(const BatchResult&, size_t done, size_t total)>& progress);

}  // namespace kdxfront
