// PDF and SVG pages: charts drawn by SHOWKDX on the layer's vector printer, a chart a page.
#pragma once

#include "frontend/chartfile.h"
#include "frontend/files.h"

#include <functional>
#include <string>
#include <vector>

namespace kdxfront {

struct Paper {
  const char* name;
  int widthPt, heightPt;  // exact
  // Rounded to whole millimetres, as the printer's size is.
  int WidthMm() const { return (widthPt * 254 + 360) / 720; }
  int HeightMm() const { return (heightPt * 254 + 360) / 720; }
};
// By name, with "-landscape" for the long side across; nullptr for a name it does not know.
// `landscape` tells which way round the sizes are meant.
const Paper* FindPaper(const std::string& name, bool* landscape);
std::string PaperList();  // "a3, a4, a5, letter, legal"

// Draws each chart on a page of its own: on `paper`, centred, or with no paper on a page of the
// chart's own size (one chart only). `names` name the charts in errors; `documentName` is the
// name of the document when the first chart has no main title. Returns what was written
// ("a page of 150 x 130 mm"). Throws Error, nothing written then.
// Where the last page's chart lies: its corner and the page, in the printer's units (1/720 inch).
struct PageFrame {
  int32_t originX = 0, originY = 0;
  int32_t width = 0, height = 0;
};
// What a document's bytes become before they take the output's place, or what went wrong (empty).
using DocumentEdit = std::function<bool(std::string& document, std::string* error)>;
std::string WritePages(const std::vector<const Chart*>& charts, const std::vector<std::string>& names, bool svg,
                       const std::string& paper, const std::string& documentName, const Sink& sink,
                       PageFrame* frame = nullptr, const DocumentEdit& edit = {});
// Draws each chart on a page of its own of the printer `dc` into `fileName`, the document named by
// the first chart's main title or `documentName`; false with the printer's reason when it failed.
// A chart SHOWKDX refuses throws, naming the chart.
bool DrawPages(HDC dc, const std::vector<const Chart*>& charts, const std::vector<std::string>& names,
               const std::string& documentName, const std::string& fileName, std::string* error);
// The file `fileName` read, changed by `edit` and written back in place; false with the reason.
bool EditFile(const std::string& fileName, const DocumentEdit& edit, std::string* error);

}  // namespace kdxfront
