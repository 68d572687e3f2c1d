// Charts as PDF and SVG pages: a host printing to the layer's vector printer.
#include "frontend/pages.h"

#include "frontend/host.h"

#include "kdx/kdx.h"
#include "win16_gdi_layer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace kdxfront {
namespace {

constexpr Paper kPapers[] = {
    {"a3", 842, 1191}, {"a4", 595, 842}, {"a5", 420, 595}, {"letter", 612, 792}, {"legal", 612, 1008}};

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A vector printer DC for the paper; throws when the layer has no such printer.
HDC MakePrinter(bool svg, const win16::VectorPrinterSettings& paper) {
  win16::SetVectorPrinter(paper);
  HDC dc = CreateDC(svg ? "SVG" : "PDF", "KDX", nullptr, nullptr);
  win16::SetVectorPrinter(win16::VectorPrinterSettings{});
  if (!dc) throw Error(ErrorKind::Output, std::string("the ") + (svg ? "SVG" : "PDF") + " printer is not available");
  return dc;
}

win16::VectorPrinterSettings WholePage(int widthMm, int heightMm) {
  return win16::VectorPrinterSettings{static_cast<int16_t>(widthMm), static_cast<int16_t>(heightMm)};
}

// The chart's size in the printer's device units, as SHOWKDX computes it.
void ChartSize(HDC dc, const KDXHDR& h, int32_t* w, int32_t* hgt) {
  int32_t resX = GetDeviceCaps(dc, HORZRES) * 25 / GetDeviceCaps(dc, HORZSIZE);
  int32_t resY = GetDeviceCaps(dc, VERTRES) * 25 / GetDeviceCaps(dc, VERTSIZE);
  if (h.useLogPixels) resX = GetDeviceCaps(dc, LOGPIXELSX), resY = GetDeviceCaps(dc, LOGPIXELSY);
  *w = ChartUnits(h.widthMM, resX);
  *hgt = ChartUnits(h.heightMM, resY);
}

// The smallest page of whole millimetres that holds the chart (a logical inch of 25 mm draws it
// larger than its size in millimetres).
void OwnPageSize(const KDXHDR& h, bool svg, int* widthMm, int* heightMm) {
  *widthMm = h.widthMM;
  *heightMm = h.heightMM;
  // The printer's sizes are 16-bit device units at 720 an inch; a larger page would wrap them and
  // draw nothing.
  constexpr int kMaxPageMm = 32767 * 254 / 7200;
  for (int tries = 0; tries < 200; ++tries) {
    if (*widthMm > kMaxPageMm || *heightMm > kMaxPageMm)
      throw Error(ErrorKind::Chart, "a chart of " + std::to_string(h.widthMM) + " x " + std::to_string(h.heightMM) +
                                        " mm does not fit the printer's units, at most " + std::to_string(kMaxPageMm) +
                                        " mm a side; try --width");
    HDC dc = MakePrinter(svg, WholePage(*widthMm, *heightMm));
    int32_t w = 0, hgt = 0;
    ChartSize(dc, h, &w, &hgt);
    bool wide = w <= GetDeviceCaps(dc, HORZRES), high = hgt <= GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
    if (wide && high) return;
    if (!wide) ++*widthMm;
    if (!high) ++*heightMm;
  }
}

// The document's name: the first chart's main title, or the name given.
std::string DocumentName(const Chart& chart, const std::string& fallback) {
  const KDXTITLE& title = chart.hdr().mainTitle;
  std::string text(title.text, strnlen(title.text, sizeof title.text));
  return text.empty() ? fallback : text;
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

// The printer's reason for a failed call, or what failed when it gives none.
std::string PrinterFailure(HDC dc, const std::string& what) {
  std::string reason = win16::GetPrinterErrorText(dc);
  return reason.empty() ? what : reason;
}

// A printer of the paper whose printable area, centred, is as large as the largest chart; throws
// naming a chart that does not fit on the paper.
HDC PaperPrinter(const std::vector<const Chart*>& charts, const std::vector<std::string>& names, bool svg,
                 const std::string& paperName, win16::VectorPrinterSettings* used) {
  bool landscape = false;
  const Paper* paper = FindPaper(paperName, &landscape);
  if (!paper) throw UsageError("unknown paper '" + paperName + "'; use " + PaperList() + ", each also with -landscape");
  const int pw = landscape ? paper->HeightMm() : paper->WidthMm(), ph = landscape ? paper->WidthMm() : paper->HeightMm();
  int areaW = 0, areaH = 0;
  for (size_t i = 0; i < charts.size(); ++i) {
    int w = 0, h = 0;
    OwnPageSize(charts[i]->hdr(), svg, &w, &h);
    if (w > pw || h > ph) {
      char message[200];
      std::snprintf(message, sizeof message, ": a chart of %d x %d mm does not fit on %s paper (%d x %d mm); try --width",
                    charts[i]->hdr().widthMM, charts[i]->hdr().heightMM, paperName.c_str(), pw, ph);
      throw Error(ErrorKind::Chart, names[i] + message);
    }
    areaW = std::max(areaW, w);
    areaH = std::max(areaH, h);
  }
  win16::VectorPrinterSettings settings = WholePage(pw, ph);
  settings.leftMm = static_cast<int16_t>((pw - areaW) / 2);
  settings.topMm = static_cast<int16_t>((ph - areaH) / 2);
  settings.printableWidthMm = static_cast<int16_t>(areaW);
  settings.printableHeightMm = static_cast<int16_t>(areaH);
  settings.widthPt = static_cast<int16_t>(landscape ? paper->heightPt : paper->widthPt);
  settings.heightPt = static_cast<int16_t>(landscape ? paper->widthPt : paper->heightPt);
  *used = settings;
  return MakePrinter(svg, settings);
}

}  // namespace

bool DrawPages(HDC dc, const std::vector<const Chart*>& charts, const std::vector<std::string>& names,
               const std::string& documentName, const std::string& fileName, std::string* error) {
  // The host hands the document's name and the file over in global memory, as far pointers.
  FarText docName(DocumentName(*charts[0], documentName)), output(fileName);
  DOCINFO info{sizeof(DOCINFO), docName.get(), output.get()};
  if (StartDoc(dc, &info) <= 0) {
    *error = PrinterFailure(dc, "the printer could not start the document");
    return false;
  }
  for (size_t i = 0; i < charts.size(); ++i) {
    KDXHDR& h = charts[i]->hdr();
    if (StartPage(dc) <= 0) {
      *error = PrinterFailure(dc, "the printer could not start page " + std::to_string(i + 1));
      AbortDoc(dc);
      return false;
    }
    // A printer draws a chart at the printable area's corner.
    h.hdc = dc;
    h.originX = h.originY = 0;
    int16_t status = ShowChart(*charts[i]);
    h.hdc = 0;
    if (status != 0) {
      AbortDoc(dc);
      ChartRefused(names[i], status);
    }
    if (EndPage(dc) <= 0) {
      *error = PrinterFailure(dc, "the printer could not write page " + std::to_string(i + 1));
      AbortDoc(dc);
      return false;
    }
  }
  if (EndDoc(dc) <= 0) {
    *error = PrinterFailure(dc, "the printer could not finish the document");
    return false;
  }
  return true;
}

bool EditFile(const std::string& fileName, const DocumentEdit& edit, std::string* error) {
  std::string document;
  FILE* in = std::fopen(fileName.c_str(), "rb");
  if (!in) {
    *error = std::strerror(errno);
    return false;
  }
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) document.append(chunk, n);
  bool ok = !std::ferror(in);
  std::fclose(in);
  if (!ok) {
    *error = std::strerror(errno);
    return false;
  }
  if (!edit(document, error)) return false;
  FILE* out = std::fopen(fileName.c_str(), "wb");
  ok = out && std::fwrite(document.data(), 1, document.size(), out) == document.size();
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) *error = std::strerror(errno);
  return ok;
}

const Paper* FindPaper(const std::string& name, bool* landscape) {
  std::string base = name;
  *landscape = EndsWith(name, "-landscape");
  if (*landscape) base = name.substr(0, name.size() - std::strlen("-landscape"));
  for (const Paper& p : kPapers)
    if (base == p.name) return &p;
  return nullptr;
}

std::string PaperList() {
  std::string list;
  for (const Paper& p : kPapers) list += (list.empty() ? "" : ", ") + std::string(p.name);
  return list;
}

std::string WritePages(const std::vector<const Chart*>& charts, const std::vector<std::string>& names, bool svg,
                       const std::string& paper, const std::string& documentName, const Sink& sink, PageFrame* frame,
                       const DocumentEdit& edit) {
  HDC dc = 0;
  int pageW = 0, pageH = 0;
  win16::VectorPrinterSettings settings;
  if (paper.empty()) {
    OwnPageSize(charts[0]->hdr(), svg, &pageW, &pageH);
    settings = WholePage(pageW, pageH);
    dc = MakePrinter(svg, settings);
  } else {
    dc = PaperPrinter(charts, names, svg, paper, &settings);
  }
  if (frame) {
    // Millimetres and points at 720 units per inch, the corner rounded to the nearest unit.
    auto units = [](double mm) { return static_cast<int32_t>(std::lround(mm * 720 / 25.4)); };
    frame->originX = units(settings.leftMm);
    frame->originY = units(settings.topMm);
    frame->width = settings.widthPt ? settings.widthPt * 10 : units(settings.widthMm);
    frame->height = settings.heightPt ? settings.heightPt * 10 : units(settings.heightMm);
  }
  try {
    sink.Write([&](const std::string& fileName, std::string* error) {
      return DrawPages(dc, charts, names, documentName, fileName, error) && (!edit || EditFile(fileName, edit, error));
    });
  } catch (...) {
    DeleteDC(dc);
    throw;
  }
  DeleteDC(dc);
  const KDXHDR& h = charts[0]->hdr();
  if (charts.size() > 1) return std::to_string(charts.size()) + " pages of " + paper + " paper";
  if (!paper.empty()) return "a chart of " + std::to_string(h.widthMM) + " x " + std::to_string(h.heightMM) + " mm on " + paper + " paper";
  return "a page of " + std::to_string(pageW) + " x " + std::to_string(pageH) + " mm";
}

}  // namespace kdxfront
