// Every chart file under examples/ draws without a message, as does the built-in sample.
#include "kdx/kdx.h"
#include "tools/kdx/chartfile.h"
#include "tools/kdx/sample.h"
#include "win16_gdi_layer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Draws charts on a 600 by 500 memory bitmap and fails on a non-zero status from SHOWKDX or on a
// logged message box. Both tests get their chart first, then clear the message box log, draw and
// read the log, so an entry found there comes from the drawing and not from loading.
int16_t DrawOnAMemoryBitmap(const kdxtool::Chart& chart) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 500);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  chart.hdr().hdc = dc;
  int16_t status = SHOWKDX(chart.header());
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return status;
}

TEST(Examples, EveryChartFileDraws) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KDX_SOURCE_DIR "/examples")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    auto chart = kdxtool::LoadChartFile(entry.path().string());
    win16::ClearMessageBoxLog();
    EXPECT_EQ(DrawOnAMemoryBitmap(*chart), 0);
    EXPECT_TRUE(win16::MessageBoxLog().empty()) << win16::MessageBoxLog()[0].text;
  }
  // Without this a folder with no chart files would pass, as the loop would have checked nothing.
  EXPECT_GT(files, 0) << "examples/ holds chart files";
}

TEST(Examples, SampleChartDraws) {
  auto chart = kdxtool::SampleChart();
  win16::ClearMessageBoxLog();
  EXPECT_EQ(DrawOnAMemoryBitmap(*chart), 0);
  EXPECT_TRUE(win16::MessageBoxLog().empty());
  // The unary plus hands the macro a promoted copy, so no reference is bound to the header's
  // field.
  EXPECT_GT(+chart->hdr().positionCount, 0);
}

}  // namespace
