// Data files of any content, with options from a first line "#name=value|name=value": refused
// with an error or imported, written and read back as a chart file, drawn with the labels the
// import made and hit-tested, never a fault, with nothing left behind.
#include "fuzz/support.h"
#include "kdx/kdx.h"
#include "frontend/chartfile.h"
#include "frontend/host.h"
#include "frontend/import.h"
#include "frontend/labels.h"

#include <cstdlib>
#include <string>

namespace {

kdxfront::ImportOptions OptionsOf(std::string& text) {
  kdxfront::ImportOptions options;
  if (text.empty() || text[0] != '#') return options;
  size_t end = text.find('\n');
  std::string line = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  text.erase(0, end == std::string::npos ? text.size() : end + 1);
  for (size_t at = 0; at <= line.size();) {
    size_t bar = line.find('|', at);
    std::string item = line.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    size_t eq = item.find('=');
    if (eq != std::string::npos) {
      try {
        kdxfront::SetImportOption(options, item.substr(0, eq), item.substr(eq + 1));
      } catch (const kdxfront::UsageError&) {
      }
    }
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  win16::FaultTrap trap;
  win16::ClearMessageBoxLog();
  std::string text(reinterpret_cast<const char*>(data), size);
  const kdxfront::ImportOptions options = OptionsOf(text);
  try {
    kdxfront::ImportResult r = kdxfront::ImportDataText(std::move(text), "fuzz.csv", options);
    const kdxfront::Chart& chart = *r.chart;
    // An imported chart is one the library draws: the import checked it.
    if (r.report.bars != static_cast<size_t>(chart.hdr().barCount) || chart.hdr().barCount > KDX_MAX_BARS) std::abort();
    // Written and read back, it is the same chart file.
    const std::string json = kdxfront::ChartToJson(chart);
    if (kdxfront::ChartToJson(*kdxfront::ParseChart(json, "written")) != json) std::abort();
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 320, 240);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    chart.hdr().hdc = dc;
    if (kdxfront::ShowChart(chart) != 0) std::abort();
    kdxfront::SetCurrentLabels(nullptr);
    LOCATEKDX(chart.header(), 100, 100);
    for (int axis = 0; axis < 2; ++axis)
      for (int16_t i = 0; i < chart.hdr().barCount; ++i) kdxfront::DataValueText(chart.labels.axis[axis], chart.bar(i).position);
    chart.hdr().hdc = 0;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  } catch (const kdxfront::Error&) {
  }
  fuzz::CheckBaseline("data_fuzz");
  return 0;
}
