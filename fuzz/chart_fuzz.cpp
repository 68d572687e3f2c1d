// Chart files of any content: refused with an error or drawn, hit-tested and written back to the
// same text, never a fault, with nothing left behind.
#include "fuzz/support.h"
#include "kdx/kdx.h"
#include "frontend/chartfile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  win16::FaultTrap trap;
  win16::ClearMessageBoxLog();
  try {
    auto chart = kdxfront::ParseChart(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    // What the writer makes of a chart, the reader takes back unchanged.
    const std::string text = kdxfront::ChartToJson(*chart);
    if (kdxfront::ChartToJson(*kdxfront::ParseChart(text, "written")) != text) std::abort();
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 320, 240);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    chart->hdr().hdc = dc;
    SHOWKDX(chart->header());
    LOCATEKDX(chart->header(), 100, 100);
    if (chart->hdr().hBitmap) DeleteObject(chart->hdr().hBitmap);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  } catch (const kdxfront::ChartFileError&) {
  }
  fuzz::CheckBaseline("chart_fuzz");
  return 0;
}
