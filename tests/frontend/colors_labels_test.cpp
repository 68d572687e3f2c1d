// Colours and brush names in chart files, and the division labels kdx supplies as a host.
#include "frontend/chartfile.h"
#include "frontend/colors.h"
#include "frontend/labels.h"

#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kdxfront::ParseColor;

// ParseColor returns an optional, so a refused value shows as an empty result and not as an
// exception. Accepted and refused spellings are checked in both directions, then the integer form
// and FormatColor.
TEST(Colors, TheFormsPeopleWrite) {
  struct Case {
    const char* text;
    COLORREF color;
  };
  const Case cases[] = {
      {"#FF0000", RGB(255, 0, 0)},   {"#ff8000", RGB(255, 128, 0)}, {"#F00", RGB(255, 0, 0)},
      {"#1a3", RGB(0x11, 0xAA, 0x33)}, {"red", RGB(255, 0, 0)},     {"Navy", RGB(0, 0, 128)},
      {"silver", RGB(192, 192, 192)}, {"grey", RGB(128, 128, 128)}, {"fuchsia", RGB(255, 0, 255)},
      {"0x00FF0000", RGB(0, 0, 255)},  // a COLORREF keeps red in its low byte
      {"0x000000FF", RGB(255, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = ParseColor(std::string(c.text));
    // An ASSERT, because the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, c.color);
  }
  // The near misses matter most here: 5 and 7 digits sit beside the accepted 3 and 6, "reddish"
  // starts with a valid name, and 0x01000000 is one past the largest 24-bit value.
  for (const char* bad : {"#GG0000", "#12345", "#1234567", "reddish", "", "#", "0x", "0x01000000", "0xZZ"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseColor(std::string(bad)).has_value());
  }
  // A plain number is read as a COLORREF and not as RRGGBB: 255 is 0x0000FF, whose low byte is
  // red, where RRGGBB would make it blue.
  EXPECT_EQ(*ParseColor(int64_t{255}), RGB(255, 0, 0));
  EXPECT_FALSE(ParseColor(int64_t{-1}).has_value());
  EXPECT_FALSE(ParseColor(int64_t{0x01000000}).has_value());
  EXPECT_EQ(kdxfront::FormatColor(RGB(255, 0, 0)), "#FF0000");
  // Three different bytes show their order: the COLORREF is 0x00563412, yet the text must run red,
  // green, blue.
  EXPECT_EQ(kdxfront::FormatColor(RGB(0x12, 0x34, 0x56)), "#123456");
}

// Mixes the spellings in one chart, checks the header they produce, then writes the chart out and
// parses that text again.
TEST(Colors, ChartFilesTakeNamesAndWriteRrggbb) {
  auto chart = kdxfront::ParseChart(
      R"({"chartBackColor": "#FF0000", "barBackColor": "navy", "legendBoxColor": 255,
          "bars": [{"frontBrush": {"style": "hatched", "hatch": "diagcross", "color": "#0F0"}}]})",
      "c.json");
  const KDXHDR& h = chart->hdr();
  // The unary plus makes a copy of the packed field, since EXPECT_EQ takes its arguments by
  // reference and a packed field cannot be bound to one.
  EXPECT_EQ(+h.chartBackColor, RGB(255, 0, 0));
  EXPECT_EQ(+h.barBackColor, RGB(0, 0, 128));
  EXPECT_EQ(+h.legendBoxColor, RGB(255, 0, 0));
  EXPECT_EQ(+chart->bar(0).frontBrush.lbStyle, BS_HATCHED);
  EXPECT_EQ(+chart->bar(0).frontBrush.lbHatch, HS_DIAGCROSS);
  // Each digit of the short form is doubled, so #0F0 becomes 00 FF 00.
  EXPECT_EQ(+chart->bar(0).frontBrush.lbColor, RGB(0, 255, 0));
  std::string json = kdxfront::ChartToJson(*chart);
  EXPECT_NE(json.find(R"("chartBackColor": "#FF0000")"), std::string::npos);
  // The name is not kept: navy went in, and its value RGB(0, 0, 128) comes out in hex as 000080.
  EXPECT_NE(json.find(R"("barBackColor": "#000080")"), std::string::npos);
  EXPECT_EQ(json.find("0x"), std::string::npos) << "no colour written as a COLORREF number";
  // Parsing the written text and writing it once more must change nothing, so a value lost or
  // altered on the way would show.
  EXPECT_EQ(kdxfront::ChartToJson(*kdxfront::ParseChart(json, "again.json")), json);

  struct Bad {
    const char* json;
    const char* message;
  };
  // The whole message is compared: the file name passed to ParseChart, the path of the key with
  // its array index, the refused value and the accepted ones. Adding a colour or brush name
  // changes these texts.
  const Bad bad[] = {
      {R"({"chartBackColor": "rouge"})",
       "c.json: key 'chartBackColor': \"rouge\" is not a colour: use #RRGGBB, #RGB, 0x00BBGGRR or one of black, "
       "maroon, green, olive, navy, purple, teal, silver, gray, red, lime, yellow, blue, fuchsia, aqua, white"},
      {R"({"bars": [{"sideBrush": {"hatch": "zigzag"}}]})",
       "c.json: key 'bars[0].sideBrush.hatch': \"zigzag\" is none of horizontal, vertical, fdiagonal, bdiagonal, "
       "cross, diagcross"},
      {R"({"legends": [{"fillBrush": {"style": "dotted"}}]})",
       "c.json: key 'legends[0].fillBrush.style': \"dotted\" is none of solid, hollow, hatched"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.json);
    try {
      kdxfront::ParseChart(b.json, "c.json");
      // Reached only if ParseChart returns. An exception of another type is not caught below and
      // fails the test too.
      ADD_FAILURE() << "accepted";
    } catch (const kdxfront::ChartFileError& e) {
      // Made a std::string because two char pointers would be compared by address.
      EXPECT_EQ(std::string(e.what()), b.message);
    }
  }
}

// A fresh chart holds the defaults, so the listed keys must be missing from the ordinary output
// and present when the second argument asks for everything.
TEST(ChartFileOutput, HostPlumbingOnlyWhenItDiffersOrAsked) {
  kdxfront::Chart fresh(0, 0);
  std::string person = kdxfront::ChartToJson(fresh), all = kdxfront::ChartToJson(fresh, true);
  for (const char* key : {"\"reserved\"", "\"copyToTarget\"", "\"keepBitmap\"", "\"useLogPixels\"", "\"originX\"",
                          "\"originY\""}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(person.find(key), std::string::npos);
    EXPECT_NE(all.find(key), std::string::npos);
  }
  EXPECT_NE(person.find("\"widthMM\""), std::string::npos);
  // A value that differs from the default has to be written even without asking, or loading and
  // saving a chart would drop it.
  auto changed = kdxfront::ParseChart(R"({"useLogPixels": 1})", "c.json");
  EXPECT_NE(kdxfront::ChartToJson(*changed).find("\"useLogPixels\": 1"), std::string::npos) << "nothing lost";
}

// The value is divided by ten to the power of decimals and printed with the given places. 853 with
// 1 and 1 gives 85.3, and 12 with -2 gives 1200. -855 with 1 and 0 is -85.5 and rounds away from
// zero to -86.
TEST(Labels, ScaledNumbersInTheDataUnits) {
  struct Case {
    int32_t value;
    int decimals, places;
    const char* text;
  };
  const Case cases[] = {
      {853, 1, 1, "85.3"}, {-5, 1, 1, "-0.5"}, {5, 2, 2, "0.05"}, {0, 1, 1, "0.0"},    {-1200, 2, 2, "-12.00"},
      {12, -2, 0, "1200"}, {0, -2, 0, "0"},    {850, 1, 0, "85"},  {-855, 1, 0, "-86"}, {32767, 4, 4, "3.2767"},
      {200, 2, 0, "2"},    {250, 2, 1, "2.5"}, {7, 0, 0, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kdxfront::FormatScaled(c.value, c.decimals, c.places), c.text);
  }
}

// The host function as the library calls it: a far call with a 20-byte far buffer.
std::pair<int16_t, std::string> CallLabel(int16_t axis, int16_t value) {
  // Twenty bytes hold 19 characters and the terminator; GHND also zeroes the block.
  HGLOBAL block = GlobalAlloc(GHND, 20);
  FARPTR buffer = GlobalLock(block);
  // Nine characters and their terminator, so a call that leaves the buffer alone can be told from
  // one that writes an empty text.
  std::memcpy(win16::ResolveFar<char>(buffer, 20), "untouched", 10);
  int16_t result = win16::CallFarProc<int16_t>(kdxfront::HostLabelProc(), axis, value, buffer);
  // The text is copied out while the block is still locked; after the free below the far pointer
  // is no longer valid.
  std::string text = win16::ResolveFar<char>(buffer, 20);
  GlobalUnlock(block);
  GlobalFree(block);
  return {result, text};
}

TEST(Labels, TheHostFunctionAnswersFromTheCurrentChart) {
  kdxfront::ChartLabels labels;
  // The last text has 21 characters, two more than fit beside the terminator.
  labels.axis[0].texts = {{0, "Mon"}, {10, "Tue"}, {20, "a label of nineteen!x"}};
  labels.axis[1].decimals = 1;
  labels.axis[1].places = 1;
  kdxfront::SetCurrentLabels(&labels);
  struct Case {
    int16_t axis, value, result;
    const char* text;
  };
  // A result of 1 means the buffer holds the label, even a blank one; 0 means the function left
  // the buffer alone and the caller prints the number.
  const Case cases[] = {
      {0, 10, 1, "Tue"},
      {0, 5, 1, ""},  // a division of a text axis without a text stays blank
      {0, 20, 1, "a label of nineteen"},  // cut to what the buffer holds
      {1, 853, 1, "85.3"},
      {1, -20, 1, "-2.0"},
      {2, 0, 0, "untouched"},  // no such axis: the number is printed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axis << " " << c.value);
    auto [result, text] = CallLabel(c.axis, c.value);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(text, c.text);
  }
  // Changed without calling SetCurrentLabels again: the function reads the labels through the
  // pointer it was given, so the change counts at once.
  labels.axis[1] = {};
  EXPECT_EQ(CallLabel(1, 50).first, 0) << "an axis without labels prints its numbers";
  // The labels live on this test's stack, so the pointer has to be withdrawn before they go.
  kdxfront::SetCurrentLabels(nullptr);
  EXPECT_EQ(CallLabel(0, 10).first, 0);
}

TEST(Labels, ChartFilesCarryThemBothWays) {
  // JSON object keys are strings, so the divisions are written "0" and "10" and looked up as
  // integers.
  auto chart = kdxfront::ParseChart(
      R"({"labels": {"axisH": {"texts": {"0": "Mon", "10": "Tue"}}, "axisV": {"decimals": 2, "places": 1}}})", "c.json");
  EXPECT_EQ(chart->labels.axis[0].texts.at(10), "Tue");
  EXPECT_EQ(chart->labels.axis[1].decimals, 2);
  EXPECT_EQ(chart->labels.axis[1].places, 1);
  auto again = kdxfront::ParseChart(kdxfront::ChartToJson(*chart), "again.json");
  EXPECT_EQ(again->labels.axis[0].texts, chart->labels.axis[0].texts);
  EXPECT_EQ(again->labels.axis[1].places, 1);
  EXPECT_EQ(kdxfront::ParseChart(R"({"labels": {"axisV": {"decimals": 3}}})", "c.json")->labels.axis[1].places, 3)
      << "places default to the decimals";
  // The third text has 20 characters, one too many for the buffer. The host function would cut it,
  // but a chart file is refused. The others are an unknown axis, a fractional division, too many
  // decimals, places without decimals and an unknown key.
  for (const char* bad : {R"({"labels": {"axisX": {}}})", R"({"labels": {"axisH": {"texts": {"1.5": "x"}}}})",
                          R"({"labels": {"axisH": {"texts": {"1": "twenty characters xx"}}}})",
                          R"({"labels": {"axisH": {"decimals": 9}}})", R"({"labels": {"axisH": {"places": 2}}})",
                          R"({"labels": {"axisH": {"unit": "kg"}}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(kdxfront::ParseChart(bad, "c.json"), kdxfront::ChartFileError);
  }
}

}  // namespace
