// SHOWKDX end to end: targets, surfaces, codes, release, and the position block it leaves.
#include "kdx/kdx.h"
#include "frontend/chartfile.h"
#include "win16_gdi_layer.h"

#include <gtest/gtest.h>

#include <unistd.h>  // getpid: runs of the suite side by side use names of their own

#include <memory>
#include <set>
#include <string>

namespace {

using kdxfront::ParseChart;

// A host's target: a memory bitmap on the screen, white, with one object of its own selected.
struct Target {
  explicit Target(int16_t w = 500, int16_t h = 420) {
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would have no colours.
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    // A new bitmap's contents are undefined; white makes a pixel the chart has touched stand out
    // from its black background.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Target() {
    // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF Pixel(int x, int y) const { return win16::GetBitmapPixels(bitmap).at(x, y); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ oldBitmap;
};

std::unique_ptr<kdxfront::Chart> Chart(const std::string& json, HDC dc) {
  auto chart = ParseChart(json, "test.json");
  chart->hdr().hdc = dc;
  return chart;
}

// One solid, one outline and one shadow bar, so that the number of recorded faces depends on all
// three styles.
const char* kThreeBars = R"({"bars": [
  {"position": 10, "low": 20, "high": 70, "open": 30, "close": 60, "labelFlags": 0},
  {"position": 40, "low": 10, "high": 50, "open": 20, "close": 40, "solid": 0, "labelFlags": 0},
  {"position": 70, "low": 30, "high": 60, "open": 40, "close": 50, "shadow": 1, "labelFlags": 0}]})";

TEST(ShowKdx, DrawsOnADisplayAndLeavesOnlyThePositionBlock) {
  Target target;
  auto chart = Chart(kThreeBars, target.dc);
  win16::ClearMessageBoxLog();
  win16::LiveCounts before = win16::GetLiveCounts();
  // SaveDC returns the depth of the saved state and RestoreDC takes it off again. The same number
  // after the call shows that SHOWKDX has left no saved state on the DC.
  int16_t level = SaveDC(target.dc);
  RestoreDC(target.dc, -1);
  ASSERT_EQ(SHOWKDX(chart->header()), 0);
  EXPECT_TRUE(win16::MessageBoxLog().empty());
  const KDXHDR& h = chart->hdr();
  ASSERT_NE(h.positions, 0u);
  // A solid bar records 3 faces per box, an outline bar 5, a shadow bar 2; three boxes each.
  EXPECT_EQ(+h.positionCount, 3 * 3 + 3 * 5 + 3 * 2);
  EXPECT_EQ(+h.hBitmap, 0);
  win16::LiveCounts after = win16::GetLiveCounts();
  EXPECT_EQ(after.globalBlocks, before.globalBlocks + 1) << "the position block stays with the header";
  // With the one permitted block taken out, the remaining counts have to match exactly, so a
  // single comparison catches a leak of another kind.
  after.globalBlocks = before.globalBlocks;
  EXPECT_EQ(after, before) << win16::DescribeLiveCounts(win16::GetLiveCounts());
  EXPECT_EQ(SaveDC(target.dc), level) << "the target's state is restored";
  RestoreDC(target.dc, -1);
  // The default chart is 150 x 130 mm: 456 x 395 pixels at 76 pixels per 25 mm, on black.
  EXPECT_EQ(target.Pixel(455, 394), RGB(0, 0, 0));
  // 150 * 76 / 25 is 456 and 130 * 76 / 25 is 395.2, cut to 395, so (455, 394) is the chart's last
  // pixel, and column 456 and row 395 are the first outside it.
  EXPECT_EQ(target.Pixel(456, 100), RGB(255, 255, 255));
  EXPECT_EQ(target.Pixel(100, 395), RGB(255, 255, 255));
}

// The most bars a chart may have, on every kind of target.
TEST(ShowKdx, TwoHundredBarsOnEveryTarget) {
  std::string json = R"({"axisH": {"maximum": 1000}, "bars": [)";
  for (int i = 0; i < 200; ++i)
    json += (i ? "," : "") + std::string(R"({"position": )") + std::to_string(i * 5) +
            R"(, "width": 1, "low": 10, "high": 60, "open": 20, "close": 50, "labelFlags": 3})";
  json += "]}";
  HWND window = CreateWindow("HOST", "chart", WS_OVERLAPPEDWINDOW, 0, 0, 600, 460, 0, 0, 0, 0);
  Target memory;
  std::string page = testing::TempDir() + std::to_string(getpid()) + "_kdx_200.png";
  HDC printer = CreateDC("PSCRIPT", "Printer", page.c_str(), nullptr);
  HDC meta = CreateMetaFile(nullptr);
  HDC windowDC = GetDC(window);
  struct Case {
    const char* name;
    HDC dc;
  };
  for (Case c : {Case{"window", windowDC}, Case{"memory bitmap", memory.dc}, Case{"printer", printer},
                 Case{"metafile", meta}}) {
    SCOPED_TRACE(c.name);
    // A fresh chart for each target, since SHOWKDX writes its position block and count into the
    // header.
    auto chart = Chart(json, c.dc);
    win16::ClearMessageBoxLog();
    EXPECT_EQ(SHOWKDX(chart->header()), 0);
    EXPECT_TRUE(win16::MessageBoxLog().empty());
    // Two markers and a body, three faces each: 1800 of the 2400 entries.
    EXPECT_EQ(+chart->hdr().positionCount, 200 * 3 * 3);
  }
  ReleaseDC(window, windowDC);
  DestroyWindow(window);
  DeleteDC(printer);
  // CloseMetaFile already ends the metafile's DC and returns a metafile handle, so that handle is
  // deleted here and DeleteDC is not called for it.
  DeleteMetaFile(CloseMetaFile(meta));
}

TEST(ShowKdx, TwoCallsFreeTheFirstBlock) {
  Target target;
  auto chart = Chart(kThreeBars, target.dc);
  ASSERT_EQ(SHOWKDX(chart->header()), 0);
  FARPTR first = chart->hdr().positions;
  // The low word of GlobalHandle's result is the handle. It has to be fetched before the second
  // call, while the selector still refers to the first block.
  HGLOBAL firstHandle = LOWORD(GlobalHandle(SELECTOROF(first)));
  int blocks = win16::GetLiveCounts().globalBlocks;
  ASSERT_EQ(SHOWKDX(chart->header()), 0);
  // The addresses can be compared because the layer hands out fresh selectors before it reuses
  // freed ones.
  EXPECT_NE(chart->hdr().positions, first);
  EXPECT_EQ(GlobalSize(firstHandle), 0u) << "the first block was freed";
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, blocks);
}

TEST(ShowKdx, NoBarsFreesAnOldBlockAndDrawsTheRest) {
  Target target;
  auto chart = Chart("{}", target.dc);
  // A real locked block takes the place of an earlier call's result, because SHOWKDX is expected
  // to free what the header points to. Without bars no new block replaces it, so pointer and count
  // both end at 0.
  HGLOBAL old = GlobalAlloc(GMEM_MOVEABLE, 21);
  chart->hdr().positions = GlobalLock(old);
  chart->hdr().positionCount = 1;
  EXPECT_EQ(SHOWKDX(chart->header()), 0);
  EXPECT_EQ(chart->hdr().positions, 0u);
  EXPECT_EQ(+chart->hdr().positionCount, 0);
  EXPECT_EQ(GlobalSize(old), 0u);
}

TEST(ShowKdx, KeepBitmapAndCopyToTarget) {
  struct Case {
    const char* name;
    int16_t keep, copy;
    bool kept, copied;
  };
  const Case cases[] = {{"copy only", 0, 1, false, true},
                        {"neither", 0, 0, false, false},
                        {"keep and copy", 1, 1, true, true},
                        {"keep only", 1, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target target;
    auto chart = Chart(kThreeBars, target.dc);
    chart->hdr().keepBitmap = c.keep;
    chart->hdr().copyToTarget = c.copy;
    chart->hdr().originX = 20;
    chart->hdr().originY = 10;
    ASSERT_EQ(SHOWKDX(chart->header()), 0);
    // (25, 15) lies 5 pixels inside a chart placed at (20, 10), while (10, 5) lies outside it and
    // would turn black if the origin were ignored.
    EXPECT_EQ(target.Pixel(25, 15) == RGB(0, 0, 0), c.copied) << "the chart lands at the origin";
    EXPECT_EQ(target.Pixel(10, 5), RGB(255, 255, 255));
    // A kept bitmap is left to the caller, who deletes it below. It holds the chart from its own
    // corner, since the origin affects just the copy.
    HBITMAP kept = chart->hdr().hBitmap;
    EXPECT_EQ(kept != 0, c.kept);
    if (kept) {
      BITMAP bm;
      ASSERT_EQ(GetObject(kept, sizeof bm, &bm), static_cast<int16_t>(sizeof bm));
      EXPECT_EQ(bm.bmWidth, 456);
      EXPECT_EQ(bm.bmHeight, 395);
      EXPECT_EQ(win16::GetBitmapPixels(kept).at(5, 5), RGB(0, 0, 0));
      DeleteObject(kept);
    }
  }
}

TEST(ShowKdx, PrinterDrawsStraightOntoThePage) {
  std::string page = testing::TempDir() + std::to_string(getpid()) + "_kdx_printer.png";
  HDC printer = CreateDC("PSCRIPT", "Printer", page.c_str(), nullptr);
  ASSERT_NE(printer, 0);
  auto chart = Chart(kThreeBars, printer);
  chart->hdr().originX = 500;  // no part in a direct drawing
  chart->hdr().copyToTarget = 1;
  ASSERT_EQ(SHOWKDX(chart->header()), 0);
  EXPECT_EQ(+chart->hdr().hBitmap, 0);
  // 300 dpi A4: 2480 pixels over 210 mm, 295 pixels per 25 mm; the chart starts at (0, 0).
  win16::Pixels pixels = win16::GetDCPixels(printer);
  // 1200 chart units at 295 pixels per 200 units are 1770 pixels. (2, 2) is black although originX
  // is 500, and column 1772 lies just past the right edge.
  EXPECT_EQ(pixels.at(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(pixels.at(1200 * 295 / 200 + 2, 2), RGB(255, 255, 255));
  // Asking to keep the bitmap gives the second call a memory bitmap even for a printer; it has the
  // printer's resolution and is 1770 pixels wide, not the screen's 456.
  chart->hdr().keepBitmap = 1;
  ASSERT_EQ(SHOWKDX(chart->header()), 0);
  ASSERT_NE(chart->hdr().hBitmap, 0);
  BITMAP bm;
  GetObject(chart->hdr().hBitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 1200 * 295 / 200);
  DeleteObject(chart->hdr().hBitmap);
  DeleteDC(printer);
}

TEST(ShowKdx, MetafileTargetsAreDrawnInto) {
  HDC meta = CreateMetaFile(nullptr);
  ASSERT_NE(meta, 0);
  auto chart = Chart(kThreeBars, meta);
  chart->hdr().keepBitmap = 1;
  // A made-up handle, so that the 0 checked below must have been written by SHOWKDX.
  chart->hdr().hBitmap = 0x1234;
  // Counted while the metafile DC is open, so closing it later lowers deviceContexts by one and
  // adds the metafile as one GDI object.
  win16::LiveCounts before = win16::GetLiveCounts();
  win16::ClearMessageBoxLog();
  ASSERT_EQ(SHOWKDX(chart->header()), 0);
  EXPECT_TRUE(win16::MessageBoxLog().empty());
  EXPECT_EQ(+chart->hdr().keepBitmap, 0) << "forced to 0 for a metafile";
  EXPECT_EQ(+chart->hdr().hBitmap, 0) << "no memory bitmap";
  // Faces are recorded in metafile units, 720 per 25 mm: the chart is 4320 units wide.
  const KDXPOS* entries = win16::ResolveFar<const KDXPOS>(chart->hdr().positions, 1);
  EXPECT_GT(+entries[0].geometry[0], 456) << "far beyond the 456 pixels of the screen drawing";
  EXPECT_LT(+entries[0].geometry[0], 4320);
  HMETAFILE metafile = CloseMetaFile(meta);
  ASSERT_NE(metafile, 0);
  win16::LiveCounts after = win16::GetLiveCounts();
  after.globalBlocks -= 1;  // the position block
  EXPECT_EQ(after.gdiObjects, before.gdiObjects + 1) << "nothing left but the metafile";
  EXPECT_EQ(after.deviceContexts, before.deviceContexts - 1) << "its DC closed";

  // Played onto a bitmap at the screen's scale it shows the chart.
  Target target(456, 395);
  // The extents take effect just in a scalable mode, so the mode is set first. 4320 by 3744
  // metafile units, which is 150 by 130 mm at 720 per 25 mm, are then mapped onto 456 by 395
  // pixels.
  SetMapMode(target.dc, MM_ANISOTROPIC);
  SetWindowExt(target.dc, 4320, 3744);
  SetViewportExt(target.dc, 456, 395);
  EXPECT_TRUE(PlayMetaFile(target.dc, metafile));
  EXPECT_EQ(target.Pixel(5, 5), RGB(0, 0, 0)) << "the chart background";
  EXPECT_EQ(target.Pixel(250, 120), RGB(0, 0, 255)) << "the back plane";
  DeleteMetaFile(metafile);
}

TEST(ShowKdx, FailuresGiveTheirCodeAndReleaseEverything) {
  struct Case {
    const char* name;
    const char* json;
    int16_t code;
    const char* message;
  };
  const Case cases[] = {
      {"axis limits", R"({"axisV": {"minimum": 50, "origin": 0}, "bars": [{"low": 1, "high": 2}]})", 3, nullptr},
      {"margins", R"({"marginLeft": 100, "marginRight": 60})", 3, nullptr},
      {"bar values", R"({"bars": [{"low": 1, "high": 2}, {"low": 9, "high": 3}]})", 8, nullptr},
      {"too many bars", nullptr, 8, "Kdx Count May Not Exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target target;
    std::string json = c.json ? c.json : "{}";
    auto chart = Chart(json, target.dc);
    if (!c.json) chart->hdr().barCount = 201;  // the library trusts the count
    win16::LiveCounts before = win16::GetLiveCounts();
    int16_t level = SaveDC(target.dc);
    RestoreDC(target.dc, -1);
    win16::ClearMessageBoxLog();
    EXPECT_EQ(SHOWKDX(chart->header()), c.code);
    // One fault gives one message, and ASSERT ends the test before an empty log could be indexed.
    // A null message in the table leaves the wording unchecked.
    ASSERT_EQ(win16::MessageBoxLog().size(), 1u);
    if (c.message) {
      EXPECT_EQ(win16::MessageBoxLog()[0].text, c.message);
    }
    win16::LiveCounts after = win16::GetLiveCounts();
    if (chart->hdr().positions) after.globalBlocks -= 1;  // the faces recorded so far stay the host's
    EXPECT_EQ(after, before) << win16::DescribeLiveCounts(after);
    EXPECT_EQ(SaveDC(target.dc), level);
    RestoreDC(target.dc, -1);
    EXPECT_EQ(target.Pixel(5, 5), RGB(255, 255, 255)) << "nothing reaches the target from a memory surface";
    if (!c.json) chart->hdr().barCount = 0;
  }
}

// Every object the drawing makes may be the one that cannot be made: each such call either
// draws or fails with its stage's code, and leaves nothing behind but the host's position block.
TEST(ShowKdx, EveryObjectFailureIsReleasedCleanly) {
  // Collects the codes of all rounds; the last line demands 8, 3, 4 and 5, so failures that stayed
  // in one stage would not be enough.
  std::set<int16_t> codes;
  for (int budget = 0;; ++budget) {
    SCOPED_TRACE(budget);
    Target target;
    auto chart = Chart(R"({"bars": [{"low": 10, "high": 60, "open": 20, "close": 30, "description": "d"}],
                           "subTitle": {"text": "sub"},
                           "legends": [{"text": "one"}, {"text": "two"}]})",
                       target.dc);
    win16::LiveCounts before = win16::GetLiveCounts();
    int16_t level = SaveDC(target.dc);
    RestoreDC(target.dc, -1);
    // Set after the target and chart are made and lifted straight after the call, so that the
    // limit touches nothing but SHOWKDX. Each round raises it by one, which lets the drawing get
    // one object further.
    win16::SetGdiObjectBudget(budget);
    int16_t code = SHOWKDX(chart->header());
    win16::SetGdiObjectBudget(-1);
    codes.insert(code);
    win16::LiveCounts after = win16::GetLiveCounts();
    if (chart->hdr().positions) after.globalBlocks -= 1;
    ASSERT_EQ(after, before) << "code " << code << ": " << win16::DescribeLiveCounts(after);
    ASSERT_EQ(SaveDC(target.dc), level);
    RestoreDC(target.dc, -1);
    // The first success ends the loop, and the limit of 2000 keeps a drawing that never succeeds
    // from looping for ever.
    if (code == 0) break;
    ASSERT_LT(budget, 2000) << "the drawing never succeeds";
  }
  for (int16_t code : {8, 3, 4, 5}) EXPECT_TRUE(codes.count(code)) << "no failure gave code " << code;
}

TEST(ShowKdx, LegendAtZeroZeroDrawsAsTheTopLeftCorner) {
  const char* legends = R"("legends": [{"text": "one"}, {"text": "two"}], "legendX": 0, "legendY": 0)";
  std::vector<std::vector<COLORREF>> pictures;
  for (int16_t place : {5, 9, -3, 12}) {
    SCOPED_TRACE(place);
    Target target;
    auto chart = Chart("{" + std::string(legends) + R"(, "legendPlace": )" + std::to_string(place) + "}", target.dc);
    ASSERT_EQ(SHOWKDX(chart->header()), 0);
    // The ASSERT above leaves the test on failure, so all four pictures exist when they are
    // indexed below, in the order 5, 9, -3, 12.
    pictures.push_back(win16::GetBitmapPixels(target.bitmap).data);
  }
  EXPECT_EQ(pictures[1], pictures[0]) << "place 9 at (0, 0) is place 5";
  EXPECT_EQ(pictures[2], pictures[1]) << "a negative place behaves like 9";
  EXPECT_EQ(pictures[3], pictures[1]) << "a place above 9 behaves like 9";
}

TEST(ShowKdx, ViewAnglesAreClampedButKept) {
  Target a, b;
  auto clamped = Chart(R"({"viewAngleH": 75, "viewAngleV": -90, "bars": [{"low": 10, "high": 60, "open": 20, "close": 30}]})", a.dc);
  auto limit = Chart(R"({"viewAngleH": 60, "viewAngleV": -60, "bars": [{"low": 10, "high": 60, "open": 20, "close": 30}]})", b.dc);
  ASSERT_EQ(SHOWKDX(clamped->header()), 0);
  ASSERT_EQ(SHOWKDX(limit->header()), 0);
  // 75 is drawn as 60 and -90 as -60, but the header keeps the caller's values. Equal pictures
  // prove the limits, as the second chart asks for exactly 60 and -60.
  EXPECT_EQ(+clamped->hdr().viewAngleH, 75);
  EXPECT_EQ(+clamped->hdr().viewAngleV, -90);
  EXPECT_EQ(win16::GetBitmapPixels(a.bitmap).data, win16::GetBitmapPixels(b.bitmap).data);
}

TEST(ShowKdxHitTest, FacesFoundAsTheyWereDrawn) {
  Target target;
  // Bar 1 stands in front of bar 0 (less deep), overlapping it; bar 2 is a shadow bar.
  auto chart = Chart(R"({"bars": [
      {"position": 20, "low": 10, "high": 60, "z": 20, "labelFlags": 0, "openLength": 0, "closeLength": 0},
      {"position": 22, "low": 10, "high": 40, "z": 3, "labelFlags": 0, "openLength": 4, "open": 30, "closeLength": 0},
      {"position": 70, "low": 30, "high": 60, "shadow": 1, "labelFlags": 0, "openLength": 0, "closeLength": 0}]})",
                     target.dc);
  // An origin other than (0, 0) makes points relative to the chart's corner differ from points on
  // the target: (144, 243) hits bar 1, while the same place on the target, (174, 263), misses.
  chart->hdr().originX = 30;
  chart->hdr().originY = 20;
  ASSERT_EQ(SHOWKDX(chart->header()), 0);
  FARPTR header = chart->header();
  // Device points of the drawing surface, read off the picture of this chart (76 pixels per
  // 25 mm, angles 20 and 25): points are taken relative to the chart's corner, not the target's.
  struct Case {
    const char* name;
    int16_t x, y, want;
  };
  // Results are bar indexes from 0, unlike the bar numbers in the messages, and -1 means no bar.
  // The first point lies on both bar 0 at z 20 and bar 1 at z 3, and the smaller z wins.
  const Case cases[] = {
      {"the nearer bar wins where both lie", 144, 243, 1},
      {"above the nearer bar the farther one shows", 155, 200, 0},
      {"the open marker belongs to its bar", 130, 240, 1},
      {"the shadow bar's front face", 300, 200, 2},
      {"the shadow bar's back face beside its front", 313, 185, 2},
      {"the back plane is never a hit", 250, 100, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LOCATEKDX(header, c.x, c.y), c.want);
  }
  EXPECT_EQ(LOCATEKDX(header, static_cast<int16_t>(144 + 30), static_cast<int16_t>(243 + 20)), -1)
      << "a target point not taken relative to the corner misses";
  EXPECT_EQ(LOCATEKDX(header, -5, -5), -1);
}

}  // namespace
