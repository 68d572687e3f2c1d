// The 200-bar chart printed as PDF and SVG on the vector printer, with the 300-dpi raster
// printer's PNG page beside them; each reports the size of the file it wrote.
#include "kdx/kdx.h"
#include "frontend/chartfile.h"
#include "win16_gdi_layer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>  // getpid

namespace {

std::string OutputName(const char* extension) {
  return (std::filesystem::temp_directory_path() / ("kdx_bench_" + std::to_string(::getpid()) + extension)).string();
}

// One page of the chart through a printer driver, as a host prints it.
bool PrintOnce(const kdxfront::Chart& chart, const char* driver, const std::string& out) {
  HDC dc = CreateDC(driver, "KDX", out.c_str(), nullptr);
  DOCINFO info{sizeof(DOCINFO), 0, 0};
  bool ok = StartDoc(dc, &info) > 0 && StartPage(dc) > 0;
  chart.hdr().hdc = dc;
  ok = ok && SHOWKDX(chart.header()) == 0;
  chart.hdr().hdc = 0;
  ok = ok && EndPage(dc) > 0 && EndDoc(dc) > 0;
  DeleteDC(dc);
  return ok;
}

void PrintChart(benchmark::State& state, const char* driver, const char* extension) {
  auto chart = kdxfront::LoadChartFile(KDX_SOURCE_DIR "/bench/kdx_bars200.json");
  std::string out = OutputName(extension);
  for (auto _ : state) {
    if (!PrintOnce(*chart, driver, out)) state.SkipWithError("printing failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
  state.counters["faces"] = chart->hdr().positionCount;
  std::filesystem::remove(out);
}

void BM_Print200BarsPdf(benchmark::State& state) { PrintChart(state, "PDF", ".pdf"); }
void BM_Print200BarsSvg(benchmark::State& state) { PrintChart(state, "SVG", ".svg"); }
void BM_Print200BarsRasterPng(benchmark::State& state) { PrintChart(state, "PSCRIPT", ".png"); }
BENCHMARK(BM_Print200BarsPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print200BarsSvg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print200BarsRasterPng)->Unit(benchmark::kMillisecond);

}  // namespace
