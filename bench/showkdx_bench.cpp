// SHOWKDX on a display target: a chart of 200 bars with labels, and LOCATEKDX misses that
// examine every entry of its position block.
#include "kdx/kdx.h"
#include "frontend/chartfile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times SHOWKDX and LOCATEKDX on a generated chart, so no chart file is needed. TwoHundredBars
// builds the JSON, ParseChart turns it into a chart, and Target supplies the 640 by 480 memory
// context that must be in the header before drawing. The locate benchmark draws once first and
// then times lookups only.
std::string TwoHundredBars() {
  std::string json = R"({"axisV": {"minimum": -50, "maximum": 150}, "axisH": {"maximum": 1000},
                         "legends": [{"text": "one"}, {"text": "two"}], "subTitle": {"text": "two hundred"},
                         "bars": [)";
  for (int i = 0; i < 200; ++i) {
    // Lows run from -40 to 49 and each bar is 20 to 69 high, so all stay within the axis range of
    // -50 to 150 and open, at low + 5, stays below close. Bar 3 has low 21 - 40 = -19 and high -19
    // + 20 + 39 = 40.
    int low = (i * 37) % 90 - 40, high = low + 20 + (i * 13) % 50;
    json += (i ? "," : "") + std::string(R"({"position": )") + std::to_string(i * 5) + R"(, "width": 1, "low": )" +
            std::to_string(low) + R"(, "high": )" + std::to_string(high) + R"(, "open": )" + std::to_string(low + 5) +
            R"(, "close": )" + std::to_string(high - 5) + R"(, "labelFlags": 3})";
  }
  return json + "]}";
}

struct Target {
  Target() {
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 640, 480);
    ReleaseDC(0, screen);
    old = SelectObject(dc, bitmap);
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

void BM_ShowKdx200Bars(benchmark::State& state) {
  Target target;
  auto chart = kdxfront::ParseChart(TwoHundredBars(), "bench");
  chart->hdr().hdc = target.dc;
  for (auto _ : state) {
    if (SHOWKDX(chart->header()) != 0) state.SkipWithError("SHOWKDX failed");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["faces"] = chart->hdr().positionCount;
}
BENCHMARK(BM_ShowKdx200Bars)->Unit(benchmark::kMillisecond);

// A metafile target with an axis of many divisions: every label is measured on the screen, a
// saved state and a font made and released per label, so the cost per label must stay flat.
void BM_ShowKdxMetafileManyLabels(benchmark::State& state) {
  const std::string json = R"({"axisV": {"minimum": 0, "maximum": )" + std::to_string(state.range(0)) +
                           R"(, "majorStep": 1, "minorStep": 1, "printValues": 1},
                              "bars": [{"position": 10, "low": 1, "high": 5, "open": 2, "close": 4}]})";
  auto chart = kdxfront::ParseChart(json, "bench");
  for (auto _ : state) {
    HDC dc = CreateMetaFile(nullptr);
    chart->hdr().hdc = dc;
    if (SHOWKDX(chart->header()) != 0) state.SkipWithError("SHOWKDX failed");
    DeleteMetaFile(CloseMetaFile(dc));
  }
  chart->hdr().hdc = 0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShowKdxMetafileManyLabels)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_LocateMiss(benchmark::State& state) {
  Target target;
  auto chart = kdxfront::ParseChart(TwoHundredBars(), "bench");
  chart->hdr().hdc = target.dc;
  SHOWKDX(chart->header());
  for (auto _ : state) benchmark::DoNotOptimize(LOCATEKDX(chart->header(), 2, 2));
  state.counters["entries"] = chart->hdr().positionCount;
}
BENCHMARK(BM_LocateMiss)->Unit(benchmark::kMicrosecond);

}  // namespace
