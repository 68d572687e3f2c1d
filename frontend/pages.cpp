// The kdx command's PDF and SVG output: a host printing to the layer's vector printer.
#include "frontend/pages.h"

#include "frontend/host.h"

#include "kdx/kdx.h"
#include "win16_gdi_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace kdxfront {
namespace {

constexpr int kMinWidthMm = 10, kMaxWidthMm = 2000;

struct Paper {
  const char* name;
  int widthMm, heightMm;
};
constexpr Paper kPapers[] = {{"a3", 297, 420}, {"a4", 210, 297}, {"a5", 148, 210},
                             {"letter", 216, 279}, {"legal", 216, 356}};

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A vector printer DC for the paper; throws when the layer has no such printer.
HDC MakePrinter(const std::string& out, bool svg, const win16::VectorPrinterSettings& paper) {
  win16::SetVectorPrinter(paper);
  HDC dc = CreateDC(svg ? "SVG" : "PDF", "KDX", out.c_str(), nullptr);
  win16::SetVectorPrinter(win16::VectorPrinterSettings{});
  if (!dc) throw std::runtime_error(out + ": the " + (svg ? "SVG" : "PDF") + " printer is not available");
  return dc;
}

win16::VectorPrinterSettings WholePage(int widthMm, int heightMm) {
  return win16::VectorPrinterSettings{static_cast<int16_t>(widthMm), static_cast<int16_t>(heightMm)};
}

// The chart's size in the printer's device units, as SHOWKDX computes it.
void ChartUnits(HDC dc, const KDXHDR& h, int32_t* w, int32_t* hgt) {
  int32_t resX = GetDeviceCaps(dc, HORZRES) * 25 / GetDeviceCaps(dc, HORZSIZE);
  int32_t resY = GetDeviceCaps(dc, VERTRES) * 25 / GetDeviceCaps(dc, VERTSIZE);
  if (h.useLogPixels) resX = GetDeviceCaps(dc, LOGPIXELSX), resY = GetDeviceCaps(dc, LOGPIXELSY);
  *w = int32_t(h.widthMM) * 8 * resX / 200;
  *hgt = int32_t(h.heightMM) * 8 * resY / 200;
}

// The smallest page of whole millimetres that holds the chart (a logical inch of 25 mm draws it
// larger than its size in millimetres).
void OwnPageSize(const KDXHDR& h, const std::string& out, bool svg, int* widthMm, int* heightMm) {
  *widthMm = h.widthMM;
  *heightMm = h.heightMM;
  for (int tries = 0; tries < 200; ++tries) {
    HDC dc = MakePrinter(out, svg, WholePage(*widthMm, *heightMm));
    int32_t w = 0, hgt = 0;
    ChartUnits(dc, h, &w, &hgt);
    bool wide = w <= GetDeviceCaps(dc, HORZRES), high = hgt <= GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
    if (wide && high) return;
    if (!wide) ++*widthMm;
    if (!high) ++*heightMm;
  }
}

bool ApplyWidth(KDXHDR& h, const VectorOptions& options, const std::string& name) {
  if (options.widthMm == 0) return true;
  if (h.widthMM <= 0) {
    std::fprintf(stderr, "kdx: %s: widthMM %d cannot be scaled to a width\n", name.c_str(), h.widthMM);
    return false;
  }
  h.heightMM = static_cast<int16_t>((int32_t(h.heightMM) * options.widthMm * 2 + h.widthMM) / (2 * h.widthMM));
  h.widthMM = static_cast<int16_t>(options.widthMm);
  return true;
}

// Draws every chart on a page of its own; the document is kept only when all of them drew.
// The document's name: the first chart's main title, or the output file's name without folder.
std::string DocumentName(const Chart& chart, const std::string& out) {
  const KDXTITLE& title = chart.hdr().mainTitle;
  std::string text(title.text, strnlen(title.text, sizeof title.text));
  return text.empty() ? std::filesystem::path(out).stem().string() : text;
}

// A far copy of a text, freed with the scope.
class FarText {
 public:
  explicit FarText(const std::string& text) : block_(NewHostBlock(static_cast<DWORD>(text.size() + 1))) {
    std::memcpy(win16::ResolveFar<char>(block_, static_cast<DWORD>(text.size() + 1)), text.c_str(), text.size() + 1);
  }
  ~FarText() { FreeHostBlock(block_); }
  FarText(const FarText&) = delete;
  FarText& operator=(const FarText&) = delete;
  FARPTR get() const { return block_; }

 private:
  FARPTR block_;
};

// Draws every chart on a page of its own into `fileName`; false with the reason when the printer
// failed. A chart SHOWKDX refuses throws, naming the chart.
bool DrawPages(HDC dc, const std::vector<const Chart*>& charts, const std::vector<std::string>& names,
               const std::string& out, const std::string& fileName, std::string* error) {
  // The host hands the document's name and the file over in global memory, as far pointers.
  FarText docName(DocumentName(*charts[0], out)), output(fileName);
  DOCINFO info{sizeof(DOCINFO), docName.get(), output.get()};
  if (StartDoc(dc, &info) <= 0) {
    *error = "the printer could not start the document";
    return false;
  }
  for (size_t i = 0; i < charts.size(); ++i) {
    KDXHDR& h = charts[i]->hdr();
    if (StartPage(dc) <= 0) {
      AbortDoc(dc);
      *error = "the printer could not start page " + std::to_string(i + 1);
      return false;
    }
    // A printer draws a chart at the printable area's corner.
    h.hdc = dc;
    h.originX = h.originY = 0;
    int16_t status = SHOWKDX(charts[i]->header());
    h.hdc = 0;
    if (status != 0) {
      AbortDoc(dc);
      throw std::runtime_error(names[i] + ": SHOWKDX returned " + std::to_string(status) + "; nothing written");
    }
    if (EndPage(dc) <= 0) {
      AbortDoc(dc);
      *error = "the printer could not write page " + std::to_string(i + 1);
      return false;
    }
  }
  if (EndDoc(dc) <= 0) {
    *error = "the printer could not finish the document";
    return false;
  }
  return true;
}

// The document goes through WriteOutputFile, whole or not at all, under its rules.
void WriteDocument(HDC dc, const std::vector<const Chart*>& charts, const std::vector<std::string>& names,
                   const std::string& out, const OutputRules& rules) {
  try {
    WriteOutputFile(
        out,
        [&](const std::string& fileName, std::string* error) {
          return DrawPages(dc, charts, names, out, fileName, error);
        },
        rules);
  } catch (...) {
    DeleteDC(dc);
    throw;
  }
  DeleteDC(dc);
}

// A printer of the paper whose printable area, centred, is as large as the largest chart; throws
// naming a chart that does not fit on the paper.
HDC PaperPrinter(const std::vector<const Chart*>& charts, const std::vector<std::string>& names,
                 const std::string& out, bool svg, const std::string& paper) {
  int pw = 0, ph = 0, areaW = 0, areaH = 0;
  PaperSize(paper, &pw, &ph);
  for (size_t i = 0; i < charts.size(); ++i) {
    int w = 0, h = 0;
    OwnPageSize(charts[i]->hdr(), out, svg, &w, &h);
    if (w > pw || h > ph) {
      char message[200];
      std::snprintf(message, sizeof message, ": a chart of %d x %d mm does not fit on %s paper (%d x %d mm); try --width",
                    charts[i]->hdr().widthMM, charts[i]->hdr().heightMM, paper.c_str(), pw, ph);
      throw std::runtime_error(names[i] + message);
    }
    areaW = std::max(areaW, w);
    areaH = std::max(areaH, h);
  }
  win16::VectorPrinterSettings settings = WholePage(pw, ph);
  settings.leftMm = static_cast<int16_t>((pw - areaW) / 2);
  settings.topMm = static_cast<int16_t>((ph - areaH) / 2);
  settings.printableWidthMm = static_cast<int16_t>(areaW);
  settings.printableHeightMm = static_cast<int16_t>(areaH);
  return MakePrinter(out, svg, settings);
}

bool CheckOptions(const VectorOptions& options) {
  int w = 0, h = 0;
  if (!options.paper.empty() && !PaperSize(options.paper, &w, &h)) {
    std::fprintf(stderr, "kdx: unknown paper %s (a3, a4, a5, letter, legal, each also with -landscape)\n",
                 options.paper.c_str());
    return false;
  }
  if (options.widthMm != 0 && (options.widthMm < kMinWidthMm || options.widthMm > kMaxWidthMm)) {
    std::fprintf(stderr, "kdx: width %d is outside %d..%d mm\n", options.widthMm, kMinWidthMm, kMaxWidthMm);
    return false;
  }
  return true;
}

}  // namespace

bool PaperSize(const std::string& name, int* widthMm, int* heightMm) {
  std::string base = name;
  bool landscape = EndsWith(name, "-landscape");
  if (landscape) base = name.substr(0, name.size() - std::strlen("-landscape"));
  for (const Paper& p : kPapers) {
    if (base != p.name) continue;
    *widthMm = landscape ? p.heightMm : p.widthMm;
    *heightMm = landscape ? p.widthMm : p.heightMm;
    return true;
  }
  return false;
}

bool IsVectorFile(const std::string& name) { return EndsWith(name, ".pdf") || EndsWith(name, ".svg"); }

void WriteVector(const Chart& chart, const std::string& out, const VectorOptions& options, const OutputRules& rules) {
  std::vector<const Chart*> charts{&chart};
  std::vector<std::string> names{out};
  HDC dc = 0;
  if (options.paper.empty()) {
    int w = 0, h = 0;
    OwnPageSize(chart.hdr(), out, options.svg, &w, &h);
    dc = MakePrinter(out, options.svg, WholePage(w, h));
  } else {
    dc = PaperPrinter(charts, names, out, options.svg, options.paper);
  }
  WriteDocument(dc, charts, names, out, rules);
}

int RenderVector(const Chart& chart, const std::string& out, const VectorOptions& options, const OutputRules& rules) {
  if (!CheckOptions(options)) return 2;
  if (!ApplyWidth(chart.hdr(), options, out)) return 2;
  try {
    WriteVector(chart, out, options, rules);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kdx: %s\n", e.what());
    return 1;
  }
  // Standard output may be the document itself.
  std::fprintf(out == "-" ? stderr : stdout, "%s: a chart of %d x %d mm, %d faces recorded\n",
               out == "-" ? "standard output" : out.c_str(), chart.hdr().widthMM, chart.hdr().heightMM,
               chart.hdr().positionCount);
  return 0;
}

int PrintVector(const std::vector<std::string>& chartFiles, const std::string& out, const VectorOptions& options) {
  if (!CheckOptions(options)) return 2;
  if (!EndsWith(out, ".pdf") && out != "-") {
    std::fprintf(stderr, "kdx: %s: several charts go into a PDF file (.pdf)\n", out.c_str());
    return 2;
  }
  std::vector<std::unique_ptr<Chart>> loaded;
  std::vector<const Chart*> charts;
  for (const std::string& file : chartFiles) {
    loaded.push_back(LoadChartFile(file));
    if (!ApplyWidth(loaded.back()->hdr(), options, file)) return 2;
    charts.push_back(loaded.back().get());
  }
  try {
    HDC dc = PaperPrinter(charts, chartFiles, out, false, options.paper.empty() ? "a4" : options.paper);
    WriteDocument(dc, charts, chartFiles, out, {true, chartFiles});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kdx: %s\n", e.what());
    return 1;
  }
  std::fprintf(out == "-" ? stderr : stdout, "%s: %zu pages\n", out == "-" ? "standard output" : out.c_str(),
               charts.size());
  return 0;
}

bool WantsVectorOutput(int argc, char** argv) {
  if (argc < 3) return false;
  std::string command = argv[1];
  if (command == "render") return argc >= 4 && IsVectorFile(argv[3]);
  if (command != "print") return false;
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "-o") == 0) return true;
  return false;
}

int VectorCommand(int argc, char** argv) {
  std::string command = argv[1], out;
  std::vector<std::string> files;
  VectorOptions options;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--width" && hasValue) {
      char* end = nullptr;
      long w = std::strtol(argv[++i], &end, 10);
      if (*end || w < kMinWidthMm || w > kMaxWidthMm) {
        std::fprintf(stderr, "kdx: width %s is outside %d..%d mm\n", argv[i], kMinWidthMm, kMaxWidthMm);
        return 2;
      }
      options.widthMm = static_cast<int>(w);
    } else if (arg == "--paper" && hasValue) {
      options.paper = argv[++i];
    } else if (arg == "-o" && hasValue && command == "print") {
      out = argv[++i];
    } else if (arg.rfind("-", 0) == 0) {
      std::fprintf(stderr, "kdx: unknown option %s\n", arg.c_str());
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (command == "render") {
    if (files.size() != 2) {
      std::fprintf(stderr, "usage: kdx render CHART OUT.pdf|OUT.svg [--width MM] [--paper NAME]\n");
      return 2;
    }
    options.svg = EndsWith(files[1], ".svg");
    return RenderVector(*LoadChartFile(files[0]), files[1], options, {true, {files[0]}});
  }
  if (files.empty() || out.empty()) {
    std::fprintf(stderr, "usage: kdx print CHART... -o OUT.pdf [--width MM] [--paper NAME]\n");
    return 2;
  }
  return PrintVector(files, out, options);
}

}  // namespace kdxfront
