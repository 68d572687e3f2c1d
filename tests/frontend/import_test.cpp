// Charts from CSV and TSV: columns by name, decimals scaled into 16-bit fields, automatic ranges,
// categories as axis labels; every chart drawn, and written to the build folder to look at.
#include "frontend/autoscale.h"
#include "frontend/host.h"
#include "frontend/import.h"
#include "frontend/render.h"

#include "win16_layer.h"

#include <gtest/gtest.h>

namespace {

using kdxfront::ChartFileError;
using kdxfront::ChartFromData;

TEST(Autoscale, RoundNumbersAroundTheData) {
  struct Case {
    int64_t lo, hi, minimum, maximum, major, minor;
  };
  const Case cases[] = {
      {0, 57, 0, 60, 10, 5},       {0, 100, 0, 100, 20, 10},   {113, 853, 100, 900, 100, 50},
      {-5, 5, -6, 6, 2, 1},        {7, 7, 7, 8, 1, 0},         {-31000, 32000, -40000, 40000, 10000, 5000},
      {18, 23, 18, 23, 1, 0},      {0, 3, 0, 3, 1, 0},         {-853, -113, -900, -100, 100, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    kdxfront::AxisRange r = kdxfront::Autoscale(c.lo, c.hi);
    EXPECT_EQ(r.minimum, c.minimum);
    EXPECT_EQ(r.maximum, c.maximum);
    EXPECT_EQ(r.majorStep, c.major);
    EXPECT_EQ(r.minorStep, c.minor);
    EXPECT_LE(r.minimum, c.lo);
    EXPECT_GE(r.maximum, c.hi);
  }
}

// Draws the chart as kdx render does and keeps the picture for a person to look at.
void DrawAndKeep(const kdxfront::Chart& chart, const char* name) {
  win16::ClearMessageBoxLog();
  std::string line = kdxfront::RenderToFile(chart, kdxfront::Format::Png, {}, std::string("test-import-") + name + ".png");
  EXPECT_TRUE(win16::MessageBoxLog().empty()) << win16::MessageBoxLog()[0].text;
  EXPECT_NE(line.find("pixels"), std::string::npos);
}

TEST(Import, DecimalsScaledAndShownInTheDataUnits) {
  auto chart = ChartFromData("category,low,high,open,close\n"
                             "Mon,11.8,42.0,35.5,29.5\n"
                             "Tue,42.4,85.3,51.1,61.0\n"
                             "Wed,7.75,37.8,,\n",
                             "week.csv");
  const KDXHDR& h = chart->hdr();
  ASSERT_EQ(+h.barCount, 3);
  EXPECT_EQ(chart->labels.axis[1].decimals, 2) << "the most decimals any value shows";
  EXPECT_EQ(+chart->bar(0).low, 1180);
  EXPECT_EQ(+chart->bar(1).high, 8530);
  EXPECT_EQ(+chart->bar(2).low, 775);
  EXPECT_STREQ(chart->bar(1).highLabel, "85.30");
  EXPECT_STREQ(chart->bar(2).lowLabel, "7.75");
  EXPECT_EQ(+chart->bar(0).openLength, 2);
  EXPECT_EQ(+chart->bar(2).openLength, 0) << "an empty open cell: no open marker";
  EXPECT_EQ(chart->bar(0).labelFlags & 15, 15);
  EXPECT_EQ(chart->bar(2).labelFlags & 15, 3);
  // The value axis: round numbers around 7.75..85.3, its divisions printed without the zeros.
  EXPECT_EQ(+h.axisV.minimum, 0);
  EXPECT_EQ(+h.axisV.maximum, 9000);
  EXPECT_EQ(+h.axisV.majorStep, 1000);
  EXPECT_EQ(chart->labels.axis[1].places, 0);
  // Categories in their order, ten units apart, named on the position axis.
  EXPECT_EQ(chart->labels.axis[0].texts.at(0), "Mon");
  EXPECT_EQ(chart->labels.axis[0].texts.at(20), "Wed");
  EXPECT_EQ(+h.axisH.minimum, 0);
  EXPECT_EQ(+h.axisH.maximum, 30);
  EXPECT_EQ(+chart->bar(1).position, 12);
  EXPECT_EQ(+chart->bar(1).width, -6);
  DrawAndKeep(*chart, "decimals");
}

TEST(Import, NumericPositionsTsvAndColours) {
  auto chart = ChartFromData("x\tlow\thigh\tcolor\tdescription\tz\n"
                             "1990\t100000\t250000\tred\tpeak\t4\n"
                             "2000\t120000\t300000\t#00F\t\t\n"
                             "2010\t90000\t210000\t\t\t\n",
                             "years.tsv");
  const KDXHDR& h = chart->hdr();
  EXPECT_LT(chart->labels.axis[1].decimals, 0) << "values beyond 16 bits scaled down by tens";
  EXPECT_STREQ(chart->bar(1).highLabel, "300000");
  EXPECT_LE(h.axisV.minimum, chart->bar(2).low);
  EXPECT_GE(h.axisV.maximum, chart->bar(1).high);
  EXPECT_LE(h.axisH.minimum, chart->bar(0).position);
  EXPECT_GE(h.axisH.maximum, chart->bar(2).position - chart->bar(2).width);
  EXPECT_EQ(+chart->bar(0).frontBrush.lbColor, RGB(255, 0, 0));
  EXPECT_EQ(+chart->bar(1).frontBrush.lbColor, RGB(0, 0, 255));
  EXPECT_STREQ(chart->bar(0).description, "peak");
  EXPECT_EQ(+chart->bar(0).z, 4);
  DrawAndKeep(*chart, "years");
}

TEST(Import, SeriesGetAColourAndALegendEntry) {
  auto chart = ChartFromData("pos,low,high,series,label\n0,1,5,a,North\n1,2,6,b,South\n2,2,4,a,North\n", "s.csv");
  ASSERT_EQ(+chart->hdr().legendCount, 2);
  EXPECT_STREQ(chart->legend(1).text, "South");
  EXPECT_EQ(+chart->bar(0).frontBrush.lbColor, +chart->bar(2).frontBrush.lbColor);
  EXPECT_NE(+chart->bar(0).frontBrush.lbColor, +chart->bar(1).frontBrush.lbColor);
  EXPECT_EQ(+chart->legend(1).fillBrush.lbColor, +chart->bar(1).frontBrush.lbColor);
  DrawAndKeep(*chart, "series");
}

TEST(Import, TwoHundredRowsDrawAndOneMoreIsRefusedWithTheCount) {
  std::string csv = "position,low,high\n";
  for (int i = 0; i < 200; ++i) csv += std::to_string(i) + "," + std::to_string(i % 7) + ".5," + std::to_string(10 + i % 13) + "\n";
  auto chart = ChartFromData(csv, "many.csv");
  EXPECT_EQ(+chart->hdr().barCount, 200);
  EXPECT_EQ(chart->bar(0).labelFlags & 15, 0) << "no value labels on so many bars";
  DrawAndKeep(*chart, "200");
  csv += "200,1,2\n";
  try {
    ChartFromData(csv, "many.csv");
    FAIL() << "accepted";
  } catch (const ChartFileError& e) {
    EXPECT_STREQ(e.what(), "many.csv: 201 rows of bars, more than the 200 bars a chart can draw");
  }
}

TEST(Import, ManyCategoriesNameEveryFewDivisions) {
  std::string csv = "category,low,high\n";
  for (int i = 0; i < 60; ++i) csv += "Week " + std::to_string(i + 1) + ",1," + std::to_string(2 + i % 5) + "\n";
  auto chart = ChartFromData(csv, "weeks.csv");
  EXPECT_GT(+chart->hdr().axisH.majorStep, 10) << "sixty names do not fit side by side";
  EXPECT_EQ(chart->hdr().axisH.majorStep % 10, 0) << "every named division is a category's";
  DrawAndKeep(*chart, "weeks");
}

TEST(Import, CellsParsedAsCsvDoes) {
  auto rows = kdxfront::ParseDelimited("a,\"b,c\",\"say \"\"hi\"\"\"\r\n1,2\n\n\"two\nlines\",x", ',');
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "b,c", "say \"hi\""}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(rows[2].empty());
  EXPECT_EQ(rows[3], (std::vector<std::string>{"two\nlines", "x"}));
}

TEST(Import, BadDataNamesTheRowAndTheColumn) {
  struct Case {
    const char* csv;
    const char* message;
  };
  const Case cases[] = {
      {"position,min,max\n1,2,3\n", "d.csv: the header needs columns named low and high (found: position, min, max)"},
      {"position,low,high\n1,2,abc\n", "d.csv: row 2, column 'high': 'abc' is not a number"},
      {"position,low,high\n1,2,3\n2,,3\n", "d.csv: row 3, column 'low': a number is needed"},
      {"position,low,high\n1,5,3\n", "d.csv: row 2, column 'low': low is above high"},
      {"position,low,high,open\n1,2,3,9\n", "d.csv: row 2, column 'open': outside low..high"},
      {"category,low,high,color\nA,1,2,rouge\n",
       "d.csv: row 2, column 'color': 'rouge' is not a colour: use #RRGGBB, #RGB, 0x00BBGGRR or one of black, maroon, "
       "green, olive, navy, purple, teal, silver, gray, red, lime, yellow, blue, fuchsia, aqua, white"},
      {"category,low,high,description\nA,1,2,a description of thirty chars!\n",
       "d.csv: row 2, column 'description': text of 30 characters is longer than 29"},
      {"category,low,high\nA category name longer than 19,1,2\n",
       "d.csv: row 2, column 'category': text of 30 characters is longer than 19"},
      {"position,category,low,high\n1,A,1,2\n", "d.csv: give either a position or a category column, not both"},
      {"position,low,high\n", "d.csv: no data rows under the header"},
      {"", "d.csv: no header row"},
      {"position,low,high\n1,2,inf\n", "d.csv: row 2, column 'high': 'inf' is not a number"},
      {"category,low,high,z\nA,1,2,1.5\n", "d.csv: row 2, column 'z': '1.5' is not whole millimetres"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    try {
      ChartFromData(c.csv, "d.csv");
      ADD_FAILURE() << "accepted";
    } catch (const ChartFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
