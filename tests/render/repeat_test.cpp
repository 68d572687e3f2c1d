// A host repaints and clicks without end: many calls leave the layer's objects, global blocks
// and the heap where the first call left them.
#include "kdx/kdx.h"
#include "frontend/chartfile.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

// Three bars with labels, markers, a legend and titles: every kind of face, text and font.
constexpr const char* kChart = R"({"axisH": {"maximum": 40}, "axisV": {"minimum": -50, "maximum": 100}, "mainTitle": {"text": "repeat"},
  "legends": [{"text": "one"}, {"text": "two"}],
  "bars": [{"position": 5, "width": 4, "low": 10, "high": 60, "open": 20, "close": 50, "labelFlags": 3,
            "lowLabel": "1.0", "highLabel": "6.0"},
           {"position": 15, "width": 4, "low": -20, "high": 30, "open": 0, "close": 10, "labelFlags": 3},
           {"position": 25, "width": 4, "low": 5, "high": 80, "open": 30, "close": 70, "solid": 0, "labelFlags": 1}]})";

TEST(Repeat, TenThousandPaintsAndClicksLeaveNothingBehind) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 320);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto chart = kdxfront::ParseChart(kChart, "repeat.json");
  chart->hdr().hdc = dc;
  // The first calls fill the layer's caches (fonts, glyphs, scratch lists) and take the selector
  // table, which hands out fresh selectors before it reuses freed ones, to its full size: calls
  // go on until two batches in a row leave the heap as they found it (a batch that shrinks it,
  // as when the allocator starts taking large blocks elsewhere, is not yet settled).
  size_t settled = 0;
  int calm = 0;
  for (int batch = 0; batch < 40 && calm < 2; ++batch) {
    for (int i = 0; i < 500; ++i) {
      ASSERT_EQ(SHOWKDX(chart->header()), 0);
      LOCATEKDX(chart->header(), 60, 100);
    }
    size_t now = mallinfo2().uordblks;
    calm = batch > 0 && now <= settled + 2048 && now + 2048 >= settled ? calm + 1 : 0;
    settled = now;
  }
  win16::LiveCounts counts = win16::GetLiveCounts();
  size_t heap = mallinfo2().uordblks;
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(SHOWKDX(chart->header()), 0) << "call " << i;
    LOCATEKDX(chart->header(), static_cast<int16_t>(i % 400), static_cast<int16_t>(i % 320));
  }
  EXPECT_EQ(win16::GetLiveCounts(), counts) << win16::DescribeLiveCounts(win16::GetLiveCounts());
  // The layer's queues of freed selectors and instances move through their chunks, so the heap
  // may swing by a chunk or two; a byte a call would be ten thousand.
  EXPECT_LE(mallinfo2().uordblks, heap + 2048) << "bytes in use on the heap, " << heap << " before";
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
