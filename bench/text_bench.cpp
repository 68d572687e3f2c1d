// Text through the GDI on a chart's pattern: a font made, selected, measured, drawn and deleted
// around every label.
#include "win16.h"

#include <benchmark/benchmark.h>

namespace {

// Times the GDI calls a chart makes around a label, with the font created and deleted inside the
// loop so that its cost is counted. LabelCycle draws into the 200 by 200 bitmap of a MemoryDc,
// while the anisotropic benchmark only measures, on the screen context under a changed mapping
// that it restores afterwards.
class MemoryDc {
 public:
  MemoryDc() {
    HDC screen = GetDC(0);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, 200, 200);
    ReleaseDC(0, screen);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~MemoryDc() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  // A copy would delete the same context and bitmap a second time.
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

void LabelCycle(benchmark::State& state, const char* face, int16_t escapement) {
  MemoryDc memory;
  HDC dc = memory.dc();
  SetBkMode(dc, TRANSPARENT);
  int16_t widths[256];
  for (auto _ : state) {
    // A negative height asks for character height without internal leading, and escapement is in
    // tenths of a degree, so 900 draws upwards.
    HFONT font = CreateFont(-13, 0, escapement, 0, 0, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, face);
    HGDIOBJ previous = SelectObject(dc, font);
    // The range includes both ends, so 0 to 255 fills the 256 entries exactly.
    GetCharWidth(dc, 0, 255, widths);
    TextOut(dc, 40, 120, "1,234.56", 8);
    SelectObject(dc, previous);
    DeleteObject(font);
    benchmark::DoNotOptimize(widths);
  }
  state.SetItemsProcessed(state.iterations());
}

// Create, select, measure 256 widths, draw one label, delete, per second.
void BM_TextLabelCycle(benchmark::State& state) { LabelCycle(state, "Arial", 0); }
void BM_TextLabelCycleRotated(benchmark::State& state) { LabelCycle(state, "Arial", 900); }
void BM_TextLabelCycleRaster(benchmark::State& state) { LabelCycle(state, "System", 0); }
BENCHMARK(BM_TextLabelCycle);
BENCHMARK(BM_TextLabelCycleRotated);
BENCHMARK(BM_TextLabelCycleRaster);

// The metafile measuring pattern: 720 units per 25 mm on the screen.
void BM_TextMeasureAnisotropic(benchmark::State& state) {
  HDC screen = GetDC(0);
  // The mapping is changed on a screen context, so its state is saved here and put back by
  // RestoreDC before release.
  int16_t level = SaveDC(screen);
  // The mode comes first because GDI ignores extents set under a fixed mapping such as MM_TEXT.
  SetMapMode(screen, MM_ANISOTROPIC);
  SetWindowExt(screen, 720, 720);
  // The viewport is the pixels in 25 mm. A screen 640 pixels and 200 mm wide gives 80, so the
  // 100-unit font below comes to about 11 pixels.
  SetViewportExt(screen, static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE)),
                 static_cast<int16_t>(GetDeviceCaps(screen, VERTRES) * 25 / GetDeviceCaps(screen, VERTSIZE)));
  int16_t widths[256];
  TEXTMETRIC tm;
  for (auto _ : state) {
    HFONT font = CreateFont(-100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, "Arial");
    HGDIOBJ previous = SelectObject(screen, font);
    GetCharWidth(screen, 0, 255, widths);
    GetTextMetrics(screen, &tm);
    SelectObject(screen, previous);
    DeleteObject(font);
    benchmark::DoNotOptimize(widths);
  }
  RestoreDC(screen, level);
  ReleaseDC(0, screen);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextMeasureAnisotropic);

}  // namespace
