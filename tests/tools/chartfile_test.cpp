// Chart files: defaults for missing keys, round trips, and errors that name file, key and bound.
#include "tools/kdx/chartfile.h"

#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using kdxtool::ChartFileError;
using kdxtool::ParseChart;

// The file sets a few keys and the test reads both those and their untouched neighbours, such as
// widthMM 160 beside the default heightMM 130. Defaults apply key by key inside nested objects
// too: giving a brush a style and a hatch leaves its colour alone.
TEST(ChartFile, MissingKeysTakeTheDefaults) {
  auto chart = ParseChart(R"({"widthMM": 160, "axisV": {"maximum": 250, "title": "Price"},
                              "bars": [{"low": 10, "high": 70, "frontBrush": {"style": 2, "hatch": 4}}],
                              "legends": [{"text": "Week"}]})",
                          "c.json");
  const KDXHDR& h = chart->hdr();
  // The unary plus gives the macro a plain integer value instead of a reference to the record's
  // own field.
  EXPECT_EQ(+h.widthMM, 160);
  EXPECT_EQ(+h.heightMM, 130);
  EXPECT_EQ(+h.axisV.maximum, 250);
  EXPECT_STREQ(h.axisV.title, "Price");
  EXPECT_EQ(+h.axisV.majorStep, 20);
  EXPECT_STREQ(h.mainTitle.text, "High-Low Bar Graph");
  ASSERT_EQ(+h.barCount, 1);
  ASSERT_EQ(+h.legendCount, 1);
  EXPECT_EQ(+chart->bar(0).high, 70);
  EXPECT_EQ(+chart->bar(0).z, 3);
  EXPECT_EQ(+chart->bar(0).frontBrush.lbStyle, 2);
  EXPECT_EQ(+chart->bar(0).frontBrush.lbColor, 0x00F0F0F0u) << "colour kept from the default";
  EXPECT_EQ(+chart->bar(0).frontBrush.lbHatch, 4);
  EXPECT_STREQ(chart->legend(0).text, "Week");
}

TEST(ChartFile, RoundTripThroughAFile) {
  // The chart mixes a colour written as a hexadecimal string, text beyond ASCII, negative numbers
  // and bars with different keys set, so that each has to survive saving.
  auto chart = ParseChart(R"({"barAxis": 1, "chartBackColor": "0x00102030", "mainTitle": {"text": "Déjà vu"},
                              "bars": [{"position": 10, "low": 20, "high": 70, "description": "Q1"},
                                       {"position": 40, "low": -5, "high": 5, "width": -8}]})",
                          "c.json");
  std::string path = testing::TempDir() + "kdx_roundtrip.json";
  kdxtool::SaveChartFile(*chart, path);
  auto again = kdxtool::LoadChartFile(path);
  // Comparing the two JSON texts covers every field the writer emits; the checks below pin values
  // that could be wrong in the same way on both sides.
  EXPECT_EQ(kdxtool::ChartToJson(*again), kdxtool::ChartToJson(*chart));
  EXPECT_EQ(+again->hdr().chartBackColor, 0x00102030u);
  EXPECT_EQ(static_cast<unsigned char>(again->hdr().mainTitle.text[1]), 0xE9) << "é is one Latin-1 byte";
  EXPECT_EQ(+again->bar(1).width, -8);
  std::remove(path.c_str());
}

TEST(ChartFile, ErrorsNameTheKeyAndTheBound) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The path in a message counts entries from 0, so bars[1] is the second bar. The long title has
  // six runs of ten digits and one more, 61 characters against a limit of 59. The colour
  // 0x01000000 is 16777216, one past the largest allowed value, and is reported in decimal.
  const Case cases[] = {
      {R"({"widthMM": 40000})", "c.json: key 'widthMM': 40000 is outside -32768..32767"},
      {R"({"bars": [{}, {"low": "x"}]})", "c.json: key 'bars[1].low': expected an integer, got \"x\""},
      {R"({"axisH": {"titel": "x"}})", "c.json: key 'axisH.titel': no such field"},
      {R"({"hdc": 5})", "c.json: key 'hdc': no such field"},
      {R"({"mainTitle": {"text": "0123456789012345678901234567890123456789012345678901234567890"}})",
       "c.json: key 'mainTitle.text': text of 61 characters is longer than 59"},
      {R"({"legends": [{"fillBrush": {"hatch": 6}}]})", "c.json: key 'legends[0].fillBrush.hatch': 6 is outside 0..5"},
      {R"({"barBackColor": "0x01000000"})", "c.json: key 'barBackColor': 16777216 is outside 0..16777215"},
      {R"({"fontName": "€uro"})", "c.json: key 'fontName': characters beyond U+00FF cannot be stored"},
      {R"([1, 2])", "c.json: expected an object at the top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      ParseChart(c.json, "c.json");
      ADD_FAILURE() << "accepted";
    } catch (const ChartFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // For broken JSON and a missing file only the exception type is fixed, not the wording.
  EXPECT_THROW(ParseChart("{", "c.json"), ChartFileError);
  EXPECT_THROW(kdxtool::LoadChartFile("/nonexistent/c.json"), ChartFileError);
}

TEST(ChartFile, BarArrayMustFitOneSegment) {
  std::string json = R"({"bars": [{})";
  // The text already holds one bar, so 481 more make 482, the first count that no longer fits.
  for (int i = 1; i < 482; ++i) json += ",{}";
  json += "]}";
  try {
    ParseChart(json, "big.json");
    FAIL();
  } catch (const ChartFileError& e) {
    EXPECT_EQ(std::string(e.what()), "big.json: key 'bars': 482 entries, at most 481 fit one segment");
  }
}

TEST(ChartFile, ChartLeavesNoBlockBehind) {
  // The inner braces destroy the chart before the blocks are counted again.
  int before = win16::GetLiveCounts().globalBlocks;
  { auto chart = ParseChart(R"({"bars": [{}, {}], "legends": [{}]})", "c.json"); }
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before);
  // The fault sits in the second bar, 99999 being beyond 32767, so the parser meets it with a
  // chart already under construction.
  EXPECT_THROW(ParseChart(R"({"bars": [{}, {"z": 99999}]})", "c.json"), ChartFileError);
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before) << "a refused file frees what it made";
}

}  // namespace
