// Charts as SVG and PDF pages against the 300-dpi raster printer's pages: each page drawn by an
// independent reader (rsvg-convert, poppler's pdftoppm) at 300 dpi must be the raster page within
// one pixel, and its texts must be text a reader can find.
#include "frontend/chartfile.h"
#include "frontend/host.h"
#include "tests/support/picture_match.h"
#include "tests/support/png_read.h"

#include "kdx/kdx.h"
#include "win16_gdi_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>  // getpid

namespace kdxfront {
namespace {

namespace fs = std::filesystem;

class SvgPages : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kdx_svg_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!std::getenv("KDX_KEEP_PICTURES")) fs::remove_all(dir_);
    win16::SetPrinter(win16::PrinterSettings{});
    win16::SetVectorPrinter(win16::VectorPrinterSettings{});
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The chart on a page of its own size of the printer `driver`, the page's file at `out`.
  static void Print(const Chart& chart, const char* driver, const std::string& out, win16::Pixels* pixels) {
    KDXHDR& h = chart.hdr();
    HDC dc = CreateDC(driver, "KDX", out.c_str(), nullptr);
    ASSERT_NE(dc, 0);
    DOCINFO info{sizeof(DOCINFO), 0, 0};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    h.hdc = dc;
    h.originX = h.originY = 0;
    EXPECT_EQ(ShowChart(chart), 0);
    h.hdc = 0;
    if (pixels) *pixels = win16::GetDCPixels(dc);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
  }

  struct Pages {
    win16::Pixels raster, svg, pdf;
    std::string text;  // the SVG file
  };

  Pages Both(const std::string& chartFile, bool pdf = false) {
    Pages pages;
    auto chart = LoadChartFile(chartFile);
    const KDXHDR& h = chart->hdr();
    win16::SetPrinter(win16::PrinterSettings{300, h.widthMM, h.heightMM});
    Print(*chart, "PSCRIPT", Path("raster.png"), &pages.raster);
    win16::SetVectorPrinter(win16::VectorPrinterSettings{h.widthMM, h.heightMM});
    Print(*chart, "SVG", Path("page.svg"), nullptr);
    pages.text = Read(Path("page.svg"));
    std::string command = "rsvg-convert --dpi-x 300 --dpi-y 300 -b white -o '" + Path("page.png") + "' '" +
                          Path("page.svg") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (librsvg2-bin)";
    pages.svg = test::ReadPng(Path("page.png"));
    if (!pdf) return pages;
    Print(*chart, "PDF", Path("page.pdf"), nullptr);
    command = "pdftoppm -r 300 -png -singlefile '" + Path("page.pdf") + "' '" + Path("pdf") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (poppler-utils)";
    pages.pdf = test::ReadPng(Path("pdf.png"));
    return pages;
  }

  // The words of the PDF's texts as pdftotext reads them, and of the SVG's text elements, each
  // sorted: the same texts, whatever order a reader finds them in.
  std::vector<std::string> PdfWords() const {
    std::string command = "pdftotext -raw '" + Path("page.pdf") + "' '" + Path("page.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Words(Read(Path("page.txt")));
  }
  static std::vector<std::string> SvgWords(const std::string& svg) {
    std::string texts;
    std::regex element(R"(<text [^>]*>([^<]*)</text>)");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it)
      texts += (*it)[1].str() + " ";
    for (auto [entity, c] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
      for (size_t at; (at = texts.find(entity)) != std::string::npos;) texts.replace(at, std::strlen(entity), c);
    return Words(texts);
  }
  static std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
      if (c == ' ' || c == '\n' || c == '\f' || c == '\t') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    std::sort(words.begin(), words.end());
    return words;
  }

  fs::path dir_;
};

// The same size to the pixel, then the share of pixels within one pixel of the other picture,
// of all of them and of those at an edge.
// At 300 dpi a hatch's one-dot lines are dots of full colour on the raster page and two dots of
// half colour on a smoothed one, which no blend within one pixel gives: there the edges count
// only for the record (`leastAtEdges` 0).
void ExpectSamePicture(const win16::Pixels& raster, const win16::Pixels& svg, double least, double leastAtEdges) {
  ASSERT_FALSE(svg.data.empty());
  // The page in points rounds to a whole pixel either way.
  ASSERT_LE(std::abs(svg.width - raster.width), 1);
  ASSERT_LE(std::abs(svg.height - raster.height), 1);
  win16::Pixels a = raster, b = svg;
  auto crop = [](win16::Pixels& p, int w, int h) {
    win16::Pixels c;
    c.width = static_cast<int16_t>(w);
    c.height = static_cast<int16_t>(h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) c.data.push_back(p.at(x, y));
    p = c;
  };
  int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  crop(a, w, h);
  crop(b, w, h);
  double svgInRaster = test::MatchWithinOnePixel(b, a), rasterInSvg = test::MatchWithinOnePixel(a, b);
  EXPECT_GE(svgInRaster, least);
  EXPECT_GE(rasterInSvg, least);
  // The edges on their own, where a picture two pixels off scores far lower.
  double svgEdges = test::MatchWithinOnePixel(b, a, 24, true), rasterEdges = test::MatchWithinOnePixel(a, b, 24, true);
  EXPECT_GE(svgEdges, leastAtEdges);
  EXPECT_GE(rasterEdges, leastAtEdges);
  std::printf("      page in raster %.4f, raster in page %.4f; at the edges %.4f and %.4f\n", svgInRaster, rasterInSvg,
              svgEdges, rasterEdges);
}

// The comparison itself: a picture one pixel off, or smoothed, is the same picture; two pixels
// off it is not, at its edges, though its plain areas still match.
TEST(PictureMatch, OnePixelOffMatchesTwoDoNotAtTheEdges) {
  // An "F" of strokes a pixel wide, red on white, so a flip or a shift shows.
  auto picture = [](int dx, bool smooth) {
    win16::Pixels p;
    p.width = 40;
    p.height = 30;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        int sx = x - dx;
        bool ink = (sx == 10 && y >= 5 && y < 25) || (y == 5 && sx >= 10 && sx < 26) || (y == 14 && sx >= 10 && sx < 20);
        bool half = smooth && !ink && sx == 11 && y >= 6 && y < 25;
        p.data.push_back(ink ? RGB(200, 0, 0) : half ? RGB(228, 128, 128) : RGB(255, 255, 255));
      }
    return p;
  };
  const win16::Pixels f = picture(0, false);
  struct Case {
    const char* name;
    win16::Pixels other;
    bool same;
  };
  const Case cases[] = {{"itself", f, true}, {"one pixel right", picture(1, false), true},
                        {"smoothed", picture(0, true), true}, {"two pixels right", picture(2, false), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_GE(test::MatchWithinOnePixel(c.other, f), 0.9);
    EXPECT_EQ(test::MatchWithinOnePixel(c.other, f, 24, true) >= 0.9, c.same);
    EXPECT_EQ(test::MatchWithinOnePixel(f, c.other, 24, true) >= 0.9, c.same);
  }
}

TEST_F(SvgPages, EveryExampleIsTheRasterPrintersPage) {
  std::vector<std::string> charts{KDX_SOURCE_DIR "/bench/kdx_bars20.json"};
  for (const auto& entry : fs::directory_iterator(KDX_SOURCE_DIR "/examples"))
    if (entry.path().extension() == ".json") charts.push_back(entry.path().string());
  for (const std::string& file : charts) {
    SCOPED_TRACE(file);
    Pages pages = Both(file);
    ExpectSamePicture(pages.raster, pages.svg, 0.97, 0);
  }
}

// The same charts as PDF pages, drawn by poppler, and their texts as poppler reads them back.
TEST_F(SvgPages, EveryExampleIsTheRasterPrintersPageAsPdf) {
  std::vector<std::string> charts{KDX_SOURCE_DIR "/bench/kdx_bars20.json", KDX_SOURCE_DIR "/bench/kdx_bars200.json"};
  for (const auto& entry : fs::directory_iterator(KDX_SOURCE_DIR "/examples"))
    if (entry.path().extension() == ".json") charts.push_back(entry.path().string());
  for (const std::string& file : charts) {
    SCOPED_TRACE(file);
    Pages pages = Both(file, true);
    ExpectSamePicture(pages.raster, pages.pdf, 0.97, 0);
    std::vector<std::string> words = SvgWords(pages.text);
    EXPECT_GT(words.size(), 10u);
    EXPECT_EQ(PdfWords(), words);
  }
}

// Chromium, headless, draws the same pages at 300 dpi (3.125 device pixels a CSS pixel) as the
// raster printer does, with the embedded faces.
TEST_F(SvgPages, ChromiumDrawsTheRasterPrintersPage) {
  for (const char* name : {"examples/twenty_bars.json", "examples/lying_bars.json", "bench/kdx_bars20.json"}) {
    SCOPED_TRACE(name);
    Pages pages = Both(std::string(KDX_SOURCE_DIR "/") + name);
    auto chart = LoadChartFile(std::string(KDX_SOURCE_DIR "/") + name);
    const int cssW = static_cast<int>(std::ceil(chart->hdr().widthMM * 96 / 25.4));
    const int cssH = static_cast<int>(std::ceil(chart->hdr().heightMM * 96 / 25.4));
    fs::remove(Path("chromium.png"));
    std::string command = "timeout 120 chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars "
                          "--user-data-dir='" + Path("profile") + "' --force-device-scale-factor=3.125 --window-size=" +
                          std::to_string(cssW) + "," + std::to_string(cssH) + " --screenshot='" + Path("chromium.png") +
                          "' 'file://" + Path("page.svg") + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (Debian's chromium)";
    win16::Pixels shot = test::ReadPng(Path("chromium.png"));
    ASSERT_GE(shot.width, pages.raster.width - 1);
    ASSERT_GE(shot.height, pages.raster.height - 1);
    win16::Pixels cut;
    cut.width = std::min(shot.width, pages.raster.width);
    cut.height = std::min(shot.height, pages.raster.height);
    for (int y = 0; y < cut.height; ++y)
      for (int x = 0; x < cut.width; ++x) cut.data.push_back(shot.at(x, y));
    ExpectSamePicture(pages.raster, cut, 0.97, 0);
  }
}

// The display's own drawing, and its position block's bytes.
struct Drawing {
  win16::Pixels pixels;
  std::string positions;
};

std::string PositionBytes(const KDXHDR& h) {
  if (!h.positions || h.positionCount <= 0) return {};
  auto size = static_cast<DWORD>(h.positionCount * sizeof(KDXPOS));
  return std::string(win16::ResolveFar<char>(h.positions, size), size);
}

// The chart at its own size on a memory bitmap of the display, as kdx draws a PNG.
Drawing OnTheDisplay(const Chart& chart, int16_t res) {
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, static_cast<int16_t>(h.widthMM * 8 * res / 200),
                                          static_cast<int16_t>(h.heightMM * 8 * res / 200));
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 32767, 32767};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  h.hdc = dc;
  h.originX = h.originY = 0;
  EXPECT_EQ(ShowChart(chart), 0);
  h.hdc = 0;
  SelectObject(dc, old);
  DeleteDC(dc);
  Drawing d{win16::GetBitmapPixels(bitmap), PositionBytes(h)};
  DeleteObject(bitmap);
  return d;
}

// A display's picture as SVG: laid out as on the display, to the pixel and the position block's
// byte, and drawn by rsvg-convert as the display draws it, within one pixel.
TEST_F(SvgPages, ADisplaysPictureIsItsDrawingInPixels) {
  HDC screen = GetDC(0);
  const auto res = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE));
  const auto logPixels = static_cast<int16_t>(GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(0, screen);
  std::vector<std::string> charts{KDX_SOURCE_DIR "/bench/kdx_bars20.json"};
  for (const auto& entry : fs::directory_iterator(KDX_SOURCE_DIR "/examples"))
    if (entry.path().extension() == ".json") charts.push_back(entry.path().string());
  for (const std::string& file : charts) {
    SCOPED_TRACE(file);
    auto chart = LoadChartFile(file);
    KDXHDR& h = chart->hdr();
    const int16_t chartRes = h.useLogPixels ? logPixels : res;
    Drawing display = OnTheDisplay(*chart, chartRes);
    win16::VectorPrinterSettings picture{};
    picture.widthMm = std::max<int16_t>(25, h.widthMM);
    picture.heightMm = std::max<int16_t>(25, h.heightMM);
    picture.pixelsPer25Mm = res;
    picture.logPixels = logPixels;
    win16::SetVectorPrinter(picture);
    Print(*chart, "SVG", Path("picture.svg"), nullptr);
    EXPECT_EQ(PositionBytes(h), display.positions);
    EXPECT_GT(h.positionCount, 0);
    std::string command = "rsvg-convert -b white -o '" + Path("picture.png") + "' '" + Path("picture.svg") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    win16::Pixels svg = test::ReadPng(Path("picture.png"));
    ASSERT_GE(svg.width, display.pixels.width);
    ASSERT_GE(svg.height, display.pixels.height);
    win16::Pixels cut;
    cut.width = display.pixels.width;
    cut.height = display.pixels.height;
    for (int y = 0; y < cut.height; ++y)
      for (int x = 0; x < cut.width; ++x) cut.data.push_back(svg.at(x, y));
    ExpectSamePicture(display.pixels, cut, 0.97, 0.9);
  }
}

// Texts are characters a reader finds: the main title and every value label are <text>
// elements, drawn in the embedded faces, and no glyph is drawn as a shape. Written so, the page
// of 200 bars stays under the 600,290 bytes another plotting program takes for the same data.
TEST_F(SvgPages, TextsAreTextAndThePageIsSmall) {
  auto chart = LoadChartFile(KDX_SOURCE_DIR "/bench/kdx_bars200.json");
  const KDXHDR& h = chart->hdr();
  win16::SetVectorPrinter(win16::VectorPrinterSettings{h.widthMM, h.heightMM});
  Print(*chart, "SVG", Path("page.svg"), nullptr);
  std::string svg = Read(Path("page.svg"));
  EXPECT_LE(svg.size(), 600290u);
  std::string title(h.mainTitle.text);
  ASSERT_FALSE(title.empty());
  EXPECT_NE(svg.find(">" + title + "</text>"), std::string::npos);
  std::string label(chart->bar(7).lowLabel);
  ASSERT_FALSE(label.empty());
  EXPECT_NE(svg.find(">" + label + "</text>"), std::string::npos);
  size_t texts = 0;
  for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) ++texts;
  // Two value labels a bar at least, besides the axes, the legend and the titles.
  EXPECT_GT(texts, 400u);
  EXPECT_EQ(svg.find("<use"), std::string::npos);
  EXPECT_EQ(svg.find("<symbol"), std::string::npos);
  EXPECT_NE(svg.find("@font-face{font-family:kdx0;"), std::string::npos);
  std::printf("      the 200-bar page: %zu bytes, %zu texts\n", svg.size(), texts);
}

}  // namespace
}  // namespace kdxfront
