// Every chart file under examples/ draws without a message, as does the built-in sample.
#include "kdx/kdx.h"
#include "tests/support/png_read.h"
#include "frontend/chartfile.h"
#include "frontend/import.h"
#include "frontend/render.h"
#include "frontend/sample.h"
#include "win16_gdi_layer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Draws on a fixed 600 by 500 bitmap and returns SHOWKDX's status. The picture is thrown away;
// callers look at the status and the message box log.
int16_t DrawOnAMemoryBitmap(const kdxfront::Chart& chart) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // Made compatible with the screen and not with the memory DC, which starts with a monochrome
  // bitmap and would give another one.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 500);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  chart.hdr().hdc = dc;
  int16_t status = SHOWKDX(chart.header());
  // The bitmap must be out of the DC before it is deleted, as GDI does not delete a selected one.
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
    auto chart = kdxfront::LoadChartFile(entry.path().string());
    // Cleared for each file, so a message found afterwards belongs to the chart being drawn.
    win16::ClearMessageBoxLog();
    EXPECT_EQ(DrawOnAMemoryBitmap(*chart), 0);
    // The streamed part is evaluated only when the check fails, which is when the log has a first
    // entry.
    EXPECT_TRUE(win16::MessageBoxLog().empty()) << win16::MessageBoxLog()[0].text;
  }
  EXPECT_GT(files, 0) << "examples/ holds chart files";
}

// The chart at its own size on the default display, as `kdx render FILE.json FILE.png` draws it.
win16::Pixels DrawAtChartSize(const kdxfront::Chart& chart) {
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  // Resolution in pixels per 25 mm, truncated: 640 pixels over 208 mm give 76.
  int16_t resX = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE));
  int16_t resY = static_cast<int16_t>(GetDeviceCaps(screen, VERTRES) * 25 / GetDeviceCaps(screen, VERTSIZE));
  if (h.useLogPixels) resX = resY = GetDeviceCaps(screen, LOGPIXELSX);
  HDC dc = CreateCompatibleDC(screen);
  // The size comes to millimetres times resolution over 25: 150 mm at 96 is 150 * 8 * 96 / 200 =
  // 576 pixels. The products are formed as int and narrowed only after the division.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, static_cast<int16_t>(h.widthMM * 8 * resX / 200),
                                          static_cast<int16_t>(h.heightMM * 8 * resY / 200));
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  h.hdc = dc;
  h.originX = h.originY = 0;
  // An EXPECT, since ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(SHOWKDX(chart.header()), 0);
  h.hdc = 0;
  // Putting the old bitmap back lets the DC go while this one stays for its pixels to be read.
  SelectObject(dc, old);
  DeleteDC(dc);
  win16::Pixels pixels = win16::GetBitmapPixels(bitmap);
  DeleteObject(bitmap);
  return pixels;
}

using ::test::ReadPng;

// Every committed picture is what its chart file draws today, pixel for pixel.
TEST(Examples, EveryPictureMatchesItsChartFile) {
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KDX_SOURCE_DIR "/examples")) {
    std::filesystem::path picture = entry.path();
    // replace_extension changes picture in place, so the .json test has to come first and picture
    // names the PNG from here on. Charts without a picture are skipped.
    if (picture.extension() != ".json" || !std::filesystem::exists(picture.replace_extension(".png"))) continue;
    SCOPED_TRACE(picture.filename().string());
    ++pictures;
    win16::Pixels want = ReadPng(picture.string());
    win16::Pixels got = DrawAtChartSize(*kdxfront::LoadChartFile(entry.path().string()));
    // The sizes must agree before the loop, which uses one index for both pictures.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    // first starts past the end so that min can lower it to the first difference. The message
    // turns it into a point: index 1205 in a picture 600 wide is (5, 2).
    size_t differ = 0, first = got.data.size();
    for (size_t i = 0; i < got.data.size(); ++i)
      if (got.data[i] != want.data[i]) {
        ++differ;
        first = std::min(first, i);
      }
    EXPECT_EQ(differ, 0u) << "first at (" << first % got.width << ", " << first / got.width << ")";
  }
  EXPECT_GT(pictures, 0) << "examples/ holds pictures";
}

// The data example's picture is what the command in the README draws from it.
TEST(Examples, TheDataPictureIsWhatItsCommandDraws) {
  kdxfront::ImportOptions options;
  // These titles belong to the expected picture; changing one means drawing the PNG again.
  kdxfront::SetImportOption(options, "title", "Daily share price");
  kdxfront::SetImportOption(options, "y-title", "Price (USD)");
  auto chart = kdxfront::LoadInput(KDX_SOURCE_DIR "/examples/daily_prices.csv", options);
  const std::string out = testing::TempDir() + "kdx_examples_daily_prices.png";
  kdxfront::RenderToFile(*chart, kdxfront::Format::Png, {}, out);
  win16::Pixels got = ReadPng(out), want = ReadPng(KDX_SOURCE_DIR "/examples/daily_prices.png");
  // Removed before the checks, so a failed comparison leaves no file behind.
  std::remove(out.c_str());
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  EXPECT_TRUE(got.data == want.data);
}

TEST(Examples, SampleChartDraws) {
  auto chart = kdxfront::SampleChart();
  win16::ClearMessageBoxLog();
  EXPECT_EQ(DrawOnAMemoryBitmap(*chart), 0);
  EXPECT_TRUE(win16::MessageBoxLog().empty());
  // Drawing fills the header's position block, so a count above zero shows that bars were really
  // drawn.
  EXPECT_GT(+chart->hdr().positionCount, 0);
}

}  // namespace
