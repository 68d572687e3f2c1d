// The render driver every face shares: a chart to PNG, WMF, PDF, SVG or an HTML page, as a file
// written whole or as bytes in memory, with one set of output options whose meaning each format
// states, and beside any picture written to a file its hit map.
#pragma once

#include "frontend/chartfile.h"
#include "frontend/errors.h"
#include "frontend/files.h"
#include "frontend/import.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kdxfront {

enum class Format { Png, Wmf, Pdf, Svg, Html };

struct FormatInfo {
  Format format;
  const char* name;       // "png", as --format names it
  const char* extension;  // ".png"
  const char* mediaType;  // "image/png"
  const char* unit;       // what --width and --height count: "pixels" or "millimetres"
};

const FormatInfo& InfoOf(Format format);
// The format of an output name by its extension, or by --format's name; nullptr for none.
const FormatInfo* FormatOf(const std::string& fileName);
const FormatInfo* FormatNamed(const std::string& name);
std::string FormatList();  // "png, wmf, pdf, svg, html"

// The output options of every command and face that draws. 0 or empty: not given.
struct OutputOptions {
  int width = 0, height = 0;  // PNG, HTML: pixels of the picture; WMF, PDF, SVG: millimetres of the chart
  int dpi = 0;                // PNG, HTML: pixels per inch of the chart's millimetres
  std::string paper;          // PDF, SVG: the page's paper ("a4", "letter-landscape"...), the chart centred
  std::string hitMap;         // a file to write the picture's hit map into (JSON), beside a picture file
};

// One output option as data, for the command's flags, the service's query and Python's keywords.
struct OptionSpec {
  const char* name;       // "width": --width, ?width=, width=
  const char* valueName;  // "N"
  const char* help;
};
const std::vector<OptionSpec>& OutputOptionSpecs();
// Sets the option `name` from its text; throws UsageError naming the option and its bound.
void SetOutputOption(OutputOptions& options, const std::string& name, const std::string& value);
// Refuses, with the reason, options that do not apply to `format` or are out of its bounds.
void CheckOutputOptions(const OutputOptions& options, Format format);

// Paper by name, its width and height in millimetres; false for a name it does not know.
bool PaperSize(const std::string& name, int* widthMm, int* heightMm);

// A chart file or a data file: by extension (.json; .csv, .tsv), otherwise by content, which is
// how standard input ("-") is told too. Throws Error.
std::unique_ptr<Chart> LoadInput(const std::string& path, const ImportOptions& import = {}, ImportReport* report = nullptr);

// Draws the chart into `out` ("-": standard output), written whole as WriteOutputFile writes.
// Returns the line that says what was written ("456x395 pixels"). Throws Error; nothing is
// written then. The chart's size fields are as they were afterwards.
std::string RenderToFile(const Chart& chart, Format format, const OutputOptions& options, const std::string& out,
                         const OutputRules& rules = {});
// The same bytes as RenderToFile would write; with `hitMap`, the picture's hit map there too, as
// --hit-map would write it (a face answering in memory names no file: options.hitMap is refused).
std::string RenderToBytes(const Chart& chart, Format format, const OutputOptions& options,
                          std::string* hitMap = nullptr);

// Several charts into one PDF, a page each, on `options.paper` (A4 when none is given).
std::string PrintToFile(const std::vector<const Chart*>& charts, const std::vector<std::string>& names,
                        const OutputOptions& options, const std::string& out, const OutputRules& rules = {});

// The index of the bar under (x, y) of the picture RenderToFile draws as PNG (or as an HTML page,
// whose picture has the PNG's pixels) with `options`, as LOCATEKDX answers it; -1 for none.
int16_t LocateBar(const Chart& chart, const OutputOptions& options, int16_t x, int16_t y);
// The same from the hit map file a drawing wrote, without drawing. Throws Error.
int16_t LocateInHitMapFile(const std::string& hitMap, int16_t x, int16_t y);

// What a batch did with one input.
struct BatchResult {
  std::string input, output;
  bool ok = false;
  std::string message;  // the written line, or the reason of the failure
};

// The file each input is drawn into: its name's stem with the format's extension, in `dir`.
// Throws UsageError naming both inputs when two would write one file.
std::vector<std::string> BatchOutputs(const std::vector<std::string>& inputs, const std::string& dir, Format format);

// Draws every input into `dir`, going on past failures, with `jobs` worker processes;
// `progress` is called after each input in the parent.
std::vector<BatchResult> RenderBatch(const std::vector<std::string>& inputs, const std::string& dir, Format format,
                                     const OutputOptions& options, int jobs,
                                     const std::function<void(const BatchResult&, size_t done, size_t total)>& progress,
                                     const ImportOptions& import = {});

}  // namespace kdxfront
