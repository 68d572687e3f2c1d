// The kdx command: a host of the KDX library.
#include "tools/kdx/chartfile.h"
#include "tools/kdx/fields.h"
#include "tools/kdx/host.h"
#include "tools/kdx/sample.h"
#include "tools/kdx/vector_output.h"
#include "tools/kdx/viewer.h"

#include "kdx/kdx.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kdx demo [OUT.png]\n"
               "                         draw the sample chart in a window on the screen, as a host\n"
               "                         paints it, and write the screen (default kdx-demo.png)\n"
               "       kdx defaults      print a chart header, a bar and a legend entry as the\n"
               "                         library's initialisers set them\n"
               "       kdx print CHART   print the records a chart file describes\n"
               "       kdx new CHART     write a chart file with the library's defaults\n"
               "       kdx render CHART OUT.png|OUT.wmf [WIDTH]\n"
               "                         draw a chart file on a memory bitmap and write it as PNG,\n"
               "                         or into a metafile written as a placeable WMF file; a width\n"
               "                         sets the PNG's size, or plays the metafile back into\n"
               "                         OUT.wmf.png at that width\n"
               "       kdx render CHART OUT.pdf|OUT.svg [--width MM] [--paper NAME]\n"
               "                         draw a chart file on a page of a PDF or SVG file, the page\n"
               "                         the chart's size or paper (a4, letter, ..., a4-landscape)\n"
               "       kdx print CHART... -o OUT.pdf [--width MM] [--paper NAME]\n"
               "                         print charts into one PDF file, a page each (A4 unless named)\n"
               "       kdx edit CHART --script STEPS [--out CHART2]\n"
               "                         run the editor's dialogs on a chart, driven by a script of\n"
               "                         steps; on OK write the chart back (or to CHART2)\n"
               "       kdx view CHART [SCALE]\n"
               "                         show the chart in a window: click a bar to name it, E to\n"
               "                         edit it through the dialogs, S to save, Q to quit\n"
               "       kdx locate CHART X Y\n"
               "                         draw the chart, then print the bar under the point, or -1\n");
  return 2;
}

int Defaults() {
  // A host keeps its records in global memory and hands KDX far pointers to them.
  FARPTR header = kdxtool::NewHostBlock(sizeof(KDXHDR));
  FARPTR bar = kdxtool::NewHostBlock(sizeof(KDXBAR));
  FARPTR legend = kdxtool::NewHostBlock(sizeof(KDXLEGEND));
  INITKDXHDR(header);
  INITKDX(bar);
  INITKDXLEGEND(legend);
  std::printf("KDXHDR (%zu bytes)\n%s\n", sizeof(KDXHDR),
              kdxtool::DescribeRecord(win16::ResolveFar<KDXHDR>(header), kdxtool::HeaderFields(), 2).c_str());
  std::printf("KDXBAR (%zu bytes)\n%s\n", sizeof(KDXBAR),
              kdxtool::DescribeRecord(win16::ResolveFar<KDXBAR>(bar), kdxtool::BarFields(), 2).c_str());
  std::printf("KDXLEGEND (%zu bytes)\n%s", sizeof(KDXLEGEND),
              kdxtool::DescribeRecord(win16::ResolveFar<KDXLEGEND>(legend), kdxtool::LegendFields(), 2).c_str());
  kdxtool::FreeHostBlock(legend);
  kdxtool::FreeHostBlock(bar);
  kdxtool::FreeHostBlock(header);
  return 0;
}

void PrintChart(const kdxtool::Chart& chart) {
  const KDXHDR& h = chart.hdr();
  std::printf("KDXHDR\n%s", kdxtool::DescribeRecord(&h, kdxtool::HeaderFields(), 2).c_str());
  for (int16_t i = 0; i < h.barCount; ++i)
    std::printf("KDXBAR %d\n%s", i + 1, kdxtool::DescribeRecord(&chart.bar(i), kdxtool::BarFields(), 2).c_str());
  for (int16_t i = 0; i < h.legendCount; ++i)
    std::printf("KDXLEGEND %d\n%s", i + 1,
                kdxtool::DescribeRecord(&chart.legend(i), kdxtool::LegendFields(), 2).c_str());
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Plays a metafile drawn at 720 units per 25 mm onto a bitmap `width` pixels wide.
bool PlayToPng(HMETAFILE metafile, int16_t unitsWide, int16_t unitsHigh, int16_t width, const std::string& out,
               std::string* error) {
  int16_t height = static_cast<int16_t>(static_cast<int32_t>(unitsHigh) * width / unitsWide);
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
  bool written = win16::WritePng(win16::GetBitmapPixels(bitmap), out, error);
  DeleteObject(bitmap);
  return written;
}

// Draws the chart into a metafile, as a host copying to the clipboard or a document would.
int RenderMetafile(const kdxtool::Chart& chart, const std::string& out, int16_t playWidth) {
  KDXHDR& h = chart.hdr();
  HDC dc = CreateMetaFile(nullptr);
  h.hdc = dc;
  int16_t status = SHOWKDX(chart.header());
  h.hdc = 0;
  HMETAFILE metafile = CloseMetaFile(dc);
  if (status != 0 || !metafile) {
    if (metafile) DeleteMetaFile(metafile);
    std::fprintf(stderr, "kdx: SHOWKDX returned %d; nothing written\n", status);
    return 1;
  }
  // 720 units per 25 mm, the unit a metafile is drawn in.
  int16_t w = static_cast<int16_t>(h.widthMM * 8 * 720 / 200), hgt = static_cast<int16_t>(h.heightMM * 8 * 720 / 200);
  std::string error;
  bool ok = win16::WritePlaceableMetaFile(metafile, out, RECT{0, 0, w, hgt}, win16::kUnitsPerInch720Per25Mm, &error);
  if (ok && playWidth > 0) ok = PlayToPng(metafile, w, hgt, playWidth, out + ".png", &error);
  DeleteMetaFile(metafile);
  if (!ok) {
    std::fprintf(stderr, "kdx: cannot write %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: %dx%d units of 1/720 of 25 mm, %d faces recorded\n", out.c_str(), w, hgt, h.positionCount);
  return 0;
}

// A display of the default's proportions on which the chart comes out `width` pixels wide, its
// logical inch scaled alike so the texts keep their size on the chart.
void ScaleDisplayFor(const KDXHDR& h, int width) {
  win16::DisplaySettings d = win16::GetDisplay();
  int32_t chartPixels = static_cast<int32_t>(h.widthMM) * 8 * d.width * 25 / d.widthMm / 200;
  if (chartPixels <= 0) return;
  d.width = static_cast<int16_t>(static_cast<int32_t>(d.width) * width / chartPixels + 1);
  d.height = static_cast<int16_t>(static_cast<int32_t>(d.height) * width / chartPixels + 1);
  d.logPixels = static_cast<int16_t>(static_cast<int32_t>(d.logPixels) * width / chartPixels);
  win16::SetDisplay(d);
}

// Draws the chart onto a bitmap of its own size, as a host window's paint would; an empty
// output name draws without writing.
int Render(const kdxtool::Chart& chart, const std::string& out) {
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  int16_t resX = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE));
  int16_t resY = static_cast<int16_t>(GetDeviceCaps(screen, VERTRES) * 25 / GetDeviceCaps(screen, VERTSIZE));
  if (h.useLogPixels) resX = resY = GetDeviceCaps(screen, LOGPIXELSX);
  int16_t w = static_cast<int16_t>(h.widthMM * 8 * resX / 200), hgt = static_cast<int16_t>(h.heightMM * 8 * resY / 200);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, hgt);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  h.hdc = dc;
  h.originX = h.originY = 0;
  int16_t status = SHOWKDX(chart.header());
  h.hdc = 0;
  SelectObject(dc, old);
  DeleteDC(dc);
  std::string error;
  bool written = status == 0 && (out.empty() || win16::WritePng(win16::GetBitmapPixels(bitmap), out, &error));
  DeleteObject(bitmap);
  if (status != 0) {
    std::fprintf(stderr, "kdx: SHOWKDX returned %d; nothing written\n", status);
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "kdx: cannot write %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  if (!out.empty()) std::printf("%s: %dx%d pixels, %d faces recorded\n", out.c_str(), w, hgt, h.positionCount);
  return 0;
}

// A host window painting the sample chart: its window DC, the chart's corner in the client area,
// the chart drawn off-screen and copied in one piece; then a click on a bar is located.
int Demo(const std::string& out) {
  auto chart = kdxtool::SampleChart();
  KDXHDR& h = chart->hdr();
  HWND window = CreateWindow("KDXDEMO", "KDX sample chart", WS_OVERLAPPEDWINDOW, 60, 20, 500, 450, 0, 0, 0, 0);
  ShowWindow(window, SW_SHOWNORMAL);
  int16_t status = kdxtool::PaintChartInWindow(*chart, window);
  if (status != 0) {
    DestroyWindow(window);
    std::fprintf(stderr, "kdx: SHOWKDX returned %d\n", status);
    return 1;
  }
  std::printf("Drew the sample chart: %d bars, %d faces recorded for hit testing.\n", h.barCount, h.positionCount);
  // A click in the middle of the third bar's last face, taken relative to the chart's corner.
  const KDXPOS* entries = win16::ResolveFar<const KDXPOS>(h.positions, static_cast<DWORD>(h.positionCount));
  for (int16_t i = static_cast<int16_t>(h.positionCount - 1); i >= 0; --i) {
    if (entries[i].id != 2) continue;
    int32_t x = 0, y = 0;
    for (int k = 0; k < 4; ++k) x += entries[i].geometry[2 * k], y += entries[i].geometry[2 * k + 1];
    int16_t cx = static_cast<int16_t>(x / 4), cy = static_cast<int16_t>(y / 4);
    std::printf("A click at (%d, %d) of the chart finds bar index %d.\n", cx, cy, LOCATEKDX(chart->header(), cx, cy));
    break;
  }
  std::string error;
  bool written = win16::WritePng(win16::GetScreenPixels(), out, &error);
  DestroyWindow(window);
  if (!written) {
    std::fprintf(stderr, "kdx: cannot write %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  std::printf("Wrote the screen to %s.\n", out.c_str());
  return 0;
}

// The editor on a chart file, its dialogs answered by a script; the file changes only on OK.
int Edit(const std::string& path, const std::string& scriptPath, const std::string& out) {
  std::ifstream in(scriptPath);
  if (!in) {
    std::fprintf(stderr, "kdx: cannot open script %s\n", scriptPath.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  win16::ScriptDriver script;
  std::string error;
  if (!script.Parse(text.str(), &error)) {
    std::fprintf(stderr, "kdx: %s: %s\n", scriptPath.c_str(), error.c_str());
    return 1;
  }
  auto chart = kdxtool::LoadChartFile(path);
  int16_t result;
  try {
    win16::InputDriverScope scope(script);
    result = EDITKDX(chart->header());
  } catch (const win16::ScriptError& e) {
    std::fprintf(stderr, "kdx: %s: %s; nothing written\n", scriptPath.c_str(), e.what());
    return 1;
  }
  const char* meaning = result == 1 ? "OK" : result == 0 ? "cancelled" : result == 8 ? "out of memory" : "no dialog";
  std::printf("EDITKDX returned %d (%s)\n", result, meaning);
  if (result != 1) return result == 0 ? 0 : 1;
  kdxtool::SaveChartFile(*chart, out.empty() ? path : out);
  std::printf("Wrote %s.\n", (out.empty() ? path : out).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  win16::SetTaskName("KDXTOOL");
  if (argc < 2) return Usage();
  std::string command = argv[1];
  try {
    if (kdxtool::WantsVectorOutput(argc, argv)) return kdxtool::VectorCommand(argc, argv);
    if (command == "defaults" && argc == 2) return Defaults();
    if (command == "edit" && (argc == 5 || argc == 7) && std::string(argv[3]) == "--script" &&
        (argc == 5 || std::string(argv[5]) == "--out"))
      return Edit(argv[2], argv[4], argc == 7 ? argv[6] : "");
    if (command == "view" && (argc == 3 || argc == 4))
      return kdxtool::View(argv[2], argc == 4 ? std::atoi(argv[3]) : 1, std::getenv("KDX_VIEW_FRAMES") ? std::atoi(std::getenv("KDX_VIEW_FRAMES")) : 0);
    if (command == "demo" && argc <= 3) return Demo(argc == 3 ? argv[2] : "kdx-demo.png");
    if (command == "render" && (argc == 4 || argc == 5)) {
      std::string out = argv[3];
      auto chart = kdxtool::LoadChartFile(argv[2]);
      int width = argc == 5 ? std::atoi(argv[4]) : 0;
      if (argc == 5 && (width < 16 || width > 8000)) {
        std::fprintf(stderr, "kdx: width %s is outside 16..8000 pixels\n", argv[4]);
        return 2;
      }
      if (EndsWith(out, ".wmf")) return RenderMetafile(*chart, out, static_cast<int16_t>(width));
      if (width) ScaleDisplayFor(chart->hdr(), width);
      return Render(*chart, out);
    }
    if (command == "locate" && argc == 5) {
      auto chart = kdxtool::LoadChartFile(argv[2]);
      if (int rc = Render(*chart, "")) return rc;
      std::printf("%d\n", LOCATEKDX(chart->header(), static_cast<int16_t>(std::atoi(argv[3])),
                                     static_cast<int16_t>(std::atoi(argv[4]))));
      return 0;
    }
    if (argc != 3) return Usage();
    if (command == "print") {
      PrintChart(*kdxtool::LoadChartFile(argv[2]));
      return 0;
    }
    if (command == "new") {
      kdxtool::SaveChartFile(kdxtool::Chart(0, 0), argv[2]);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kdx: %s\n", e.what());
    return 1;
  }
  return Usage();
}
