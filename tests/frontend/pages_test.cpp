// kdx render to PDF and SVG, and kdx print of several charts into one PDF: page sizes, pages,
// and refusals that write nothing.
#include "frontend/pages.h"

#include "frontend/chartfile.h"
#include "frontend/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <unistd.h>  // getpid

namespace kdxfront {
namespace {

namespace fs = std::filesystem;

// Renders and prints small charts to PDF in a directory made for the running test, then judges the
// finished files from outside. Charts come from inline JSON through ParseChart and go to
// RenderToFile for one chart or PrintToFile for several. Page sizes are then picked out of the raw
// PDF bytes, and qpdf and pdftotext check the printed document as independent readers. SetUp must
// run before Path gives a usable name, and TearDown removes whatever a test left behind.
class VectorOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep suites running side by side, and the tests of one
    // run, out of each other's files.
    dir_ = fs::temp_directory_path() / ("kdx_vector_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run can leave a directory under a process id that is used again, and old files
    // there would upset the checks that nothing was written.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string WriteChart(const std::string& name, const std::string& json) const {
    std::ofstream(Path(name)) << json;
    return Path(name);
  }
  // Takes a full path as Path returns it, not a bare name. A file that can't be opened reads as an
  // empty string, so the caller's comparison fails rather than this function.
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Page sizes in whole millimetres, one per page.
  static std::vector<std::string> PageSizes(const std::string& pdf) {
    std::vector<std::string> sizes;
    // Matches one exact spelling with the origin at 0 0; a box written any other way is not
    // counted, and the list comes out short.
    std::regex box(R"(/MediaBox \[ 0 0 ([0-9.]+) ([0-9.]+) \])");
    // 72 points make an inch of 25.4 mm: 612 points are 215.9 mm, given as 216, and 792 are 279.4,
    // given as 279.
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
  // Names are case-sensitive, and the landscape suffix swaps the sides of a known paper but is no
  // name by itself.
  const Case cases[] = {{"a4", true, 210, 297},          {"letter", true, 216, 279}, {"a4-landscape", true, 297, 210},
                        {"a5", true, 148, 210},          {"A4", false, 0, 0},        {"b5", false, 0, 0},
                        {"-landscape", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = 0, h = 0;
    EXPECT_EQ(PaperSize(c.name, &w, &h), c.known);
    // For a refused name only the return value is checked; what happens to w and h is left open.
    if (c.known) {
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    }
  }
}

// Without paper the page is the chart: a chart of 100 x 80 mm laid out at 708 units per 25 mm
// fits a page of that size; at a logical inch of 25 mm it is 1.6 % larger and so is its page.
// Paper is exact to the point: Letter is 612 x 792, not its millimetres rounded.
TEST_F(VectorOutput, APageOfTheChartsOwnSizeHoldsIt) {
  struct Case {
    const char* name;
    const char* json;
    OutputOptions options;
    const char* box;
    const char* points;
  };
  // One given side scales the other: height 120 makes the width 120 * 100 / 80 = 150. The
  // logical-inch chart is about 81.3 mm high, and 82 is expected because a page of 81 would be too
  // short for it.
  const Case cases[] = {
      {"physical size", R"({"widthMM": 100, "heightMM": 80})", {}, "100 x 80", nullptr},
      {"logical inch", R"({"widthMM": 100, "heightMM": 80, "useLogPixels": 1})", {}, "102 x 82", nullptr},
      {"a width", R"({"widthMM": 100, "heightMM": 80})", {200, 0, 0, "", ""}, "200 x 160", nullptr},
      {"a height", R"({"widthMM": 100, "heightMM": 80})", {0, 120, 0, "", ""}, "150 x 120", nullptr},
      {"paper", R"({"widthMM": 100, "heightMM": 80})", {0, 0, 0, "a4", ""}, "210 x 297", nullptr},
      {"letter", R"({"widthMM": 100, "heightMM": 80})", {0, 0, 0, "letter", ""}, "216 x 279", "/MediaBox [ 0 0 612 792 ]"},
      {"legal across", R"({"widthMM": 100, "heightMM": 80})", {0, 0, 0, "legal-landscape", ""}, "356 x 216",
       "/MediaBox [ 0 0 1008 612 ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = ParseChart(c.json, "chart.json");
    std::string out = Path("chart.pdf");
    RenderToFile(*chart, Format::Pdf, c.options, out);
    const std::string pdf = Read(out);
    // Comparing with a list of one also proves that the file has a single page.
    EXPECT_EQ(PageSizes(pdf), std::vector<std::string>{c.box});
    if (c.points) {
      EXPECT_NE(pdf.find(c.points), std::string::npos);
    }
    // Several cases draw the chart at another size, so the header must be back at its own width
    // afterwards.
    EXPECT_EQ(chart->hdr().widthMM, 100) << "the chart's own size is as it was";
  }
}

TEST_F(VectorOutput, SeveralChartsPrintIntoOnePdfAPageEach) {
  auto a = ParseChart(R"({"widthMM": 100, "heightMM": 80})", "a.json");
  auto b = ParseChart(R"({"widthMM": 120, "heightMM": 60, "mainTitle": {"text": "Second"}})", "b.json");
  std::string out = Path("both.pdf");
  OutputOptions letter;
  letter.paper = "letter";
  // The first chart is passed twice through the same pointer, so printing it once must leave it
  // fit to be printed again.
  EXPECT_EQ(PrintToFile({a.get(), b.get(), a.get()}, {"a.json", "b.json", "a.json"}, letter, out), "3 pages of letter paper");
  EXPECT_EQ(PageSizes(Read(out)), std::vector<std::string>(3, "216 x 279"));
  // Whole to an independent reader, and each page's texts its own chart's.
  std::string check = "qpdf --check '" + out + "' >'" + Path("check.txt") + "' 2>&1";
  // qpdf exits with a non-zero status for warnings as well as errors, so either fails here, with
  // its report as the message.
  EXPECT_EQ(std::system(check.c_str()), 0) << Read(Path("check.txt")) << " (Debian's qpdf)";
  std::string command = "pdftotext '" + out + "' '" + Path("text.txt") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> pages;
  std::string text = Read(Path("text.txt"));
  // pdftotext ends every page with a form feed, the last included, so each one found closes a page
  // and nothing after the last is lost.
  for (size_t at = 0, end; (end = text.find('\f', at)) != std::string::npos; at = end + 1) pages.push_back(text.substr(at, end - at));
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    // Checks both ways: the title must be on the middle page and must be missing from the other
    // two.
    EXPECT_EQ(pages[i].find("Second") != std::string::npos, i == 1) << pages[i];
    // None of the JSON sets this word, so it shows that each page has the chart's own standing
    // texts too.
    EXPECT_NE(pages[i].find("Position"), std::string::npos) << pages[i];
  }
}

TEST_F(VectorOutput, RefusalsWriteNothing) {
  auto big = ParseChart(R"({"widthMM": 250, "heightMM": 100})", "big.json");
  auto small = ParseChart(R"({"widthMM": 100, "heightMM": 80})", "small.json");
  // Beyond 16-bit units at 720 an inch the page would wrap and come out blank.
  auto huge = ParseChart(R"({"widthMM": 1500, "heightMM": 800})", "huge.json");
  struct Case {
    const char* name;
    std::vector<const Chart*> charts;
    const char* out;
    OutputOptions options;
    ErrorKind kind;
    const char* message;
  };
  // The unit limit is that of a signed 16-bit number: 1155 mm * 720 / 25.4 is about 32740, while
  // 1156 mm gives 32768.5, past 32767. In the first case the small chart fits and the second does
  // not, so a good first page must not leave a file either.
  const Case cases[] = {
      {"too wide for the paper", {small.get(), big.get()}, "out.pdf", {0, 0, 0, "a4", ""}, ErrorKind::Chart,
       "b: a chart of 250 x 100 mm does not fit on a4 paper (210 x 297 mm); try --width"},
      {"width out of range", {small.get()}, "out.pdf", {5, 0, 0, "", ""}, ErrorKind::Usage,
       "--width of a PDF chart is in millimetres, 10..1100, not 5"},
      {"too large for the printer's units", {huge.get()}, "out.pdf", {}, ErrorKind::Chart,
       "a chart of 1500 x 800 mm does not fit the printer's units, at most 1155 mm a side; try --width"},
      {"a resolution", {small.get()}, "out.pdf", {0, 0, 300, "", ""}, ErrorKind::Usage,
       "--dpi is for PNG and HTML pictures; a PDF file is sized in millimetres with --width"},
      {"unwritable place", {small.get()}, "missing/out.pdf", {}, ErrorKind::Output, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Both names are passed even with one chart; the expected messages carry the "b: " prefix
      // only where two charts are printed.
      PrintToFile(c.charts, {"a", "b"}, c.options, Path(c.out));
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "printed";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind);
      if (c.message) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
    }
    // Checked after every case, since most share out.pdf and a leftover would be blamed on the
    // next one.
    EXPECT_FALSE(fs::exists(Path(c.out)));
  }
  OutputOptions a5;
  a5.paper = "a5";
  // Rendering a single chart must refuse as printing does: 250 mm is wider than either side of A5,
  // 148 x 210.
  EXPECT_THROW(RenderToFile(*big, Format::Pdf, a5, Path("big.pdf")), Error);
  EXPECT_FALSE(fs::exists(Path("big.pdf")));
  // An empty or unknown paper name is refused when the option is set, before any chart is drawn.
  EXPECT_THROW(SetOutputOption(a5, "paper", ""), UsageError);
  EXPECT_THROW(SetOutputOption(a5, "paper", "a2"), UsageError);
}

}  // namespace
}  // namespace kdxfront
