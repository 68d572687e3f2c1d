// kdx render to PDF and SVG, and kdx print of several charts into one PDF: page sizes, pages,
// and refusals that write nothing.
#include "frontend/pages.h"

#include "frontend/chartfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <unistd.h>  // getpid

namespace kdxfront {
namespace {

namespace fs = std::filesystem;

class VectorOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kdx_vector_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string WriteChart(const std::string& name, const std::string& json) const {
    std::ofstream(Path(name)) << json;
    return Path(name);
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Page sizes in whole millimetres, one per page.
  static std::vector<std::string> PageSizes(const std::string& pdf) {
    std::vector<std::string> sizes;
    std::regex box(R"(/MediaBox \[ 0 0 ([0-9.]+) ([0-9.]+) \])");
    auto mm = [](const std::string& pt) { return std::to_string(std::lround(std::stod(pt) / 72 * 25.4)); };
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator(); ++it)
      sizes.push_back(mm((*it)[1]) + " x " + mm((*it)[2]));
    return sizes;
  }
  bool Empty() const { return fs::is_empty(dir_); }

  fs::path dir_;
};

TEST_F(VectorOutput, PaperSizesByName) {
  struct Case {
    const char* name;
    bool known;
    int width, height;
  };
  const Case cases[] = {{"a4", true, 210, 297},          {"letter", true, 216, 279}, {"a4-landscape", true, 297, 210},
                        {"a5", true, 148, 210},          {"A4", false, 0, 0},        {"b5", false, 0, 0},
                        {"-landscape", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = 0, h = 0;
    EXPECT_EQ(PaperSize(c.name, &w, &h), c.known);
    if (c.known) {
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    }
  }
}

// Without paper the page is the chart: a chart of 100 x 80 mm laid out at 708 units per 25 mm
// fits a page of that size; at a logical inch of 25 mm it is 1.6 % larger and so is its page.
TEST_F(VectorOutput, APageOfTheChartsOwnSizeHoldsIt) {
  struct Case {
    const char* name;
    const char* json;
    VectorOptions options;
    const char* box;
  };
  const Case cases[] = {
      {"physical size", R"({"widthMM": 100, "heightMM": 80})", {}, "100 x 80"},
      {"logical inch", R"({"widthMM": 100, "heightMM": 80, "useLogPixels": 1})", {}, "102 x 82"},
      {"a width", R"({"widthMM": 100, "heightMM": 80})", {200, ""}, "200 x 160"},
      {"paper", R"({"widthMM": 100, "heightMM": 80})", {0, "a4"}, "210 x 297"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = ParseChart(c.json, "chart.json");
    std::string out = Path("chart.pdf");
    ASSERT_EQ(RenderVector(*chart, out, c.options), 0);
    EXPECT_EQ(PageSizes(Read(out)), std::vector<std::string>{c.box});
  }
}

TEST_F(VectorOutput, SeveralChartsPrintIntoOnePdfAPageEach) {
  std::string a = WriteChart("a.json", R"({"widthMM": 100, "heightMM": 80})");
  std::string b = WriteChart("b.json", R"({"widthMM": 120, "heightMM": 60, "mainTitle": {"text": "Second"}})");
  std::string out = Path("both.pdf");
  ASSERT_EQ(PrintVector({a, b, a}, out, VectorOptions{0, "letter"}), 0);
  EXPECT_EQ(PageSizes(Read(out)), std::vector<std::string>(3, "216 x 279"));
}

TEST_F(VectorOutput, RefusalsWriteNothing) {
  std::string big = WriteChart("big.json", R"({"widthMM": 250, "heightMM": 100})");
  std::string small = WriteChart("small.json", R"({"widthMM": 100, "heightMM": 80})");
  struct Case {
    const char* name;
    std::vector<std::string> charts;
    const char* out;
    VectorOptions options;
    int status;
  };
  const Case cases[] = {
      {"too wide for the paper", {small, big}, "out.pdf", {0, "a4"}, 1},
      {"unknown paper", {small}, "out.pdf", {0, "a2"}, 2},
      {"width out of range", {small}, "out.pdf", {5, ""}, 2},
      {"several charts into SVG", {small, small}, "out.svg", {}, 2},
      {"unwritable place", {small}, "missing/out.pdf", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrintVector(c.charts, Path(c.out), c.options), c.status);
    EXPECT_FALSE(fs::exists(Path(c.out)));
  }
  auto chart = LoadChartFile(big);
  EXPECT_EQ(RenderVector(*chart, Path("big.pdf"), VectorOptions{0, "a5"}), 1);
  EXPECT_FALSE(fs::exists(Path("big.pdf")));
}

}  // namespace
}  // namespace kdxfront
