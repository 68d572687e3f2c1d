// Charts as PDF and SVG: drawn by SHOWKDX on the layer's vector printer, a chart a page.
#pragma once

#include "frontend/chartfile.h"
#include "frontend/files.h"

#include <string>
#include <vector>

namespace kdxfront {

struct VectorOptions {
  int widthMm = 0;    // the chart's width on the page, its height in proportion; 0: as the file says
  std::string paper;  // "a4", "letter", ... with "-landscape" for the long side across; empty: the
                      // page is the chart's own size
  bool svg = false;   // an SVG page rather than a PDF document
};

// A page size by name; false for a name it does not know.
bool PaperSize(const std::string& name, int* widthMm, int* heightMm);
bool IsVectorFile(const std::string& name);  // ends in .pdf or .svg

// A chart as a page, written as WriteOutputFile writes ("-": standard output); throws
// std::runtime_error with what went wrong, nothing written then.
void WriteVector(const Chart& chart, const std::string& out, const VectorOptions& options, const OutputRules& rules);

// Each returns 0, or prints what went wrong and returns 1 (2 for bad options) with nothing written.
int RenderVector(const Chart& chart, const std::string& out, const VectorOptions& options,
                 const OutputRules& rules = {});
// Several charts into one PDF, a page each; pages are paper, A4 when none is named.
int PrintVector(const std::vector<std::string>& chartFiles, const std::string& out, const VectorOptions& options);

// `kdx render CHART OUT.pdf|OUT.svg [--width MM] [--paper NAME]` and
// `kdx print CHART... -o OUT.pdf [--width MM] [--paper NAME]`, argv as main has it.
bool WantsVectorOutput(int argc, char** argv);
int VectorCommand(int argc, char** argv);

}  // namespace kdxfront
