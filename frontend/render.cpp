// Drawing charts to files as a host does: on a memory bitmap, or into a metafile.
#include "frontend/render.h"

#include "frontend/host.h"
#include "frontend/import.h"
#include "frontend/pages.h"

#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace kdxfront {
namespace {

constexpr int kMaxDrawnBars = 200;

const FormatInfo kFormats[] = {
    {".png", Format::Png, true},
    {".wmf", Format::Wmf, true},
    {".pdf", Format::Pdf, true},
    {".svg", Format::Svg, true},
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A size in pixels or units, computed in 32 bits, as the 16 bits a bitmap or a placeable header
// holds; refused when it does not fit.
int16_t Size16(int32_t value, const std::string& what) {
  if (value < 1 || value > 32767)
    throw std::runtime_error(what + " would be " + std::to_string(value) + ", outside 1..32767");
  return static_cast<int16_t>(value);
}

// Writes the bitmap as PNG straight from its pixels, with no copy of them, then deletes it.
void WriteBitmap(HBITMAP bitmap, const std::string& out, const OutputRules& rules) {
  struct Owned {
    HBITMAP bitmap;
    ~Owned() { DeleteObject(bitmap); }
  } owned{bitmap};
  WriteOutputFile(out, [&](const std::string& name, std::string* error) { return win16::WriteBitmapPng(bitmap, name, error); },
                  rules);
}

// Plays a metafile drawn at 720 units per 25 mm onto a bitmap `width` pixels wide.
void PlayToPng(HMETAFILE metafile, int16_t unitsWide, int16_t unitsHigh, int16_t width, const std::string& out,
               const OutputRules& rules) {
  int16_t height = Size16(static_cast<int32_t>(unitsHigh) * width / unitsWide, "the played picture's height");
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, unitsWide, unitsHigh);
  SetViewportExt(dc, width, height);
  PlayMetaFile(dc, metafile);
  SelectObject(dc, old);
  DeleteDC(dc);
  WriteBitmap(bitmap, out, rules);
}

[[noreturn]] void DrawingFailed(int16_t status) {
  throw std::runtime_error("SHOWKDX returned " + std::to_string(status) + " (see the message above); nothing written");
}

// Draws the chart into a metafile, as a host copying to the clipboard or a document would.
std::string RenderMetafile(const Chart& chart, const std::string& out, int16_t playWidth, const OutputRules& rules) {
  KDXHDR& h = chart.hdr();
  // 720 units per 25 mm, the unit a metafile is drawn in; the placeable header holds 16 bits.
  const int16_t w = Size16(static_cast<int32_t>(h.widthMM) * 8 * 720 / 200, "the metafile's width in units");
  const int16_t hgt = Size16(static_cast<int32_t>(h.heightMM) * 8 * 720 / 200, "the metafile's height in units");
  HDC dc = CreateMetaFile(nullptr);
  h.hdc = dc;
  int16_t status = ShowChart(chart);
  h.hdc = 0;
  HMETAFILE metafile = CloseMetaFile(dc);
  if (status != 0 || !metafile) {
    if (metafile) DeleteMetaFile(metafile);
    DrawingFailed(status);
  }
  try {
    WriteOutputFile(
        out,
        [&](const std::string& name, std::string* error) {
          return win16::WritePlaceableMetaFile(metafile, name, RECT{0, 0, w, hgt}, win16::kUnitsPerInch720Per25Mm, error);
        },
        rules);
    if (playWidth > 0) PlayToPng(metafile, w, hgt, playWidth, out + ".png", rules);
  } catch (...) {
    DeleteMetaFile(metafile);
    throw;
  }
  DeleteMetaFile(metafile);
  char line[160];
  std::snprintf(line, sizeof line, "%dx%d units of 1/720 of 25 mm, %d faces recorded", w, hgt, h.positionCount);
  return line;
}

// Whether KDX's own off-screen bitmap, written on the canvas, is the picture the copy onto a
// canvas gives: the chart is copied, the bitmap not kept, and the chart paints its whole bitmap
// in the canvas's colour before anything else, so what the bitmap held before does not show.
bool HandsItsBitmapBack(const KDXHDR& h) {
  return h.copyToTarget && !h.keepBitmap && h.clearBackground && (h.chartBackColor >> 24) == 0;
}

// Draws the chart at `res` pixels per 25 mm onto a canvas of exactly `canvasW` x `canvasH`
// pixels (0: the chart's own size), centred, the rest in the chart's background.
std::string RenderBitmap(const Chart& chart, const std::string& out, int16_t canvasW, int16_t canvasH,
                         const OutputRules& rules) {
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  int16_t resX = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE));
  int16_t resY = static_cast<int16_t>(GetDeviceCaps(screen, VERTRES) * 25 / GetDeviceCaps(screen, VERTSIZE));
  if (h.useLogPixels) resX = resY = GetDeviceCaps(screen, LOGPIXELSX);
  int32_t w32 = static_cast<int32_t>(h.widthMM) * 8 * resX / 200, h32 = static_cast<int32_t>(h.heightMM) * 8 * resY / 200;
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
    DrawingFailed(status);
  }
  if (out.empty()) {
    DeleteObject(bitmap);
  } else if (handBack) {
    struct Owned {
      HBITMAP bitmap;
      ~Owned() { DeleteObject(bitmap); }
    } owned{bitmap};
    WriteOutputFile(
        out,
        [&](const std::string& name, std::string* error) {
          return win16::WriteBitmapPngOnCanvas(bitmap, cw, ch, x, y, h.chartBackColor, name, error);
        },
        rules);
  } else {
    WriteBitmap(bitmap, out, rules);
  }
  char line[160];
  std::snprintf(line, sizeof line, "%dx%d pixels, %d faces recorded", cw, ch, h.positionCount);
  return line;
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

}  // namespace

const FormatInfo* FormatOf(const std::string& name) {
  size_t dot = name.find_last_of('.');
  size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  const std::string ext = Lower(name.substr(dot));
  for (const FormatInfo& f : kFormats)
    if (ext == f.extension) return &f;
  return nullptr;
}

const FormatInfo* FormatNamed(const std::string& name) { return FormatOf("." + name); }

std::string FormatList() {
  std::string out;
  for (const FormatInfo& f : kFormats)
    if (f.available) out += (out.empty() ? "" : ", ") + std::string(f.extension);
  return out;
}

std::unique_ptr<Chart> LoadInput(const std::string& path) {
  if (path == "-") {
    std::string text = ReadInputFile("-", "chart file");
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '{') return ParseChart(text, "standard input");
    return ChartFromData(text, "standard input");
  }
  if (IsDataFile(path)) return LoadDataFile(path);
  return LoadChartFile(path);
}

std::string RenderChart(const Chart& chart, const std::string& out, const FormatInfo& format, const RenderSize& size,
                        const OutputRules& rules) {
  const KDXHDR& h = chart.hdr();
  if (h.barCount > kMaxDrawnBars)
    throw std::runtime_error("the chart has " + std::to_string(h.barCount) + " bars, more than the " +
                             std::to_string(kMaxDrawnBars) + " a chart can draw");
  if (!format.available)
    throw std::runtime_error(std::string(format.extension) + " output is not available yet; use " + FormatList());
  if (format.format == Format::Wmf) return RenderMetafile(chart, out, static_cast<int16_t>(size.width), rules);
  if (format.format == Format::Pdf || format.format == Format::Svg) {
    // A page's own options (--width in millimetres, --paper) belong to kdx render CHART OUT.pdf.
    if (size.width || size.height || size.dpi)
      throw std::runtime_error("a PDF or SVG page is sized in millimetres: kdx render CHART OUT.pdf --width MM");
    VectorOptions page;
    page.svg = format.format == Format::Svg;
    WriteVector(chart, out, page, rules);
    return "a page of " + std::to_string(h.widthMM) + " x " + std::to_string(h.heightMM) + " mm";
  }
  if (!size.width && !size.height && !size.dpi) return RenderBitmap(chart, out, 0, 0, rules);
  if (h.widthMM <= 0 || h.heightMM <= 0) throw std::runtime_error("the chart has no size to scale");
  // The canvas is exactly what was asked; the chart fills it as far as whole pixels per 25 mm go.
  double wmm = h.widthMM, hmm = h.heightMM;
  int64_t cw = size.width, ch = size.height;
  if (size.dpi) cw = std::llround(wmm * size.dpi / 25.4), ch = std::llround(hmm * size.dpi / 25.4);
  else if (!ch) ch = std::llround(cw * hmm / wmm);
  else if (!cw) cw = std::llround(ch * wmm / hmm);
  if (cw < 16 || ch < 16 || cw > 8000 || ch > 8000)
    throw std::runtime_error("a picture of " + std::to_string(cw) + "x" + std::to_string(ch) +
                             " pixels is outside 16..8000 on a side");
  int64_t res = std::min(cw * 25 / h.widthMM, ch * 25 / h.heightMM);
  if (res < 1) throw std::runtime_error("the picture is too small for the chart");
  UseResolution(h, static_cast<int16_t>(res));
  return RenderBitmap(chart, out, static_cast<int16_t>(cw), static_cast<int16_t>(ch), rules);
}

std::vector<BatchResult> RenderBatch(const std::vector<std::string>& inputs, const std::string& dir,
                                     const FormatInfo& format, const RenderSize& size, int jobs,
                                     const std::function<void(const BatchResult&, size_t, size_t)>& progress) {
  std::vector<BatchResult> results(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::filesystem::path in = inputs[i];
    results[i].input = inputs[i];
    results[i].output = (std::filesystem::path(dir) / in.stem()).string() + format.extension;
  }
  auto one = [&](size_t i) {
    BatchResult& r = results[i];
    try {
      auto chart = LoadInput(r.input);
      r.message = RenderChart(*chart, r.output, format, size, {true, {r.input}});
      r.ok = true;
    } catch (const std::exception& e) {
      r.message = e.what();
    }
  };
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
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
  if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for the workers");
  std::fflush(nullptr);
  std::vector<pid_t> workers;
  for (int k = 0; k < jobs && static_cast<size_t>(k) < inputs.size(); ++k) {
    pid_t pid = fork();
    if (pid < 0) break;
    if (pid == 0) {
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
  if (workers.empty()) throw std::runtime_error("cannot start worker processes");
  std::vector<bool> seen(inputs.size());
  size_t done = 0;
  std::string buffer;
  char chunk[4096];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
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
