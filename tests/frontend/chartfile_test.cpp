// Chart files: defaults for missing keys, round trips, and errors that name file, key and bound.
#include "frontend/chartfile.h"

#include "win16_layer.h"

#include <gtest/gtest.h>

#include <unistd.h>  // getpid: runs of the suite side by side use names of their own

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using kdxfront::ChartFileError;
using kdxfront::ParseChart;

TEST(ChartFile, MissingKeysTakeTheDefaults) {
  // Records are given in part on purpose. Defaults must fill the gaps at each depth: the header's
  // height, the axis's major step beside a given maximum, and the brush's colour beside a given
  // style and hatch.
  auto chart = ParseChart(R"({"widthMM": 160, "axisV": {"maximum": 250, "title": "Price"},
                              "bars": [{"low": 10, "high": 70, "frontBrush": {"style": 2, "hatch": 4}}],
                              "legends": [{"text": "Week"}]})",
                          "c.json");
  const KDXHDR& h = chart->hdr();
  EXPECT_EQ(+h.widthMM, 160);
  EXPECT_EQ(+h.heightMM, 130);
  EXPECT_EQ(+h.axisV.maximum, 250);
  EXPECT_STREQ(h.axisV.title, "Price");
  EXPECT_EQ(+h.axisV.majorStep, 20);
  EXPECT_STREQ(h.mainTitle.text, "High-Low Bar Graph");
  // The counts are asserted first because the lines below read bar 0 and legend 0, which must
  // exist.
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
  // The title mixes characters that take one, two and three bytes in UTF-8 (D, é, €) but one byte
  // each in the record. The second bar has a negative low and width, so signs must survive the
  // file too.
  auto chart = ParseChart(R"({"barAxis": 1, "chartBackColor": "0x00102030", "mainTitle": {"text": "Déjà vu €"},
                              "bars": [{"position": 10, "low": 20, "high": 70, "description": "Q1"},
                                       {"position": 40, "low": -5, "high": 5, "width": -8}]})",
                          "c.json");
  std::string path = testing::TempDir() + std::to_string(getpid()) + "_kdx_roundtrip.json";
  kdxfront::SaveChartFile(*chart, path);
  auto again = kdxfront::LoadChartFile(path);
  // Comparing the written JSON covers all the fields ChartToJson writes in one step. The checks
  // after it look at the records themselves, since a fault common to both texts would not show
  // here.
  EXPECT_EQ(kdxfront::ChartToJson(*again), kdxfront::ChartToJson(*chart));
  EXPECT_EQ(+again->hdr().chartBackColor, 0x00102030u);
  // The cast is needed where char is signed: there 0xE9 would compare as -23. Index 1 is é, and
  // index 8 is €, after "Déjà vu " with its eight one-byte characters.
  EXPECT_EQ(static_cast<unsigned char>(again->hdr().mainTitle.text[1]), 0xE9) << "é is one code-page byte";
  EXPECT_EQ(static_cast<unsigned char>(again->hdr().mainTitle.text[8]), 0x80) << "so is €";
  EXPECT_NE(kdxfront::ChartToJson(*again).find("\"Déjà vu €\""), std::string::npos) << "written back as UTF-8";
  EXPECT_EQ(+again->bar(1).width, -8);
  std::remove(path.c_str());
}

TEST(ChartFile, ErrorsNameTheKeyAndTheBound) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Keys are given as a path with indexes from 0, so the second bar's low is bars[1].low. Lengths
  // count characters, not UTF-8 bytes: 32 euro signs are 96 bytes but are reported as 32.
  // 0x01000000 is 16777216, one past the largest colour.
  const Case cases[] = {
      {R"({"widthMM": 40000})", "c.json: key 'widthMM': 40000 is outside -32768..32767"},
      {R"({"bars": [{}, {"low": "x"}]})", "c.json: key 'bars[1].low': expected an integer, got \"x\""},
      {R"({"axisH": {"titel": "x"}})", "c.json: key 'axisH.titel': no such field"},
      {R"({"hdc": 5})", "c.json: key 'hdc': no such field"},
      {R"({"mainTitle": {"text": "0123456789012345678901234567890123456789012345678901234567890"}})",
       "c.json: key 'mainTitle.text': text of 61 characters is longer than 59"},
      {R"({"legends": [{"fillBrush": {"hatch": 6}}]})", "c.json: key 'legends[0].fillBrush.hatch': 6 is outside 0..5"},
      {R"({"barBackColor": "0x01000000"})", "c.json: key 'barBackColor': '0x01000000' is outside 0..16777215"},
      {R"({"fontName": "ĉu"})", "c.json: key 'fontName': 'ĉ' (U+0109) is not in the Windows-1252 code page"},
      {R"({"fontName": "€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€"})", "c.json: key 'fontName': text of 32 characters is longer than 31"},
      {R"([1, 2])", "c.json: expected an object at the top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      ParseChart(c.json, "c.json");
      // ADD_FAILURE records the failure and goes on, so one accepted file does not keep the later
      // rows from running.
      ADD_FAILURE() << "accepted";
    } catch (const ChartFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A syntax error and a file that cannot be read come out as the same exception type as a bad
  // value, so callers need a single handler.
  EXPECT_THROW(ParseChart("{", "c.json"), ChartFileError);
  EXPECT_THROW(kdxfront::LoadChartFile("/nonexistent/c.json"), ChartFileError);
}

// Hostile values: numbers past every range, loose hexadecimal, nesting without end, and values
// too long to quote. None wraps, none crashes, each names the file and the key.
TEST(ChartFile, HostileValuesAreRefusedWithTheirKey) {
  struct Case {
    const char* name;
    std::string json;
    std::string message;
  };
  // The 100000 nested arrays must be refused at the depth limit. A reader that recursed through
  // all of them could run out of stack first.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string longText(5000, 'x');
  // The large numbers are picked to look valid if they wrapped. 18446744073709551575 is 2^64 - 41
  // and would become -41 as a signed 64-bit value, and sixteen F digits would become -1. The sign,
  // the space and the second prefix are forms that strtoull accepts in base 16, so the digits need
  // a check of their own.
  const Case cases[] = {
      {"unsigned past int64", R"({"originX": 18446744073709551575})",
       "c.json: key 'originX': 18446744073709551575 is outside -32768..32767"},
      {"two to the 63", R"({"originX": 9223372036854775808})",
       "c.json: key 'originX': 9223372036854775808 is outside -32768..32767"},
      {"hex past 64 bits", R"({"chartBackColor": "0xFFFFFFFFFFFFFFFFF"})",
       "c.json: key 'chartBackColor': '0xFFFFFFFFFFFFFFFFF' is outside 0..16777215"},
      {"hex of all ones", R"({"chartBackColor": "0xFFFFFFFFFFFFFFFF"})",
       "c.json: key 'chartBackColor': '0xFFFFFFFFFFFFFFFF' is outside 0..16777215"},
      {"hex with a sign", R"({"chartBackColor": "0x-1"})",
       "c.json: key 'chartBackColor': '0x-1' is not a hexadecimal number"},
      {"hex with a space", R"({"chartBackColor": "0x 5"})",
       "c.json: key 'chartBackColor': '0x 5' is not a hexadecimal number"},
      {"hex with a second prefix", R"({"chartBackColor": "0x0x5"})",
       "c.json: key 'chartBackColor': '0x0x5' is not a hexadecimal number"},
      {"hex for a 16-bit field", R"({"widthMM": "0x8000"})", "c.json: key 'widthMM': '0x8000' is outside -32768..32767"},
      {"a fraction", R"({"widthMM": 1.5})", "c.json: key 'widthMM': expected an integer, got the number 1.5"},
      {"number overflow", R"({"bars": [{}, {"low": 1e400}]})",
       "c.json: key 'bars[1].low': not valid JSON: number overflow parsing '1e400'"},
      {"syntax error names its key", R"({"axisH": {"maximum": 5,, }})",
       "c.json: key 'axisH.maximum': not valid JSON: parse error at line 1, column 25: syntax error while parsing object key - unexpected ','; "
       "expected string literal"},
      {"deep array", "{\"mainTitle\":" + deep + "}", "c.json: key 'mainTitle[0][0][0][0][0][0][0][0][0][0][0][0][0][0]': nested deeper than 16 levels"},
      {"array for a text", R"({"mainTitle": {"text": [[1, 2], {"a": 3}]}})",
       "c.json: key 'mainTitle.text': expected a string, got an array"},
      {"long string for a number", "{\"widthMM\": \"" + longText + "\"}",
       "c.json: key 'widthMM': expected an integer, got \"" + longText.substr(0, 40) + "\"..."},
      {"long hex", "{\"chartBackColor\": \"0x" + longText + "\"}",
       "c.json: key 'chartBackColor': '0x" + longText.substr(0, 38) + "...' is not a hexadecimal number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseChart(c.json, "c.json");
      ADD_FAILURE() << "accepted";
    } catch (const ChartFileError& e) {
      // The full message is compared, so the cut of long values is tested too: 40 characters are
      // quoted, which for the hexadecimal one are "0x" and 38 more, followed by three dots.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ChartFile, NumbersAtTheEdgesOfTheirRangeAreKept) {
  // Upper and lower case digits may be mixed. Leading zeros do not count against a number, so
  // sixteen digits with the value 1 are accepted. "0x7FFF" is 32767, the most a 16-bit field
  // takes, where "0x8000" is refused.
  auto chart = ParseChart(R"({"originX": -32768, "originY": 32767, "chartBackColor": "0x00ffFFff",
                              "barBackColor": "0x0000000000000001", "widthMM": "0x7FFF"})",
                          "c.json");
  EXPECT_EQ(+chart->hdr().originX, -32768);
  EXPECT_EQ(+chart->hdr().originY, 32767);
  EXPECT_EQ(+chart->hdr().chartBackColor, 0x00FFFFFFu);
  EXPECT_EQ(+chart->hdr().barBackColor, 1u);
  EXPECT_EQ(+chart->hdr().widthMM, 32767);
}

TEST(ChartFile, BarArrayMustFitOneSegment) {
  // The text starts with one bar and the loop adds 481, which makes 482, one more than fits. Empty
  // objects are enough, because missing keys take their defaults.
  std::string json = R"({"bars": [{})";
  for (int i = 1; i < 482; ++i) json += ",{}";
  json += "]}";
  try {
    ParseChart(json, "big.json");
    // Reached if the file is accepted. FAIL returns from the test at once, and the message is
    // checked in the handler.
    FAIL();
  } catch (const ChartFileError& e) {
    EXPECT_EQ(std::string(e.what()), "big.json: key 'bars': 482 entries, at most 481 fit one segment");
  }
}

TEST(ChartFile, ChartLeavesNoBlockBehind) {
  // The count is compared with its value at the start, not with 0, so blocks held elsewhere in the
  // process do not disturb the test.
  int before = win16::GetLiveCounts().globalBlocks;
  { auto chart = ParseChart(R"({"bars": [{}, {}], "legends": [{}]})", "c.json"); }
  // The braces above end the chart's life before the blocks are counted. Without them the chart
  // would still hold its blocks here.
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before);
  // The bad value is in the second bar, behind a valid first one, so the refusal comes in the
  // middle of the array and not at its start.
  EXPECT_THROW(ParseChart(R"({"bars": [{}, {"z": 99999}]})", "c.json"), ChartFileError);
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before) << "a refused file frees what it made";
}

}  // namespace
