// Chart files of any content: refused with an error or drawn, hit-tested and written back to the
// same text, never a fault, with nothing left behind; what the direct reader takes, the JSON
// reader reads to the same records.
#include "fuzz/support.h"
#include "kdx/kdx.h"
#include "frontend/chartfile.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

namespace {

// The records of both charts, but for the far pointers of their own blocks.
bool SameRecords(const kdxfront::Chart& a, const kdxfront::Chart& b) {
  KDXHDR ha = a.hdr(), hb = b.hdr();
  ha.bars = hb.bars = ha.legends = hb.legends = 0;
  if (std::memcmp(&ha, &hb, sizeof ha) != 0) return false;
  for (int16_t i = 0; i < a.hdr().barCount; ++i)
    if (std::memcmp(&a.bar(i), &b.bar(i), sizeof(KDXBAR)) != 0) return false;
  for (int16_t i = 0; i < a.hdr().legendCount; ++i)
    if (std::memcmp(&a.legend(i), &b.legend(i), sizeof(KDXLEGEND)) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  win16::FaultTrap trap;
  win16::ClearMessageBoxLog();
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (auto direct = kdxfront::ReadChartDirectly(input)) {
    auto general = kdxfront::ParseChartWithJsonReader(input, "fuzz");  // throws only if they disagree
    if (!SameRecords(*direct, *general)) std::abort();
  }
  try {
    auto chart = kdxfront::ParseChart(input, "fuzz");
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
