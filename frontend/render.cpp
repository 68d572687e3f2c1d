// Drawing charts as a host does: on a memory bitmap, into a metafile, or on the vector printer.
#include "frontend/render.h"

#include "frontend/hitmap.h"
#include "frontend/host.h"
#include "frontend/html.h"
#include "frontend/import.h"
#include "frontend/pages.h"

#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace kdxfront {
namespace {

const FormatInfo kFormats[] = {
    {Format::Png, "png", ".png", "image/png", "pixels"},
    {Format::Wmf, "wmf", ".wmf", "image/wmf", "millimetres"},
    {Format::Pdf, "pdf", ".pdf", "application/pdf", "millimetres"},
    {Format::Svg, "svg", ".svg", "image/svg+xml", "millimetres"},
    {Format::Html, "html", ".html", "text/html", "pixels"},
};

// A hit map is a small file: a drawing records at most 2400 faces.
constexpr size_t kMaxHitMapBytes = size_t(1) << 20;

// Bounds of the output options, by what they count.
constexpr int kMinPixels = 16, kMaxPixels = 8000;
// A chart of up to 1100 mm a side fits the 16 bits of a metafile's or a printer's units (720 per inch).
constexpr int kMinMm = 10, kMaxMm = 1100;
constexpr int kMinDpi = 10, kMaxDpi = 2400;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A size in pixels or units, computed in 32 bits, as the 16 bits a bitmap or a placeable header
// holds; refused when it does not fit.
int16_t Size16(int32_t value, const std::string& what) {
  if (value < 1 || value > 32767)
    throw Error(ErrorKind::Chart, what + " would be " + std::to_string(value) + ", outside 1..32767");
  return static_cast<int16_t>(value);
}

// Whole decimal digits within lo..hi, nothing else; UsageError naming the option otherwise.
int WholeNumber(const std::string& option, const std::string& text, long lo, long hi) {
  const std::string bound = "--" + option + " must be a whole number in " + std::to_string(lo) + ".." + std::to_string(hi);
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError(bound + ", not '" + text.substr(0, 20) + "'");
  long n = std::stol(text);
  if (n < lo || n > hi) throw UsageError(bound + ", not '" + text + "'");
  return static_cast<int>(n);
}

// Restores what a drawing changes of the chart's header (its DC, corner and size) and of the
// display (its resolution) when it ends, however it ends.
class DrawingScope {
 public:
  explicit DrawingScope(const Chart& chart)
      : h_(chart.hdr()), widthMM_(h_.widthMM), heightMM_(h_.heightMM), display_(win16::GetDisplay()) {}
  ~DrawingScope() {
    h_.hdc = 0;
    h_.originX = h_.originY = 0;
    h_.widthMM = widthMM_;
    h_.heightMM = heightMM_;
    win16::SetDisplay(display_);
  }
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;

 private:
  KDXHDR& h_;
  int16_t widthMM_, heightMM_;
  win16::DisplaySettings display_;
};

// --width and --height in millimetres: the chart laid out at that size, the missing side in
// proportion.
void ApplySizeMm(KDXHDR& h, const OutputOptions& o) {
  if (!o.width && !o.height) return;
  if (h.widthMM <= 0 || h.heightMM <= 0) throw Error(ErrorKind::Chart, "the chart has no size to scale");
  int32_t w = o.width, hgt = o.height;
  if (!hgt) hgt = (int32_t(h.heightMM) * w * 2 + h.widthMM) / (2 * h.widthMM);
  if (!w) w = (int32_t(h.widthMM) * hgt * 2 + h.heightMM) / (2 * h.heightMM);
  if (w < 1 || hgt < 1 || w > 32767 || hgt > 32767)
    throw Error(ErrorKind::Chart, "a chart of " + std::to_string(w) + " x " + std::to_string(hgt) + " mm cannot be drawn");
  h.widthMM = static_cast<int16_t>(w);
  h.heightMM = static_cast<int16_t>(hgt);
}

// Draws the chart into a metafile, as a host copying to the clipboard or a document would.
std::string RenderMetafile(const Chart& chart, const std::string& name, const Sink& sink, HitMapFrame* frame) {
  KDXHDR& h = chart.hdr();
  // 720 units per 25 mm, the unit a metafile is drawn in; the placeable header holds 16 bits.
  const int16_t w = Size16(ChartUnits(h.widthMM, 720), "the metafile's width in units");
  const int16_t hgt = Size16(ChartUnits(h.heightMM, 720), "the metafile's height in units");
  HDC dc = CreateMetaFile(nullptr);
  h.hdc = dc;
  int16_t status = ShowChart(chart);
  h.hdc = 0;
  HMETAFILE metafile = CloseMetaFile(dc);
  if (status != 0 || !metafile) {
    if (metafile) DeleteMetaFile(metafile);
    ChartRefused(name, status);
  }
  struct Owned {
    HMETAFILE metafile;
    ~Owned() { DeleteMetaFile(metafile); }
  } owned{metafile};
  sink.Write([&](const std::string& fileName, std::string* error) {
    return win16::WritePlaceableMetaFile(metafile, fileName, RECT{0, 0, w, hgt}, win16::kUnitsPerInch720Per25Mm, error);
  });
  *frame = HitMapFrame{"wmf", "1/720 of 25 mm", w, hgt, 0, 0};
  return std::to_string(w) + "x" + std::to_string(hgt) + " units of 1/720 of 25 mm (" + std::to_string(h.widthMM) +
         " x " + std::to_string(h.heightMM) + " mm)";
}

// Whether KDX's own off-screen bitmap, written on the canvas, is the picture the copy onto a
// canvas gives: the chart is copied, the bitmap not kept, and the chart paints its whole bitmap
// in the canvas's colour before anything else, so what the bitmap held before does not show.
bool HandsItsBitmapBack(const KDXHDR& h) {
  return h.copyToTarget && !h.keepBitmap && h.clearBackground && (h.chartBackColor >> 24) == 0;
}

// Draws the chart onto a canvas of exactly `canvasW` x `canvasH` pixels (0: the chart's own
// size), centred, the rest in the chart's background; written to `sink` unless it is null.
std::string RenderBitmap(const Chart& chart, const std::string& name, int16_t canvasW, int16_t canvasH,
                         const Sink* sink, HitMapFrame* frame = nullptr) {
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  int16_t resX = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE));
  int16_t resY = static_cast<int16_t>(GetDeviceCaps(screen, VERTRES) * 25 / GetDeviceCaps(screen, VERTSIZE));
  if (h.useLogPixels) resX = resY = GetDeviceCaps(screen, LOGPIXELSX);
  int32_t w32 = ChartUnits(h.widthMM, resX), h32 = ChartUnits(h.heightMM, resY);
  if (w32 < 1 || w32 > 32767 || h32 < 1 || h32 > 32767) {
    ReleaseDC(0, screen);
    Size16(w32, "the picture's width in pixels");
    Size16(h32, "the picture's height in pixels");
  }
  int16_t w = static_cast<int16_t>(w32), hgt = static_cast<int16_t>(h32);
  int16_t cw = canvasW ? canvasW : w, ch = canvasH ? canvasH : hgt;
  const bool handBack = HandsItsBitmapBack(h);
  HDC dc = CreateCompatibleDC(screen);
  // Handed back, the chart's bitmap is the picture: the DC holds one colour pixel, so the bitmap
  // made compatible with it is in colour, and no canvas is made or copied.
  HBITMAP bitmap = handBack ? CreateCompatibleBitmap(screen, 1, 1) : CreateCompatibleBitmap(screen, cw, ch);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  if ((canvasW || canvasH) && !handBack) {
    RECT all{0, 0, cw, ch};
    HBRUSH back = CreateSolidBrush(h.clearBackground ? h.chartBackColor : RGB(255, 255, 255));
    FillRect(dc, &all, back);
    DeleteObject(back);
  }
  h.hdc = dc;
  h.originX = static_cast<int16_t>((cw - w) / 2);
  h.originY = static_cast<int16_t>((ch - hgt) / 2);
  const int16_t x = h.originX, y = h.originY;
  if (handBack) h.copyToTarget = 0, h.keepBitmap = 1;
  int16_t status = ShowChart(chart);
  HBITMAP chartBitmap = 0;
  if (handBack) {
    chartBitmap = h.hBitmap;
    h.hBitmap = 0;
    h.copyToTarget = 1, h.keepBitmap = 0;
  }
  h.hdc = 0;
  h.originX = h.originY = 0;
  SelectObject(dc, old);
  DeleteDC(dc);
  if (handBack) {
    DeleteObject(bitmap);
    bitmap = chartBitmap;
  }
  if (status != 0 || !bitmap) {
    if (bitmap) DeleteObject(bitmap);
    ChartRefused(name, status);
  }
  struct Owned {
    HBITMAP bitmap;
    ~Owned() { DeleteObject(bitmap); }
  } owned{bitmap};
  if (sink && handBack) {
    sink->Write([&](const std::string& fileName, std::string* error) {
      return win16::WriteBitmapPngOnCanvas(bitmap, cw, ch, x, y, h.chartBackColor, fileName, error);
    });
  } else if (sink) {
    sink->Write([&](const std::string& fileName, std::string* error) {
      return win16::WriteBitmapPng(bitmap, fileName, error);
    });
  }
  if (frame) *frame = HitMapFrame{"png", "pixels", cw, ch, x, y};
  return std::to_string(cw) + "x" + std::to_string(ch) + " pixels";
}

// Draws the chart as an HTML page: the display's picture of it drawn as SVG, in the pixels a PNG
// of the same options has, on a canvas of `canvasW` x `canvasH` (0: the chart's own size).
std::string RenderHtml(const Chart& chart, const std::string& name, int16_t canvasW, int16_t canvasH, const Sink& sink,
                       HitMapFrame* frame) {
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  const auto res = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE));
  const auto logPixels = static_cast<int16_t>(GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(0, screen);
  const int16_t chartRes = h.useLogPixels ? logPixels : res;
  const int16_t w = Size16(static_cast<int32_t>(h.widthMM) * 8 * chartRes / 200, "the picture's width in pixels");
  const int16_t hgt = Size16(static_cast<int32_t>(h.heightMM) * 8 * chartRes / 200, "the picture's height in pixels");
  // A printer of the display's resolution and logical inch whose whole pixels cover the chart.
  win16::VectorPrinterSettings picture{};
  picture.widthMm = static_cast<int16_t>(std::max<int32_t>(25, (int32_t(w) * 25 + res - 1) / res));
  picture.heightMm = static_cast<int16_t>(std::max<int32_t>(25, (int32_t(hgt) * 25 + res - 1) / res));
  picture.pixelsPer25Mm = res;
  picture.logPixels = logPixels;
  win16::SetVectorPrinter(picture);
  HDC dc = CreateDC("SVG", "KDX", nullptr, nullptr);
  win16::SetVectorPrinter(win16::VectorPrinterSettings{});
  if (!dc) throw Error(ErrorKind::Output, "the SVG printer is not available");
  struct Owned {
    HDC dc;
    ~Owned() { DeleteDC(dc); }
  } owned{dc};
  const int16_t cw = canvasW ? canvasW : w, ch = canvasH ? canvasH : hgt;
  *frame = HitMapFrame{"html", "pixels", cw, ch, (cw - w) / 2, (ch - hgt) / 2};
  const COLORREF background = h.clearBackground ? h.chartBackColor & 0x00FFFFFF : RGB(255, 255, 255);
  // The picture is drawn into the output's own file, which the page then replaces: what cannot
  // be written fails as the page would, naming it.
  sink.Write([&](const std::string& fileName, std::string* error) {
    return DrawPages(dc, {&chart}, {name}, "chart", fileName, error) &&
           EditFile(fileName,
                    [&](std::string& svg, std::string*) {
                      svg = HtmlPage(chart, svg, *frame, background);
                      return true;
                    },
                    error);
  });
  return std::to_string(cw) + "x" + std::to_string(ch) + " pixels, " + std::to_string(h.barCount) +
         (h.barCount == 1 ? " bar" : " bars");
}

// A display whose resolution is exactly `res` pixels per 25 mm, its logical inch scaled alike so
// the texts keep their size on the chart.
void UseResolution(const KDXHDR& h, int16_t res) {
  win16::DisplaySettings d = win16::GetDisplay();
  int32_t base = static_cast<int32_t>(d.width) * 25 / d.widthMm;
  d.logPixels = static_cast<int16_t>(h.useLogPixels ? res : static_cast<int32_t>(d.logPixels) * res / base);
  // Four times 25 mm across and down, so HORZRES * 25 / HORZSIZE is `res` itself.
  d.width = d.height = static_cast<int16_t>(4 * res);
  d.widthMm = d.heightMm = 100;
  win16::SetDisplay(d);
}

// The PNG canvas the options ask for, with the display set to the resolution that fills it; 0 x 0
// for the chart's own size.
void PngCanvas(const KDXHDR& h, const OutputOptions& o, int16_t* cw16, int16_t* ch16) {
  *cw16 = *ch16 = 0;
  if (!o.width && !o.height && !o.dpi) return;
  if (h.widthMM <= 0 || h.heightMM <= 0) throw Error(ErrorKind::Chart, "the chart has no size to scale");
  // The canvas is exactly what was asked; the chart fills it as far as whole pixels per 25 mm go.
  double wmm = h.widthMM, hmm = h.heightMM;
  int64_t cw = o.width, ch = o.height;
  if (o.dpi) cw = std::llround(wmm * o.dpi / 25.4), ch = std::llround(hmm * o.dpi / 25.4);
  else if (!ch) ch = std::llround(cw * hmm / wmm);
  else if (!cw) cw = std::llround(ch * wmm / hmm);
  if (cw < kMinPixels || ch < kMinPixels || cw > kMaxPixels || ch > kMaxPixels)
    throw Error(ErrorKind::Chart, "a picture of " + std::to_string(cw) + "x" + std::to_string(ch) +
                                      " pixels is outside " + std::to_string(kMinPixels) + ".." +
                                      std::to_string(kMaxPixels) + " on a side");
  int64_t res = std::min(cw * 25 / h.widthMM, ch * 25 / h.heightMM);
  if (res < 1) throw Error(ErrorKind::Chart, "the picture is too small for the chart");
  UseResolution(h, static_cast<int16_t>(res));
  *cw16 = static_cast<int16_t>(cw);
  *ch16 = static_cast<int16_t>(ch);
}

// A page's frame in the printer's units: 1/720 inch, the SVG's own units and a tenth of a PDF point.
void Framed(const PageFrame& page, const char* format, HitMapFrame* frame) {
  *frame = HitMapFrame{format, "1/720 inch", page.width, page.height, page.originX, page.originY};
}

void CheckBarCount(const KDXHDR& h, const std::string& name) {
  if (h.barCount > KDX_MAX_BARS)
    throw Error(ErrorKind::Chart, (name.empty() ? "" : name + ": ") + "the chart has " + std::to_string(h.barCount) +
                                      " bars, more than the " + std::to_string(KDX_MAX_BARS) + " a chart can draw");
}

// The one switch that picks the format; `frame` says where the drawing lies in the picture.
std::string Render(const Chart& chart, Format format, const OutputOptions& options, const std::string& name,
                   const Sink& sink, HitMapFrame* frame) {
  CheckOutputOptions(options, format);
  CheckBarCount(chart.hdr(), name);
  DrawingScope scope(chart);
  switch (format) {
    case Format::Png:
    case Format::Html: {
      int16_t cw = 0, ch = 0;
      PngCanvas(chart.hdr(), options, &cw, &ch);
      if (format == Format::Html) return RenderHtml(chart, name, cw, ch, sink, frame);
      return RenderBitmap(chart, name, cw, ch, &sink, frame);
    }
    case Format::Wmf:
      ApplySizeMm(chart.hdr(), options);
      return RenderMetafile(chart, name, sink, frame);
    case Format::Pdf:
    case Format::Svg: {
      ApplySizeMm(chart.hdr(), options);
      std::string document = sink.bytes ? "chart" : std::filesystem::path(sink.path).stem().string();
      const bool svg = format == Format::Svg;
      PageFrame page;
      if (!svg) {
        std::string line = WritePages({&chart}, {name}, false, options.paper, document, sink, &page);
        Framed(page, "pdf", frame);
        return line;
      }
      // The page gets the description a reader speaks after its title before it takes its place.
      std::string line = WritePages({&chart}, {name}, true, options.paper, document, sink, &page,
                                    [&](std::string& svgText, std::string*) {
                                      svgText = WithDescription(svgText, chart);
                                      return true;
                                    });
      Framed(page, "svg", frame);
      return line;
    }
  }
  throw Error(ErrorKind::Usage, "unknown format");
}

}  // namespace

const FormatInfo& InfoOf(Format format) {
  for (const FormatInfo& f : kFormats)
    if (f.format == format) return f;
  return kFormats[0];
}

const FormatInfo* FormatOf(const std::string& fileName) {
  size_t dot = fileName.find_last_of('.');
  size_t slash = fileName.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  const std::string ext = Lower(fileName.substr(dot));
  for (const FormatInfo& f : kFormats)
    if (ext == f.extension) return &f;
  return nullptr;
}

const FormatInfo* FormatNamed(const std::string& name) {
  for (const FormatInfo& f : kFormats)
    if (Lower(name) == f.name) return &f;
  return nullptr;
}

std::string FormatList() {
  std::string out;
  for (const FormatInfo& f : kFormats) out += (out.empty() ? "" : ", ") + std::string(f.name);
  return out;
}

const std::vector<OptionSpec>& OutputOptionSpecs() {
  static const std::vector<OptionSpec> specs = {
      {"width", "N",
       "the picture's width: PNG and HTML in pixels (16..8000); WMF, PDF and SVG the chart's width in millimetres "
       "(10..1100); "
       "the height in proportion unless given"},
      {"height", "N", "the picture's height, in the units of --width; the width in proportion unless given"},
      {"dpi", "N", "PNG and HTML only: pixels per inch of the chart's millimetres (10..2400), not with --width or --height"},
      {"paper", "NAME",
       "PDF and SVG only: a page of this paper with the chart centred (a3, a4, a5, letter, legal, each also "
       "NAME-landscape)"},
      {"hit-map", "FILE.json",
       "the picture's hit map: every bar face as drawn, in drawing order, in the picture's pixels (PNG, HTML) or "
       "units (1/720 inch for PDF and SVG, 1/720 of 25 mm for WMF); render writes it beside the picture, locate "
       "answers from it"},
  };
  return specs;
}

void SetOutputOption(OutputOptions& options, const std::string& name, const std::string& value) {
  if (name == "width") options.width = WholeNumber(name, value, 1, kMaxPixels);
  else if (name == "height") options.height = WholeNumber(name, value, 1, kMaxPixels);
  else if (name == "dpi") options.dpi = WholeNumber(name, value, kMinDpi, kMaxDpi);
  else if (name == "paper") {
    bool landscape = false;
    if (!FindPaper(value, &landscape))
      throw UsageError("unknown paper '" + value + "' for --paper; use " + PaperList() + ", each also with -landscape");
    options.paper = value;
  } else if (name == "hit-map") {
    if (value.empty() || value == "-") throw UsageError("--hit-map names the file to write the hit map into");
    options.hitMap = value;
  } else {
    throw UsageError("unknown output option '" + name + "'");
  }
}

void CheckOutputOptions(const OutputOptions& o, Format format) {
  const FormatInfo& f = InfoOf(format);
  std::string upper = f.name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (format == Format::Png || format == Format::Html) {
    if (!o.paper.empty()) throw UsageError("--paper is for PDF and SVG pages; a " + upper + " picture has no paper");
    if (o.dpi && (o.width || o.height)) throw UsageError("give --dpi, or --width and --height, not both");
    for (auto [value, option] : {std::pair{o.width, "width"}, std::pair{o.height, "height"}})
      if (value && (value < kMinPixels || value > kMaxPixels))
        throw UsageError(std::string("--") + option + " of a " + upper + " picture is in pixels, " + std::to_string(kMinPixels) +
                         ".." + std::to_string(kMaxPixels) + ", not " + std::to_string(value));
    return;
  }
  if (o.dpi) throw UsageError("--dpi is for PNG and HTML pictures; a " + upper + " file is sized in millimetres with --width");
  if (format == Format::Wmf && !o.paper.empty())
    throw UsageError("--paper is for PDF and SVG pages; a WMF picture has no paper");
  for (auto [value, option] : {std::pair{o.width, "width"}, std::pair{o.height, "height"}})
    if (value && (value < kMinMm || value > kMaxMm))
      throw UsageError(std::string("--") + option + " of " + (format == Format::Svg ? "an " : "a ") + upper +
                       " chart is in millimetres, " +
                       std::to_string(kMinMm) + ".." + std::to_string(kMaxMm) + ", not " + std::to_string(value));
}

bool PaperSize(const std::string& name, int* widthMm, int* heightMm) {
  bool landscape = false;
  const Paper* p = FindPaper(name, &landscape);
  if (!p) return false;
  *widthMm = landscape ? p->HeightMm() : p->WidthMm();
  *heightMm = landscape ? p->WidthMm() : p->HeightMm();
  return true;
}

std::unique_ptr<Chart> LoadInput(const std::string& path, const ImportOptions& import, ImportReport* report) {
  auto data = [&](ImportResult r) {
    if (report) *report = r.report;
    return std::move(r.chart);
  };
  if (IsDataFile(path)) return data(ImportDataFile(path, import));
  const FormatInfo* picture = FormatOf(path);
  if (path != "-" && path.size() > 5 && Lower(path.substr(path.size() - 5)) == ".json") return LoadChartFile(path);
  if (picture) throw Error(ErrorKind::Input, path + " is a picture (" + picture->extension + "), not a chart or data file");
  // No extension that tells: a chart file starts with '{', anything else is data.
  const std::string name = path == "-" ? "standard input" : path;
  std::string text = ReadInputFile(path, "input");
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '{') return ParseChart(text, name);
  return data(ImportDataText(std::move(text), name, import));
}

std::string RenderToFile(const Chart& chart, Format format, const OutputOptions& options, const std::string& out,
                         const OutputRules& rules) {
  const std::string name = rules.inputs.empty() ? "" : rules.inputs[0];
  if (!options.hitMap.empty() && options.hitMap == out)
    throw UsageError("--hit-map " + options.hitMap + " is the picture's own file; give the hit map a name of its own");
  HitMapFrame frame;
  std::string line = Render(chart, format, options, name, Sink{out, rules, nullptr}, &frame);
  if (options.hitMap.empty()) return line;
  // The map is of the picture just written; it must not take the place of an input or of it.
  OutputRules mapRules = rules;
  if (out != "-") mapRules.inputs.push_back(out);
  WriteOutputText(options.hitMap, HitMapJson(chart.hdr(), frame), mapRules);
  return line + "; hit map " + options.hitMap + ": " + std::to_string(chart.hdr().positionCount) + " faces";
}

std::string RenderToBytes(const Chart& chart, Format format, const OutputOptions& options, std::string* hitMap) {
  if (!options.hitMap.empty()) throw UsageError("--hit-map writes a file beside a picture written to a file");
  std::string bytes;
  HitMapFrame frame;
  Render(chart, format, options, "", Sink{"", {}, &bytes}, &frame);
  if (hitMap) *hitMap = HitMapJson(chart.hdr(), frame);
  return bytes;
}

std::string PrintToFile(const std::vector<const Chart*>& charts, const std::vector<std::string>& names,
                        const OutputOptions& options, const std::string& out, const OutputRules& rules) {
  if (charts.empty()) throw UsageError("no charts to print");
  CheckOutputOptions(options, Format::Pdf);
  if (!options.hitMap.empty()) throw UsageError("--hit-map is for one picture; a printed document has a page for each chart");
  std::vector<std::unique_ptr<DrawingScope>> scopes;
  for (size_t i = 0; i < charts.size(); ++i) {
    CheckBarCount(charts[i]->hdr(), names[i]);
    scopes.push_back(std::make_unique<DrawingScope>(*charts[i]));
    ApplySizeMm(charts[i]->hdr(), options);
  }
  const std::string document = out == "-" ? "charts" : std::filesystem::path(out).stem().string();
  return WritePages(charts, names, false, options.paper.empty() ? "a4" : options.paper, document, Sink{out, rules, nullptr});
}

int16_t LocateInHitMapFile(const std::string& hitMap, int16_t x, int16_t y) {
  return LocateInHitMap(ReadInputFile(hitMap, "hit map", kMaxHitMapBytes), hitMap, x, y);
}

int16_t LocateBar(const Chart& chart, const OutputOptions& options, int16_t x, int16_t y) {
  if (!options.hitMap.empty()) throw UsageError("--hit-map answers from the map alone; give no chart with it");
  CheckOutputOptions(options, Format::Png);
  CheckBarCount(chart.hdr(), "");
  DrawingScope scope(chart);
  int16_t cw = 0, ch = 0;
  PngCanvas(chart.hdr(), options, &cw, &ch);
  RenderBitmap(chart, "", cw, ch, nullptr);
  // The position block is in the canvas's pixels: the chart was drawn at its corner on it.
  return LOCATEKDX(chart.header(), x, y);
}

std::vector<std::string> BatchOutputs(const std::vector<std::string>& inputs, const std::string& dir, Format format) {
  std::vector<std::string> outputs;
  std::map<std::string, size_t> taken;
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::string out = (std::filesystem::path(dir) / std::filesystem::path(inputs[i]).stem()).string() + InfoOf(format).extension;
    auto [at, fresh] = taken.emplace(out, i);
    if (!fresh)
      throw UsageError(inputs[at->second] + " and " + inputs[i] + " would both be drawn into " + out +
                       "; give inputs of different names, or draw them into different folders");
    outputs.push_back(out);
  }
  return outputs;
}

std::vector<BatchResult> RenderBatch(const std::vector<std::string>& inputs, const std::string& dir, Format format,
                                     const OutputOptions& options, int jobs,
                                     const std::function<void(const BatchResult&, size_t, size_t)>& progress,
                                     const ImportOptions& import) {
  CheckOutputOptions(options, format);
  if (!options.hitMap.empty()) throw UsageError("--hit-map names one file, for one picture; it cannot go with -o DIR");
  const std::vector<std::string> outputs = BatchOutputs(inputs, dir, format);
  std::vector<BatchResult> results(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) results[i].input = inputs[i], results[i].output = outputs[i];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw Error(ErrorKind::Output, "cannot make the folder " + dir + ": " + ec.message());
  auto one = [&](size_t i) {
    BatchResult& r = results[i];
    try {
      auto chart = LoadInput(r.input, import);
      r.message = RenderToFile(*chart, format, options, r.output, {true, {r.input}});
      r.ok = true;
    } catch (const std::exception& e) {
      r.message = e.what();
    }
  };
  if (jobs <= 1 || inputs.size() <= 1) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      one(i);
      if (progress) progress(results[i], i + 1, inputs.size());
    }
    return results;
  }
  // Workers take every jobs-th input and report each as one line "index ok message" through a
  // pipe; a line shorter than PIPE_BUF is written whole.
  int fds[2];
  if (pipe(fds) != 0) throw Error(ErrorKind::Output, std::string("cannot make a pipe for the workers: ") + std::strerror(errno));
  std::fflush(nullptr);
  std::vector<pid_t> workers;
  for (int k = 0; k < jobs && static_cast<size_t>(k) < inputs.size(); ++k) {
    pid_t pid = fork();
    if (pid < 0) break;
    if (pid == 0) {
      // A batch ended by a signal ends its workers too, each leaving nothing behind.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() == 1) _exit(1);
      close(fds[0]);
      for (size_t i = static_cast<size_t>(k); i < inputs.size(); i += static_cast<size_t>(jobs)) {
        one(i);
        std::string msg = results[i].message.substr(0, 400);
        for (char& c : msg)
          if (c == '\n') c = ' ';
        std::string line = std::to_string(i) + (results[i].ok ? " 1 " : " 0 ") + msg + "\n";
        if (write(fds[1], line.data(), line.size()) < 0) break;
      }
      std::fflush(nullptr);
      _exit(0);
    }
    workers.push_back(pid);
  }
  close(fds[1]);
  if (workers.empty()) throw Error(ErrorKind::Output, "cannot start worker processes");
  std::vector<bool> seen(inputs.size());
  size_t done = 0;
  std::string buffer;
  char chunk[4096];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR);) {
    if (n < 0) continue;
    buffer.append(chunk, static_cast<size_t>(n));
    for (size_t eol; (eol = buffer.find('\n')) != std::string::npos; buffer.erase(0, eol + 1)) {
      std::istringstream line(buffer.substr(0, eol));
      size_t i;
      int ok;
      if (!(line >> i >> ok) || i >= inputs.size()) continue;
      std::string msg;
      std::getline(line >> std::ws, msg);
      results[i].ok = ok == 1;
      results[i].message = msg;
      seen[i] = true;
      if (progress) progress(results[i], ++done, inputs.size());
    }
  }
  close(fds[0]);
  for (pid_t pid : workers) waitpid(pid, nullptr, 0);
  for (size_t i = 0; i < inputs.size(); ++i)
    if (!seen[i]) {
      results[i].ok = false;
      results[i].message = "its worker ended before drawing it";
      if (progress) progress(results[i], ++done, inputs.size());
    }
  return results;
}

}  // namespace kdxfront
