// The speed table's in-process rows: the 200-bar chart file drawn on a display bitmap as
// `kdx render CHART OUT.png 567` draws it, on a 300-dpi A4 page, that page written as PNG, and
// LOCATEKDX misses over every entry.
#include "kdx/kdx.h"
#include "frontend/chartfile.h"
#include "win16_gdi_layer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>


namespace {

// Times single steps of drawing, printing, saving, searching and loading a chart, keeping the
// set-up outside the measured loops. DisplayBitmap and PrinterPage own the drawing targets: their
// constructors leave a DC ready to draw on and their destructors release it, so a benchmark holds
// one for its whole run and points the chart's hdc at it. The display size is shared by the
// process, so DisplayBitmap restores the default when it goes. Page files use the one name that
// TempPng builds and are removed afterwards.
std::unique_ptr<kdxfront::Chart> BenchChart(const char* name) {
  return kdxfront::LoadChartFile(std::string(KDX_SOURCE_DIR "/bench/") + name);
}

std::string TempPng() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, since it would otherwise put the file in the root directory.
  return std::string(dir && *dir ? dir : "/tmp") + "/kdx_bench_page.png";
}

// The display `kdx render` sets for a width: the chart comes out `width` pixels wide.
void ScaleDisplayFor(const KDXHDR& h, int width) {
  // Starts from the default settings, not the current ones, so repeated calls do not compound
  // their scaling.
  win16::DisplaySettings d;
  // Multiplying before dividing keeps precision and needs 32 bits. A 100 mm chart on a display 640
  // pixels and 160 mm wide gives 400 chart pixels; asking for 567 then makes the display 640 * 567
  // / 400 + 1 = 908 pixels wide.
  int32_t chartPixels = static_cast<int32_t>(h.widthMM) * 8 * d.width * 25 / d.widthMm / 200;
  d.width = static_cast<int16_t>(static_cast<int32_t>(d.width) * width / chartPixels + 1);
  d.height = static_cast<int16_t>(static_cast<int32_t>(d.height) * width / chartPixels + 1);
  d.logPixels = static_cast<int16_t>(static_cast<int32_t>(d.logPixels) * width / chartPixels);
  win16::SetDisplay(d);
}

struct DisplayBitmap {
  explicit DisplayBitmap(const KDXHDR& h, int chartWidth = 567) {
    // The display has to be set before GetDC, because the resolution and the compatible bitmap
    // below are taken from that screen.
    ScaleDisplayFor(h, chartWidth);
    HDC screen = GetDC(0);
    // Pixels per 25 mm, which is why the sizes below use 8 / 200, or 1 / 25: 100 mm at a
    // resolution of 100 comes to 400 pixels.
    int16_t resX = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE));
    int16_t resY = static_cast<int16_t>(GetDeviceCaps(screen, VERTRES) * 25 / GetDeviceCaps(screen, VERTSIZE));
    width = static_cast<int16_t>(h.widthMM * 8 * resX / 200);
    height = static_cast<int16_t>(h.heightMM * 8 * resY / 200);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    old = SelectObject(dc, bitmap);
  }
  ~DisplayBitmap() {
    // The old bitmap goes back first, since GDI does not delete a bitmap properly while a DC still
    // has it selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    win16::SetDisplay(win16::DisplaySettings{});
  }
  int16_t width = 0, height = 0;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

void ShowOnDisplay(benchmark::State& state, const char* file, int chartWidth = 567) {
  auto chart = BenchChart(file);
  DisplayBitmap target(chart->hdr(), chartWidth);
  chart->hdr().hdc = target.dc;
  for (auto _ : state)
    if (SHOWKDX(chart->header()) != 0) state.SkipWithError("SHOWKDX failed");
  state.counters["entries"] = chart->hdr().positionCount;
  state.SetLabel(std::to_string(target.width) + "x" + std::to_string(target.height));
}
void BM_ShowKdx200Display(benchmark::State& state) { ShowOnDisplay(state, "kdx_bars200.json"); }
void BM_ShowKdx20Display(benchmark::State& state) { ShowOnDisplay(state, "kdx_bars20.json"); }
BENCHMARK(BM_ShowKdx200Display)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowKdx20Display)->Unit(benchmark::kMillisecond);
// The same chart drawn for a picture of that many pixels across: cost against area.
void BM_ShowKdx200Wide(benchmark::State& state) {
  ShowOnDisplay(state, "kdx_bars200.json", static_cast<int>(state.range(0)));
}
// Twice the width is about four times the pixels, so comparing the two times separates cost per
// pixel from cost per entry.
BENCHMARK(BM_ShowKdx200Wide)->Arg(2400)->Arg(4800)->Unit(benchmark::kMillisecond);

struct PrinterPage {
  PrinterPage() : file(TempPng()) {
    dc = CreateDC("PSCRIPT", "Printer", file.c_str(), nullptr);
    DOCINFO info{};
    StartDoc(dc, &info);
    StartPage(dc);
  }
  ~PrinterPage() {
    // The document is ended and the DC deleted before the file is removed, so nothing writes to it
    // afterwards.
    EndDoc(dc);
    DeleteDC(dc);
    std::remove(file.c_str());
  }
  std::string file;
  HDC dc;
};

void BM_ShowKdx200Printer(benchmark::State& state) {
  auto chart = BenchChart("kdx_bars200.json");
  PrinterPage page;
  chart->hdr().hdc = page.dc;
  // The chart is painted repeatedly on the page opened by PrinterPage, so neither starting nor
  // ending a page is in the time.
  for (auto _ : state)
    if (SHOWKDX(chart->header()) != 0) state.SkipWithError("SHOWKDX failed");
}
BENCHMARK(BM_ShowKdx200Printer)->Unit(benchmark::kMillisecond);

void BM_StartPage(benchmark::State& state) {
  PrinterPage page;
  for (auto _ : state) StartPage(page.dc);
}
BENCHMARK(BM_StartPage)->Unit(benchmark::kMillisecond);

void BM_EndPage200Printer(benchmark::State& state) {
  auto chart = BenchChart("kdx_bars200.json");
  PrinterPage page;
  chart->hdr().hdc = page.dc;
  SHOWKDX(chart->header());
  // Drawing happened once above and no turn starts a new page, so EndPage alone is timed.
  for (auto _ : state)
    if (EndPage(page.dc) <= 0) state.SkipWithError("EndPage failed");
}
BENCHMARK(BM_EndPage200Printer)->Unit(benchmark::kMillisecond);

void BM_WritePng200Display(benchmark::State& state) {
  auto chart = BenchChart("kdx_bars200.json");
  DisplayBitmap target(chart->hdr());
  chart->hdr().hdc = target.dc;
  SHOWKDX(chart->header());
  std::string file = TempPng();
  // The pixels are fetched once, leaving just the encoding and the file write in the loop.
  win16::Pixels pixels = win16::GetBitmapPixels(target.bitmap);
  for (auto _ : state)
    if (!win16::WritePng(pixels, file)) state.SkipWithError("WritePng failed");
  std::remove(file.c_str());
}
BENCHMARK(BM_WritePng200Display)->Unit(benchmark::kMillisecond);

// A click beside the chart's corner, outside every entry, so all of them are examined.
void BM_LocateMiss200(benchmark::State& state) {
  auto chart = BenchChart("kdx_bars200.json");
  DisplayBitmap target(chart->hdr());
  chart->hdr().hdc = target.dc;
  SHOWKDX(chart->header());
  // A hit could end the search early and flatter the time, so it is reported as an error.
  for (auto _ : state)
    if (LOCATEKDX(chart->header(), 1, 1) != -1) state.SkipWithError("the click hit a bar");
  state.counters["entries"] = chart->hdr().positionCount;
}
BENCHMARK(BM_LocateMiss200)->Unit(benchmark::kMicrosecond);

// Reading the 200-bar chart file into its records, as every render starts.
void BM_ReadChart200(benchmark::State& state) {
  // The chart is a temporary that dies in each turn, so the time includes freeing it as well as
  // reading it.
  for (auto _ : state) benchmark::DoNotOptimize(BenchChart("kdx_bars200.json"));
}
BENCHMARK(BM_ReadChart200)->Unit(benchmark::kMicrosecond);

}  // namespace
