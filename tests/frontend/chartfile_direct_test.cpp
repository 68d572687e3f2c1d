// The direct chart reader against the general JSON reader: every file it takes gives the same
// records byte for byte, and every file it leaves gives what the general reader gives.
#include "frontend/chartfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kdxfront::Chart;

// Binary mode keeps line ends as they are, so the readers get the file's exact bytes. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The records of both charts, but for the far pointers of their own blocks.
void ExpectSameRecords(const Chart& a, const Chart& b) {
  // The headers are copied so that the two far pointers can be set to 0. Each chart has blocks of
  // its own, so these differ even when the records agree. memcmp also compares the bytes behind a
  // text's NUL, so both readers must leave the same ones there.
  KDXHDR ha = a.hdr(), hb = b.hdr();
  ha.bars = hb.bars = ha.legends = hb.legends = 0;
  EXPECT_EQ(std::memcmp(&ha, &hb, sizeof ha), 0) << "header";
  // The counts must agree before the loops, which use one index for both charts. A failed ASSERT
  // returns from this helper, not from the test that called it.
  ASSERT_EQ(+a.hdr().barCount, +b.hdr().barCount);
  ASSERT_EQ(+a.hdr().legendCount, +b.hdr().legendCount);
  for (int16_t i = 0; i < a.hdr().barCount; ++i)
    EXPECT_EQ(std::memcmp(&a.bar(i), &b.bar(i), sizeof(KDXBAR)), 0) << "bar " << i;
  for (int16_t i = 0; i < a.hdr().legendCount; ++i)
    EXPECT_EQ(std::memcmp(&a.legend(i), &b.legend(i), sizeof(KDXLEGEND)), 0) << "legend " << i;
}

// ParseChart against the general reader alone: the same records, or the same message.
void ExpectReadAsTheJsonReaderReadsIt(const std::string& text, const std::string& name) {
  // A message stays empty unless its reader throws, so comparing the two also catches a file that
  // just one of them refuses. Exceptions of another type are not caught and fail the test.
  std::string generalError, parsedError;
  std::unique_ptr<Chart> general, parsed;
  try {
    general = kdxfront::ParseChartWithJsonReader(text, name);
  } catch (const kdxfront::ChartFileError& e) {
    generalError = e.what();
  }
  try {
    parsed = kdxfront::ParseChart(text, name);
  } catch (const kdxfront::ChartFileError& e) {
    parsedError = e.what();
  }
  EXPECT_EQ(parsedError, generalError);
  // Either both charts exist or neither does. After this, testing parsed alone is enough to
  // dereference both, and for a refused file the message comparison above is the whole check.
  ASSERT_EQ(parsed == nullptr, general == nullptr);
  if (parsed) ExpectSameRecords(*parsed, *general);
}

// The examples, the benchmarks' charts and the chart fuzzer's seeds, the malformed ones among them.
TEST(ChartFileDirect, TheChartFilesOfTheTreeReadAsTheJsonReaderReadsThem) {
  std::vector<std::filesystem::path> files;
  for (const char* dir :
       {KDX_SOURCE_DIR "/examples", KDX_SOURCE_DIR "/bench", KDX_SOURCE_DIR "/fuzz/corpus/chart_fuzz"})
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
  // The floor keeps the test from passing because the directories held too few charts to compare.
  ASSERT_GE(files.size(), 5u);
  int direct = 0, refused = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const std::string text = ReadText(file);
    ExpectReadAsTheJsonReaderReadsIt(text, file.string());
    // ParseChart does not tell which reader did the work, so the direct reader is called by itself
    // here. A result that is not null means it took the file.
    if (kdxfront::ReadChartDirectly(text)) ++direct;
    try {
      // Called just for its exception: the chart it returns is dropped, and a throw counts the
      // file as refused.
      kdxfront::ParseChartWithJsonReader(text, file.string());
    } catch (const kdxfront::ChartFileError&) {
      ++refused;
    }
  }
  EXPECT_GE(direct, 3) << "the direct reader takes the tree's plain chart files";
  EXPECT_GE(refused, 1) << "the fuzzer's seeds hold files the general reader refuses";
}

// Every form of every kind of value the direct reader takes.
TEST(ChartFileDirect, EachFormOfAValueReadsAsTheJsonReaderReadsIt) {
  struct Case {
    const char* name;
    const char* json;
  };
  // Several rows sit on a limit: "0x7fff" is 32767, the label has 9 characters and the long title
  // 59 (26 + 1 + 26 + 1 + 5). The next test has the same texts one character longer, 10 and 60,
  // and expects the direct reader to leave them.
  const Case cases[] = {
      {"nothing", "{}"},
      {"white space of every kind", " \t\r\n{ \"widthMM\" :\t160 ,\n\"heightMM\":90 }\r\n"},
      {"negative numbers and zero", R"({"viewAngleH": -30, "viewAngleV": -0, "marginLeft": 0})"},
      {"the ends of the range", R"({"viewAngleH": -32768, "viewAngleV": 32767})"},
      {"a hexadecimal number", R"({"widthMM": "0x7fff", "heightMM": "0x0"})"},
      {"colours in every form", R"({"chartBackColor": "#123456", "mainTitle": {"textColor": "#abc"},
                                    "subTitle": {"textColor": "0x00FF8000"}, "axisH": {"lineColor": 255},
                                    "axisV": {"lineColor": "teal"}})"},
      {"brushes by number and by name", R"({"bars": [{"frontBrush": {"style": "hatched", "hatch": "diagcross"},
                                                      "sideBrush": {"color": "#FF0000"}},
                                                     {"frontBrush": {"style": 2, "hatch": "0x3"}}]})"},
      {"texts in the code page", R"({"mainTitle": {"text": "Café ü ÿ"}, "legends": [{"text": "Größe in €"}]})"},
      {"a text of the most characters", R"({"bars": [{"lowLabel": "123456789"}]})"},
      {"nested records and arrays", R"({"$schema": "chart.schema.json", "axisH": {"title": "x", "maximum": 9},
                                        "bars": [{"low": 1}, {"high": 2}], "legends": [], "legendPlace": 3})"},
      {"fields against the table's order", R"({"heightMM": 80, "widthMM": 100, "bars": [{"highLabel": "h",
                                              "position": 3, "lowLabel": "l", "low": 1}],
                                              "legends": [{"fillBrush": {"hatch": 1, "style": 2}, "text": "x",
                                                           "outlineColor": "#010203"}]})"},
      {"names of one length", R"({"bars": [{"open": 1, "high": 2, "close": 3, "width": 4, "depth": 5, "solid": 1}]})"},
      {"hexadecimal colours and names", R"({"barBackColor": "0xFFFFFF", "bars": [{"frontBrush": {"style": "0x2",
                                           "hatch": "0x5", "color": "0x0"}}]})"},
      {"a title of the most characters",
       R"({"mainTitle": {"text": "Abcdefghijklmnopqrstuvwxyz Abcdefghijklmnopqrstuvwxyz Abcde"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No try is needed, since all these files are valid and a throw fails the test.
    auto general = kdxfront::ParseChartWithJsonReader(c.json, "c.json");
    // Calls the direct reader rather than ParseChart, which would hide a file it left by giving
    // the general reader's chart.
    auto fast = kdxfront::ReadChartDirectly(c.json);
    ASSERT_NE(fast, nullptr);
    ExpectSameRecords(*fast, *general);
  }
}

// What the direct reader leaves, ParseChart reads as the general reader does: the same records or
// the same message.
TEST(ChartFileDirect, AFileItLeavesIsTheJsonReadersToRead) {
  const char* cases[] = {
      R"({"widthMM": 1.5})",
      R"({"widthMM": 1e2})",
      R"({"widthMM": 40000})",
      R"({"widthMM": "0xFFFF"})",
      R"({"widthMM": 01})",
      R"({"widthMM": true})",
      R"({"widthMM": 100, "widthMM": 120})",
      R"({"bars": [{"low": 1, "low": 2}]})",
      R"({"widthMM": 1, "heightMM": 2, "widthMM": 3})",
      R"({"bars": [{"high": 1, "low": 2, "high": 3}]})",
      R"({"bars": [{"positio": 1}]})",
      R"({"bars": [{"positionX": 1}]})",
      R"({"mainTitle": {"font": 1}})",
      R"({"legendCount": 1})",
      R"({"positions": 1})",
      R"({"barBackColor": "0x1000000"})",
      R"({"bars": [{"frontBrush": {"style": "0x3"}}]})",
      R"({"bars": [{"frontBrush": {"hatch": "0x"}}]})",
      R"({"bars": [{"lowLabel": "12345678\u0041"}]})",
      R"({"mainTitle": {"text": "Abcdefghijklmnopqrstuvwxyz Abcdefghijklmnopqrstuvwxyz Abcdef"}})",
      R"({"mainTitle": {"text": "a\"b"}})",
      R"({"mainTitle": {"text": "\u0041"}})",
      R"({"mainTitle": {"text": "Ā"}})",
      R"({"bars": [{"lowLabel": "1234567890"}]})",
      R"({"mainTitle": {"text": "far too long a title for the record that holds it, far too long, yes"}})",
      R"({"noSuchField": 1})",
      R"({"barCount": 3})",
      R"({"labels": {"axisH": {"decimals": 1}}})",
      R"({"bars": {}})",
      R"({"bars": [1]})",
      R"({"axisH": {"lineColor": "mauve"}})",
      R"({"bars": [{"frontBrush": {"style": "dotted"}}]})",
      R"({"$schema": 3})",
      R"({"widthMM": 100} x)",
      R"({"widthMM": 100)",
      R"([])",
      "",
  };
  for (const char* json : cases) {
    SCOPED_TRACE(json);
    // The direct reader reports a file it leaves by returning null, even for broken JSON or an
    // empty text. It gives no message of its own, so the wording of an error always comes from the
    // general reader.
    EXPECT_EQ(kdxfront::ReadChartDirectly(json), nullptr);
    std::string generalError, parsedError;
    std::unique_ptr<Chart> general, parsed;
    try {
      general = kdxfront::ParseChartWithJsonReader(json, "c.json");
    } catch (const kdxfront::ChartFileError& e) {
      generalError = e.what();
    }
    // ParseChart must end as the general reader did, by the same message or by a chart with the
    // same records. A valid file that the direct reader leaves is therefore still read.
    try {
      parsed = kdxfront::ParseChart(json, "c.json");
    } catch (const kdxfront::ChartFileError& e) {
      parsedError = e.what();
    }
    EXPECT_EQ(parsedError, generalError);
    // A failure here ends the whole test, so the rows after it are not tried.
    ASSERT_EQ(parsed == nullptr, general == nullptr);
    if (parsed) ExpectSameRecords(*parsed, *general);
  }
}

}  // namespace
