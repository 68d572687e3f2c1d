// kdx render writes KDX's own off-screen bitmap on the canvas when that is the same picture: each
// file is compared, pixel for pixel, with a chart a host copies onto a canvas it made itself.
#include "kdx/kdx.h"
#include "tests/support/png_read.h"
#include "frontend/chartfile.h"
#include "frontend/render.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <unistd.h>  // getpid: runs of the suite side by side use names of their own

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The plain way on the display as it is now: a canvas of cw x ch pixels in the chart's
// background, the chart centred on it, drawn off-screen and copied.
win16::Pixels DrawOnACanvas(const kdxfront::Chart& chart, int16_t cw, int16_t ch, bool canvas) {
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  int16_t resX = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE));
  int16_t resY = static_cast<int16_t>(GetDeviceCaps(screen, VERTRES) * 25 / GetDeviceCaps(screen, VERTSIZE));
  if (h.useLogPixels) resX = resY = GetDeviceCaps(screen, LOGPIXELSX);
  int16_t w = static_cast<int16_t>(h.widthMM * 8 * resX / 200), hgt = static_cast<int16_t>(h.heightMM * 8 * resY / 200);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, cw, ch);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  if (canvas) {
    RECT all{0, 0, cw, ch};
    HBRUSH back = CreateSolidBrush(h.clearBackground ? h.chartBackColor : RGB(255, 255, 255));
    FillRect(dc, &all, back);
    DeleteObject(back);
  }
  h.hdc = dc;
  h.originX = static_cast<int16_t>((cw - w) / 2);
  h.originY = static_cast<int16_t>((ch - hgt) / 2);
  EXPECT_EQ(SHOWKDX(chart.header()), 0);
  h.hdc = 0;
  h.originX = h.originY = 0;
  SelectObject(dc, old);
  DeleteDC(dc);
  win16::Pixels pixels = win16::GetBitmapPixels(bitmap);
  DeleteObject(bitmap);
  return pixels;
}

size_t Differing(const win16::Pixels& a, const win16::Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.data.size() != b.data.size()) return SIZE_MAX;
  size_t n = 0;
  for (size_t i = 0; i < a.data.size(); ++i) n += a.data[i] != b.data[i];
  return n;
}

TEST(RenderPng, EveryPictureIsTheCopyOntoACanvas) {
  struct Size {
    const char* name;
    kdxfront::OutputOptions size;
  };
  const Size sizes[] = {
      {"the chart's own size", {}},
      {"a canvas a few pixels wider", {567, 0, 0, "", ""}},
      {"a wide canvas", {700, 300, 0, "", ""}},
      {"a tall canvas", {200, 400, 0, "", ""}},
  };
  struct Variant {
    const char* name;
    void (*apply)(KDXHDR&);
  };
  const Variant variants[] = {
      {"as the file has it", [](KDXHDR&) {}},
      {"on a coloured background", [](KDXHDR& h) { h.clearBackground = 1, h.chartBackColor = RGB(20, 90, 160); }},
      {"on what the canvas holds", [](KDXHDR& h) { h.clearBackground = 0; }},
      {"not copied", [](KDXHDR& h) { h.copyToTarget = 0; }},
      {"kept by the host", [](KDXHDR& h) { h.keepBitmap = 1; }},
  };
  const win16::DisplaySettings display = win16::GetDisplay();
  const std::string name = testing::TempDir() + std::to_string(getpid()) + "_kdx_render_test.png";
  std::vector<std::filesystem::path> charts;
  for (const auto& entry : std::filesystem::directory_iterator(KDX_SOURCE_DIR "/examples"))
    if (entry.path().extension() == ".json") charts.push_back(entry.path());
  ASSERT_FALSE(charts.empty());
  for (const auto& path : charts) {
    for (const Size& s : sizes) {
      for (const Variant& v : variants) {
        SCOPED_TRACE(path.filename().string() + ", " + s.name + ", " + v.name);
        win16::SetDisplay(display);
        auto chart = kdxfront::LoadChartFile(path.string());
        v.apply(chart->hdr());
        const bool kept = chart->hdr().keepBitmap != 0;
        const win16::LiveCounts before = win16::GetLiveCounts();
        kdxfront::RenderToFile(*chart, kdxfront::Format::Png, s.size, name);
        // A bitmap the chart file asks to keep is handed to kdx, which leaves it, as it always has.
        EXPECT_EQ(chart->hdr().hBitmap != 0, kept);
        if (chart->hdr().hBitmap) DeleteObject(chart->hdr().hBitmap), chart->hdr().hBitmap = 0;
        // The chart keeps its position block; no bitmap or DC is left.
        EXPECT_EQ(win16::GetLiveCounts().gdiObjects, before.gdiObjects);
        EXPECT_EQ(win16::GetLiveCounts().deviceContexts, before.deviceContexts);
        win16::Pixels got = ::test::ReadPng(name);
        bool canvas = s.size.width || s.size.height;
        // The display the front end draws a canvas on: whole pixels per 25 mm that fill it.
        if (canvas) {
          const KDXHDR& h = chart->hdr();
          int res = std::min(got.width * 25 / h.widthMM, got.height * 25 / h.heightMM);
          win16::DisplaySettings d = display;
          d.logPixels = static_cast<int16_t>(h.useLogPixels ? res : d.logPixels * res / (d.width * 25 / d.widthMm));
          d.width = d.height = static_cast<int16_t>(4 * res);
          d.widthMm = d.heightMm = 100;
          win16::SetDisplay(d);
        }
        win16::Pixels want = DrawOnACanvas(*chart, got.width, got.height, canvas);
        if (chart->hdr().hBitmap) DeleteObject(chart->hdr().hBitmap), chart->hdr().hBitmap = 0;
        ASSERT_GT(got.width, 0);
        EXPECT_EQ(Differing(got, want), 0u);
      }
    }
  }
  win16::SetDisplay(display);
  std::remove(name.c_str());
}

}  // namespace
