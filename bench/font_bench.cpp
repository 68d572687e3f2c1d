// The font engine on a chart's pattern: a font made, measured, drawn and dropped per label.
#include "win16/gdi/font/font_engine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace win16::font;

LOGFONT LabelFont(const char* face, int16_t escapement = 0) {
  LOGFONT lf{};
  lf.lfHeight = -13;  // 10 points at 96 dpi
  lf.lfEscapement = escapement;
  lf.lfQuality = 2;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return lf;
}

// Two fonts in turn, as a chart alternates its label and title fonts, so the map is searched.
void BM_RealizeCacheHit(benchmark::State& state) {
  const LOGFONT fonts[2] = {LabelFont("Arial"), LabelFont("Arial Bold")};
  RealizeFont(fonts[0], 96, 96);
  RealizeFont(fonts[1], 96, 96);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(RealizeFont(fonts[i++ & 1], 96, 96));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealizeCacheHit);

void BM_Measure256Widths(benchmark::State& state) {
  const RealizedFont* font = RealizeFont(LabelFont("Arial"), 96, 96);
  int16_t widths[256];
  for (auto _ : state) {
    std::memcpy(widths, font->widths.data(), sizeof widths);
    benchmark::DoNotOptimize(widths);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Measure256Widths);

void RenderLabel(benchmark::State& state, const char* face, int16_t escapement) {
  const RealizedFont* font = RealizeFont(LabelFont(face, escapement), 96, 96);
  const char* text = "1,234.56";
  RgbImage image{200, 200, std::vector<uint8_t>(200 * 200 * 3, 255)};
  TextRun run;
  for (auto _ : state) {
    LayoutText(*font, text, std::strlen(text), 40, 120, run);
    DrawTextRun(image, run, 0);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_RenderLabel(benchmark::State& state) { RenderLabel(state, "Arial", 0); }
void BM_RenderLabelRotated(benchmark::State& state) { RenderLabel(state, "Arial", 900); }
void BM_RenderLabelRaster(benchmark::State& state) { RenderLabel(state, "System", 0); }
BENCHMARK(BM_RenderLabel);
BENCHMARK(BM_RenderLabelRotated);
BENCHMARK(BM_RenderLabelRaster);

// What a chart does per label: enumerate the face, make the font, read its metrics and 256
// widths, lay out and draw the text.
void BM_LabelCycle(benchmark::State& state) {
  const LOGFONT lf = LabelFont("Arial");
  const char* text = "Q3 1994";
  RgbImage image{200, 200, std::vector<uint8_t>(200 * 200 * 3, 255)};
  TextRun run;
  int16_t widths[256];
  for (auto _ : state) {
    const std::vector<FontEnumEntry>& entries = EnumerateFonts(lf.lfFaceName, 96, 96);
    benchmark::DoNotOptimize(entries.data());
    const RealizedFont* font = RealizeFont(lf, 96, 96);
    TEXTMETRIC tm = font->metrics;
    benchmark::DoNotOptimize(tm);
    std::memcpy(widths, font->widths.data(), sizeof widths);
    benchmark::DoNotOptimize(widths);
    LayoutText(*font, text, std::strlen(text), 20, 60, run);
    DrawTextRun(image, run, 0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LabelCycle);

}  // namespace
