// Hit maps: the position block written beside a picture and read back answers as LOCATEKDX does
// on the drawing itself; bad maps are refused naming the entry; the HTML page's bars and words.
#include "frontend/hitmap.h"

#include "frontend/chartfile.h"
#include "frontend/host.h"
#include "frontend/html.h"
#include "frontend/import.h"
#include "frontend/render.h"

#include "kdx/kdx.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <unistd.h>  // getpid

namespace kdxfront {
namespace {

namespace fs = std::filesystem;

// The chart at its own size on a memory bitmap, its position block left in the header.
void Draw(const Chart& chart) {
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 500);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  h.hdc = dc;
  h.originX = h.originY = 0;
  ASSERT_EQ(ShowChart(chart), 0);
  h.hdc = 0;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

const KDXPOS* Block(const KDXHDR& h) {
  return win16::ResolveFar<const KDXPOS>(h.positions, static_cast<DWORD>(h.positionCount));
}

// Read back, the map is the block: the same entries in the same order, and over a grid of points
// of the picture (and beyond its edges) the same bar as LOCATEKDX on the header, also moved to
// a corner of the picture elsewhere.
TEST(HitMap, ReadBackItAnswersAsTheDrawing) {
  for (const char* name : {"twenty_bars.json", "lying_bars.json", "negative_angles.json"}) {
    SCOPED_TRACE(name);
    auto chart = LoadChartFile(std::string(KDX_SOURCE_DIR "/examples/") + name);
    Draw(*chart);
    const KDXHDR& h = chart->hdr();
    ASSERT_GT(h.positionCount, 0);
    for (auto [ox, oy] : {std::pair{0, 0}, std::pair{7, 3}}) {
      SCOPED_TRACE(ox);
      std::vector<KDXPOS> entries = ReadHitMap(HitMapJson(h, HitMapFrame{"png", "pixels", 600, 500, ox, oy}), "map");
      ASSERT_EQ(entries.size(), static_cast<size_t>(h.positionCount));
      for (size_t i = 0; i < entries.size(); ++i) {
        // Packed fields are compared as copies, never bound to a reference.
        const KDXPOS& want = Block(h)[i];
        EXPECT_EQ(+entries[i].id, +want.id);
        EXPECT_EQ(+entries[i].shape, +want.shape);
        ASSERT_EQ(+entries[i].pointCount, +want.pointCount);
        for (int k = 0; k < want.pointCount; ++k) {
          EXPECT_EQ(+entries[i].geometry[2 * k], want.geometry[2 * k] + ox);
          EXPECT_EQ(+entries[i].geometry[2 * k + 1], want.geometry[2 * k + 1] + oy);
        }
      }
      int differ = 0, hits = 0;
      for (int16_t y = -3; y < 420; y += 3)
        for (int16_t x = -3; x < 470; x += 3) {
          int16_t want = LOCATEKDX(chart->header(), x, y);
          hits += want >= 0;
          differ += LocateInEntries(entries, static_cast<int16_t>(x + ox), static_cast<int16_t>(y + oy)) != want;
        }
      EXPECT_EQ(differ, 0);
      EXPECT_GT(hits, 100);
    }
  }
}

TEST(HitMap, ABadMapIsRefusedNamingTheEntry) {
  struct Case {
    const char* name;
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {"not JSON", "{", "m.json: not a hit map (a JSON object)"},
      {"another version", R"({"kdxHitMap": 2, "entries": []})", "m.json: not a hit map of this version (\"kdxHitMap\": 1)"},
      {"no entries", R"({"kdxHitMap": 1})", "m.json: entries: not an array"},
      {"no bar", R"({"kdxHitMap": 1, "entries": [{"shape": "polygon", "points": [[0, 0]]}]})",
       "m.json: entries[0]: no \"bar\""},
      {"a shape of its own", R"({"kdxHitMap": 1, "entries": [{"bar": 1, "shape": "star", "box": [0, 0, 1, 1]}]})",
       "m.json: entries[0].shape: 'star' is not polygon, ellipse or rectangle"},
      {"five points",
       R"({"kdxHitMap": 1, "entries": [{"bar": 1, "shape": "polygon", "points": [[0,0],[1,0],[1,1],[0,1],[0,0]]}]})",
       "m.json: entries[0].points: a polygon has 1 to 4 points as [x, y]"},
      {"beyond 16 bits", R"({"kdxHitMap": 1, "entries": [{"bar": 1, "shape": "rectangle", "box": [0, 0, 1, 70000]}]})",
       "m.json: entries[0].box: 70000 is outside -32768..32767"},
      {"a point of one number", R"({"kdxHitMap": 1, "entries": [{"bar": 1, "shape": "polygon", "points": [[3]]}]})",
       "m.json: entries[0].points[0]: a point is [x, y]"},
      {"a fraction", R"({"kdxHitMap": 1, "entries": [{"bar": 1.5, "shape": "polygon", "points": [[3, 3]]}]})",
       "m.json: entries[0].bar: not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadHitMap(c.json, "m.json");
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Input);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  std::string many = R"({"kdxHitMap": 1, "entries": [)";
  for (int i = 0; i <= kMaxHitMapEntries; ++i) many += std::string(i ? "," : "") + R"({"bar":0,"shape":"polygon","points":[[0,0]]})";
  try {
    ReadHitMap(many + "]}", "m.json");
    ADD_FAILURE() << "accepted";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "m.json: entries: 2401 entries, more than the 2400 a drawing records");
  }
}

class HitMapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kdx_hitmap_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path dir_;
};

// Beside a PNG on a canvas of its own size the map is in the canvas's pixels: where the chart
// was centred, LocateBar and the map agree on the faces' corners.
TEST_F(HitMapFiles, APicturesMapIsInItsPixels) {
  auto chart = LoadChartFile(KDX_SOURCE_DIR "/examples/twenty_bars.json");
  OutputOptions options;
  options.width = 600;
  options.hitMap = Path("p.json");
  RenderToFile(*chart, Format::Png, options, Path("p.png"));
  const std::string json = Read(Path("p.json"));
  EXPECT_NE(json.find(R"("format":"png","units":"pixels","width":600,"height":520)"), std::string::npos);
  std::vector<KDXPOS> entries = ReadHitMap(json, "p.json");
  ASSERT_FALSE(entries.empty());
  OutputOptions same = options;
  same.hitMap.clear();
  for (size_t i = 0; i < entries.size(); i += entries.size() / 7) {
    SCOPED_TRACE(i);
    const KDXPOS& e = entries[i];
    int16_t x = static_cast<int16_t>((e.geometry[0] + e.geometry[4]) / 2), y = static_cast<int16_t>((e.geometry[1] + e.geometry[5]) / 2);
    EXPECT_EQ(LocateInEntries(entries, x, y), LocateBar(*chart, same, x, y));
  }
}

// Beside a page the map is in the page's units, 1/720 inch, with the chart's place on the sheet:
// A4 is 595 x 842 points, the 150 x 130 mm chart centred 30 mm from its left and 83 mm from its top.
TEST_F(HitMapFiles, APagesMapIsInItsUnitsWithTheChartsPlace) {
  for (Format format : {Format::Svg, Format::Pdf}) {
    SCOPED_TRACE(InfoOf(format).name);
    auto chart = LoadChartFile(KDX_SOURCE_DIR "/examples/twenty_bars.json");
    OutputOptions options;
    options.paper = "a4";
    options.hitMap = Path("page.json");
    RenderToFile(*chart, format, options, Path(std::string("page") + InfoOf(format).extension));
    const std::string json = Read(Path("page.json"));
    EXPECT_NE(json.find(std::string("\"format\":\"") + InfoOf(format).name +
                        "\",\"units\":\"1/720 inch\",\"width\":5950,\"height\":8420"),
              std::string::npos);
    std::vector<KDXPOS> entries = ReadHitMap(json, "page.json");
    const KDXHDR& h = chart->hdr();
    ASSERT_EQ(entries.size(), static_cast<size_t>(h.positionCount));
    const int ox = 850, oy = 2353;  // 30 mm and 83 mm at 720 units per inch, rounded
    for (size_t i = 0; i < entries.size(); ++i)
      for (int k = 0; k < entries[i].pointCount; ++k) {
        EXPECT_EQ(+entries[i].geometry[2 * k], Block(h)[i].geometry[2 * k] + ox);
        EXPECT_EQ(+entries[i].geometry[2 * k + 1], Block(h)[i].geometry[2 * k + 1] + oy);
      }
  }
}

TEST_F(HitMapFiles, AMapThatCannotBeIsRefusedBeforeAnythingIsWritten) {
  auto chart = LoadChartFile(KDX_SOURCE_DIR "/examples/twenty_bars.json");
  OutputOptions options;
  options.hitMap = Path("p.png");
  try {
    RenderToFile(*chart, Format::Png, options, Path("p.png"));
    ADD_FAILURE() << "accepted";
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()), "--hit-map " + Path("p.png") + " is the picture's own file; give the hit map a name of its own");
  }
  EXPECT_FALSE(fs::exists(Path("p.png")));
  options.hitMap = Path("p.json");
  EXPECT_THROW(RenderToBytes(*chart, Format::Png, options), UsageError);
  EXPECT_THROW(RenderBatch({KDX_SOURCE_DIR "/examples/twenty_bars.json"}, Path("d"), Format::Png, options, 1, nullptr),
               UsageError);
  EXPECT_FALSE(fs::exists(Path("p.json")));
  // In memory the map comes with the picture, the map the file would hold.
  std::string map;
  options.hitMap.clear();
  const std::string page = RenderToBytes(*chart, Format::Html, options, &map);
  options.hitMap = Path("q.json");
  RenderToFile(*chart, Format::Html, options, Path("q.html"));
  EXPECT_EQ(page, Read(Path("q.html")));
  EXPECT_EQ(map, Read(Path("q.json")));
}

// A chart made from data speaks its data's units: positions by their names, values with the
// data's decimals; the page says so for every bar and holds nothing from elsewhere.
TEST_F(HitMapFiles, ThePageNamesEveryBarInTheDatasUnits) {
  auto chart = LoadDataFile(KDX_SOURCE_DIR "/examples/prices.csv");
  EXPECT_EQ(BarValues(*chart, 0), "position Mon, low 11.8, high 42.0, open 35.5, close 29.5");
  EXPECT_EQ(ChartDescription(*chart).rfind(std::string(chart->hdr().mainTitle.text) + ": 5 bars, values from 7.7 to 85.3", 0),
            0u)
      << ChartDescription(*chart);
  EXPECT_EQ(ChartDescription(*LoadChartFile(KDX_SOURCE_DIR "/examples/twenty_bars.json")),
            "Twenty Bars (solid, outline and shadow bars): 20 bars, values from -31 to 81 (Value), by Position.");
  OutputOptions options;
  options.hitMap = Path("page.json");
  RenderToFile(*chart, Format::Html, options, Path("page.html"));
  const std::string page = Read(Path("page.html"));
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  for (int16_t i = 0; i < chart->hdr().barCount; ++i) {
    SCOPED_TRACE(i);
    const std::string label = "Bar " + std::to_string(i) + ": " + BarValues(*chart, i);
    EXPECT_NE(page.find("id=\"kdx-bar-" + std::to_string(i) + "\" data-bar=\"" + std::to_string(i) +
                        "\" tabindex=\"0\" role=\"img\" aria-label=\"" + label + "\"><title>" + label + "</title>"),
              std::string::npos);
  }
  // Self-contained: the only addresses are the SVG namespaces, the fonts and images are inside.
  std::string others = std::regex_replace(page, std::regex(R"(http://www\.w3\.org/(2000/svg|1999/xlink))"), "");
  EXPECT_EQ(others.find("http:"), std::string::npos);
  EXPECT_EQ(others.find("https:"), std::string::npos);
  EXPECT_EQ(page.find(" src=\""), std::string::npos);
  EXPECT_NE(page.find("@font-face{font-family:kdx0;"), std::string::npos);
  // The page's own map is the file's.
  const std::string inPage = "<script type=\"application/json\" id=\"kdx-hit-map\">" + Read(Path("page.json")) + "</script>";
  EXPECT_NE(page.find(inPage), std::string::npos);
}

}  // namespace
}  // namespace kdxfront
