// GDI throughput: polygon fills and BitBlt, in pixels per second.
#include "win16.h"

#include <benchmark/benchmark.h>

namespace {

// Measures GDI fill and blit throughput on bitmaps held by Surface, a memory context that owns its
// bitmap. PolygonFill and BlitBench report pixels as items, while BM_ChartFaces reports faces, so
// the rates are not comparable across the two kinds. Brushes belong to the caller: they are
// selected for the run and replaced by a stock brush before being deleted.
struct Surface {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  Surface(int16_t w, int16_t h) {
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    previous = SelectObject(dc, bitmap);
  }
  ~Surface() {
    // Selecting the previous bitmap frees ours from the context, so the DeleteObject below can
    // succeed.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

// A quadrilateral of about size x size pixels, tilted so every row has fresh edge crossings.
void PolygonFill(benchmark::State& state, HBRUSH brush) {
  int16_t size = static_cast<int16_t>(state.range(0));
  Surface target(1024, 1024);
  SelectObject(target.dc, brush);
  // Without an outline the drawn pixels are the interior alone, which is what the region count
  // below stands for.
  SelectObject(target.dc, GetStockObject(NULL_PEN));
  // For size 16 the offset is 2 and the corners are (2,0), (16,2), (14,16) and (0,14). The largest
  // size, 1000, still fits the 1024-pixel surface.
  int16_t q = static_cast<int16_t>(size / 8);
  POINT quad[] = {{q, 0}, {size, q}, {static_cast<int16_t>(size - q), size}, {0, static_cast<int16_t>(size - q)}};
  // The same corners as a region give the pixel count per polygon. Testing size * size points is
  // slow, a million calls at 1000, so it is done before the timed loop.
  HRGN region = CreatePolygonRgn(quad, 4, ALTERNATE);
  int64_t pixels = 0;
  for (int16_t y = 0; y < size; ++y)
    for (int16_t x = 0; x < size; ++x) pixels += PtInRegion(region, x, y);
  DeleteObject(region);
  for (auto _ : state) {
    Polygon(target.dc, quad, 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  // The caller deletes its brush right after this returns, so it must not stay selected.
  SelectObject(target.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(target.dc, GetStockObject(BLACK_PEN));
}

void BM_PolygonFillSolid(benchmark::State& state) {
  HBRUSH brush = CreateSolidBrush(RGB(200, 30, 30));
  PolygonFill(state, brush);
  DeleteObject(brush);
}
BENCHMARK(BM_PolygonFillSolid)->Arg(16)->Arg(128)->Arg(1000);

void BM_PolygonFillHatched(benchmark::State& state) {
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 128));
  PolygonFill(state, brush);
  DeleteObject(brush);
}
BENCHMARK(BM_PolygonFillHatched)->Arg(16)->Arg(128)->Arg(1000);

// What a chart does per face: make a pen, select, draw a small outlined quadrilateral, delete.
void BM_ChartFaces(benchmark::State& state) {
  Surface target(640, 480);
  HBRUSH brush = CreateSolidBrush(RGB(240, 240, 240));
  SelectObject(target.dc, brush);
  int64_t faces = 0;
  for (auto _ : state) {
    // Steps of 24 and 32 over 480 by 640 give 20 rows of 20, or 400 faces per iteration; each is
    // 30 by 20, so neighbours do not touch.
    for (int16_t y = 0; y < 480; y = static_cast<int16_t>(y + 24))
      for (int16_t x = 0; x < 640; x = static_cast<int16_t>(x + 32)) {
        HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(target.dc, pen);
        POINT face[] = {{x, y}, {static_cast<int16_t>(x + 30), y}, {static_cast<int16_t>(x + 30), static_cast<int16_t>(y + 20)},
                        {x, static_cast<int16_t>(y + 20)}, {x, y}};
        Polygon(target.dc, face, 5);
        // The pen has to be deselected before it is deleted, otherwise pens would pile up with
        // every face.
        SelectObject(target.dc, old);
        DeleteObject(pen);
        ++faces;
      }
  }
  state.SetItemsProcessed(faces);
  state.SetLabel("faces");
  SelectObject(target.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}
BENCHMARK(BM_ChartFaces);

void BlitBench(benchmark::State& state, DWORD rop) {
  // Blits keep a 4:3 shape: 64 gives 64 by 48 and 640 gives 640 by 480.
  int16_t w = static_cast<int16_t>(state.range(0)), h = static_cast<int16_t>(state.range(0) * 3 / 4);
  Surface source(w, h);
  HDC screen = GetDC(0);
  for (auto _ : state) {
    BitBlt(screen, 0, 0, w, h, source.dc, 0, 0, rop);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  ReleaseDC(0, screen);
}

void BM_BitBltCopy(benchmark::State& state) { BlitBench(state, SRCCOPY); }
BENCHMARK(BM_BitBltCopy)->Arg(64)->Arg(640);

void BM_BitBltInvert(benchmark::State& state) { BlitBench(state, SRCINVERT); }
BENCHMARK(BM_BitBltInvert)->Arg(64)->Arg(640);

}  // namespace
