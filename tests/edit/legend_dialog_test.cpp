// The legend dialog: placement and entries shown, browsing with wrap-around and the text each
// press stores, OK's placement codes and checks, Cancel, colours and the filler brush.
#include "edit/KDX_DLG.h"
#include "tests/edit/dialog_fixture.h"

using namespace kdx;

namespace {

using win16::ScriptDriver;

// Builds the chart most tests here start from. The page is 150 by 120 mm, which gives the limits
// 0..150 and 0..120 of the position checks, while legendY is -4, outside them. The placement goes
// in as a bare number, so a test can pass a code that no button stands for, such as 12. With 0
// entries the result holds an empty legends array.
std::string ChartWith(int entries, int place) {
  std::string legends;
  for (int i = 0; i < entries; ++i)
    legends += std::string(i ? ", " : "") + R"({"text": "Entry )" + std::to_string(i + 1) +
               R"(", "outlineColor": "0x00000000", "fillBrush": {"style": 2, "color": "0x000000FF", "hatch": 4}})";
  return R"({"widthMM": 150, "heightMM": 120, "legendX": 30, "legendY": -4, "legendBoxColor": "0x00FF0000",
             "legendPlace": )" +
         std::to_string(place) + R"(, "legends": [)" + legends + "]}";
}

// The index is the placement code the header stores, so the order matters: kPlaceButtons[3] is the
// right margin and code 3 is expected after OK. Moving an entry breaks the tests that use the
// index as the code.
const int16_t kPlaceButtons[10] = {IDC_LEGEND_HIDE,        IDC_LEGEND_TOP,         IDC_LEGEND_LEFT,
                                   IDC_LEGEND_RIGHT,       IDC_LEGEND_BOTTOM,      IDC_LEGEND_TOP_LEFT,
                                   IDC_LEGEND_TOP_RIGHT,   IDC_LEGEND_BOTTOM_LEFT, IDC_LEGEND_BOTTOM_RIGHT,
                                   IDC_LEGEND_SPECIFIED};

TEST(LegendDialog, ShowsThePlacementAndTheFirstEntry) {
  // 12 and -1 match no index of kPlaceButtons, so for them the loop below expects all ten buttons
  // unchecked.
  for (int place : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, -1}) {
    SCOPED_TRACE(place);
    EditorChart chart(ChartWith(3, place));
    ScriptDriver script;
    script.ExpectCaption("Edit Legend Parameters");
    for (int code = 0; code < 10; ++code) script.ExpectChecked(kPlaceButtons[code], code == place);
    // X and Y appear as stored, whatever the placement. The -4 is shown although OK would refuse
    // it for a specified location.
    script.ExpectText(IDC_LEGEND_X, "30")
        .ExpectText(IDC_LEGEND_Y, "-4")
        .ExpectText(IDC_LEGEND_NUMBER, "1")
        .ExpectText(IDC_LEGEND_COUNT, "3")
        .ExpectText(IDC_LEGEND_TEXT, "Entry 1")
        .ExpectFocus(IDOK)
        .Escape();
    EXPECT_EQ(RunScripted(IDD_LEGEND, DLGLEGEND, chart.info(), script), 0);
  }
}

TEST(LegendDialog, BrowsingWrapsAndStoresTheTextTyped) {
  EditorChart chart(ChartWith(5, 4));
  ScriptDriver script;
  // Previous on entry 1 of 5 wraps to entry 5. The text is stored in the entry being left, so
  // "first" lands in entry 1.
  script.SetText(IDC_LEGEND_TEXT, "first").Click(IDC_PREVIOUS);
  script.ExpectText(IDC_LEGEND_NUMBER, "5").ExpectText(IDC_LEGEND_TEXT, "Entry 5");
  // Next on entry 5 wraps back to 1, which now shows the text stored by the first press. The 40
  // characters typed here go to entry 5 and are cut on the way.
  script.SetText(IDC_LEGEND_TEXT, std::string(40, 'f')).Click(IDC_NEXT);
  script.ExpectText(IDC_LEGEND_NUMBER, "1").ExpectText(IDC_LEGEND_TEXT, "first");
  script.Click(IDC_NEXT).ExpectText(IDC_LEGEND_NUMBER, "2").ExpectText(IDC_LEGEND_TEXT, "Entry 2");
  // Cancel stores nothing from the text field, but what earlier presses stored stays. That is why
  // the result is 0 while entries 1 and 5 have changed.
  script.SetText(IDC_LEGEND_TEXT, "lost").Click(IDCANCEL);
  EXPECT_EQ(RunScripted(IDD_LEGEND, DLGLEGEND, chart.info(), script), 0);
  EXPECT_STREQ(chart.legend(0).text, "first");
  EXPECT_EQ(std::string(chart.legend(4).text), std::string(28, 'f')) << "cut to 28 characters";
  EXPECT_STREQ(chart.legend(1).text, "Entry 2") << "typed, then cancelled";
}

TEST(LegendDialog, OneEntryStaysButEachPressStores) {
  // With a single entry the wrap leads back to the same one in both directions, so the number
  // stays 1 and the field shows the text just stored.
  EditorChart chart(ChartWith(1, 4));
  ScriptDriver script;
  script.SetText(IDC_LEGEND_TEXT, "a").Click(IDC_NEXT).ExpectText(IDC_LEGEND_NUMBER, "1").ExpectText(IDC_LEGEND_TEXT, "a");
  script.SetText(IDC_LEGEND_TEXT, "b").Click(IDC_PREVIOUS).ExpectText(IDC_LEGEND_TEXT, "b");
  script.Escape();
  EXPECT_EQ(RunScripted(IDD_LEGEND, DLGLEGEND, chart.info(), script), 0);
  EXPECT_STREQ(chart.legend(0).text, "b");
}

TEST(LegendDialog, OkStoresThePlacementCode) {
  for (int code = 0; code < 10; ++code) {
    SCOPED_TRACE(code);
    // The chart starts on a placement other than the one clicked (1 for code 0, otherwise 0), so
    // the stored code can only come from the click.
    EditorChart chart(ChartWith(2, code == 0 ? 1 : 0));
    ScriptDriver script;
    // 10 and 20 lie inside the 150 by 120 page, so code 9, whose position is checked, passes like
    // the others.
    script.Click(kPlaceButtons[code]).SetText(IDC_LEGEND_X, "10").SetText(IDC_LEGEND_Y, "20").Click(IDOK);
    EXPECT_EQ(RunScripted(IDD_LEGEND, DLGLEGEND, chart.info(), script), 1);
    // The unary plus hands EXPECT_EQ a promoted copy. Without it the macro, which takes its
    // arguments by reference, would bind to the record's field itself.
    EXPECT_EQ(+chart.hdr().legendPlace, code);
    EXPECT_EQ(+chart.hdr().legendX, 10);
    EXPECT_EQ(+chart.hdr().legendY, 20);
  }
  // Placement 12 leaves all the buttons unchecked. X and Y are set to 0, the lowest value a
  // specified location accepts, because the chart's own Y of -4 lies below it.
  EditorChart chart(ChartWith(2, 12));
  ScriptDriver script;
  script.SetText(IDC_LEGEND_X, "0").SetText(IDC_LEGEND_Y, "0").Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_LEGEND, DLGLEGEND, chart.info(), script), 1);
  EXPECT_EQ(+chart.hdr().legendPlace, 9) << "none checked reads as a specified location";
}

TEST(LegendDialog, PositionIsCheckedOnlyForASpecifiedLocation) {
  // low and high are the bounds quoted in the message and are read just for rows with a focus.
  // Rows that pass leave them 0.
  struct Case {
    const char* name;
    int16_t button;
    const char* x, *y;
    int16_t focus;  // 0 when OK passes
    int low, high;
  };
  // The limits are inclusive: 150 and 120 pass, 121 is refused with 0..120. The first row has both
  // numbers outside the page and still passes, since its placement is a margin.
  const Case cases[] = {
      {"top margin, far outside", IDC_LEGEND_TOP, "500", "-9", 0, 0, 0},
      {"specified, x beyond the width", IDC_LEGEND_SPECIFIED, "500", "10", IDC_LEGEND_X, 0, 150},
      {"specified, x negative", IDC_LEGEND_SPECIFIED, "-1", "10", IDC_LEGEND_X, 0, 150},
      {"specified, y beyond the height", IDC_LEGEND_SPECIFIED, "150", "121", IDC_LEGEND_Y, 0, 120},
      {"specified, on the far corner", IDC_LEGEND_SPECIFIED, "150", "120", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorChart chart(ChartWith(2, 4));
    ScriptDriver script;
    script.Click(c.button).SetText(IDC_LEGEND_X, c.x).SetText(IDC_LEGEND_Y, c.y).SetText(IDC_LEGEND_TEXT, "typed");
    script.Click(IDOK);
    // A refused OK puts up a message, answered here, and leaves the dialog open with the focus on
    // the field at fault. Escape then ends it, so the run returns 0.
    if (c.focus) script.Answer(IDOK).ExpectFocus(c.focus).Escape();
    EXPECT_EQ(RunScripted(IDD_LEGEND, DLGLEGEND, chart.info(), script), c.focus ? 0 : 1);
    EXPECT_STREQ(chart.legend(0).text, "typed") << "stored before the checks";
    if (c.focus) {
      // Comparing the whole list also proves that one refused OK gives exactly one message.
      EXPECT_EQ(Messages(), std::vector<std::string>{RangeMessage(c.low, c.high)});
      EXPECT_EQ(+chart.hdr().legendPlace, 4) << "placement, X and Y not stored";
      EXPECT_EQ(+chart.hdr().legendX, 30);
      EXPECT_EQ(+chart.hdr().legendY, -4);
    } else {
      EXPECT_TRUE(Messages().empty());
      // X and Y are stored for a margin placement too: the first row ends with 500 and -9 in the
      // header.
      EXPECT_EQ(+chart.hdr().legendX, std::atoi(c.x));
      EXPECT_EQ(+chart.hdr().legendY, std::atoi(c.y));
    }
  }
}

TEST(LegendDialog, ColoursOfTheBoxAndOfTheCurrentEntryStayAfterCancel) {
  EditorChart chart(ChartWith(3, 4));
  ScriptDriver script;
  script.Click(IDC_LEGEND_BOX_COLOR).PickColor(RGB(0, 255, 0)).ExpectFocus(IDOK);
  // Next makes entry 2 current, so the colour goes to legend(1) and legend(0) keeps the one it was
  // loaded with.
  script.Click(IDC_NEXT).Click(IDC_LEGEND_OUTLINE_COLOR).PickColor(RGB(128, 0, 128)).ExpectFocus(IDOK);
  // A cancelled chooser must leave the colour picked just before, which the check on legend(1)
  // shows.
  script.Click(IDC_LEGEND_OUTLINE_COLOR).CancelColor();
  script.Click(IDC_LEGEND_TOP).Escape();
  EXPECT_EQ(RunScripted(IDD_LEGEND, DLGLEGEND, chart.info(), script), 0);
  EXPECT_EQ(+chart.hdr().legendBoxColor, RGB(0, 255, 0));
  EXPECT_EQ(+chart.legend(1).outlineColor, RGB(128, 0, 128));
  EXPECT_EQ(+chart.legend(0).outlineColor, 0u);
  EXPECT_EQ(+chart.hdr().legendPlace, 4) << "placement is stored only by OK";
}

TEST(LegendDialog, FillerBrushGoesThroughTheBrushDialog) {
  EditorChart chart(ChartWith(2, 4));
  ScriptDriver script;
  script.Click(IDC_NEXT).Click(IDC_LEGEND_FILL_BRUSH);
  // The cross is checked because ChartWith gives each entry style 2 with hatch 4, which is
  // HS_CROSS.
  script.ExpectCaption("Legend Symbol Brush").ExpectChecked(IDC_BRUSH_CROSS, true);
  script.Click(IDC_BRUSH_SOLID).Click(IDC_BRUSH_COLOR).PickColor(RGB(255, 255, 0)).Click(IDOK);
  script.ExpectCaption("Edit Legend Parameters").ExpectFocus(IDOK);
  // The second visit picks another pattern and cancels. The checks below still find the solid
  // yellow brush, so the brush dialog writes its choice of pattern on OK.
  script.Click(IDC_LEGEND_FILL_BRUSH).Click(IDC_BRUSH_HORIZONTAL).Click(IDCANCEL);
  script.Escape();
  // The probe runs the same script and records for each step the caption and whether the opener
  // was enabled, which the loop at the end reads.
  ProbeDriver probe(script);
  EXPECT_EQ(RunScripted(IDD_LEGEND, DLGLEGEND, chart.info(), probe, script), 0);
  const LOGBRUSH b = chart.legend(1).fillBrush;
  EXPECT_EQ(+b.lbStyle, BS_SOLID);
  EXPECT_EQ(+b.lbColor, RGB(255, 255, 0));
  EXPECT_EQ(+b.lbHatch, HS_CROSS) << "a solid brush keeps its hatch word";
  const LOGBRUSH first = chart.legend(0).fillBrush;
  EXPECT_EQ(+first.lbColor, 0x000000FFu);
  for (const ProbeDriver::Step& s : probe.steps()) {
    SCOPED_TRACE(s.caption);
    EXPECT_EQ(s.openerEnabled, s.caption == "Edit Legend Parameters") << "disabled while the brush dialog runs";
  }
}

// A chart without entries never gets this dialog from the main one; an export called anyway
// must not reach for entry 0.
TEST(LegendDialog, WithoutEntriesTouchesNoEntry) {
  EditorChart chart(ChartWith(0, 4));
  ScriptDriver script;
  script.ExpectText(IDC_LEGEND_COUNT, "0").ExpectText(IDC_LEGEND_TEXT, "");
  // Each of these buttons works on the current entry, and there is none. No colour is picked in
  // the script because no chooser may open.
  script.SetText(IDC_LEGEND_TEXT, "nowhere").Click(IDC_NEXT).Click(IDC_PREVIOUS).Click(IDC_LEGEND_OUTLINE_COLOR);
  // The brush button must open nothing either: the next click goes straight to a button of the
  // legend dialog. OK still stores the placement, which belongs to the header and needs no entry.
  script.Click(IDC_LEGEND_FILL_BRUSH).Click(IDC_LEGEND_HIDE).Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_LEGEND, DLGLEGEND, chart.info(), script), 1);
  EXPECT_EQ(+chart.hdr().legendPlace, 0);
}

}  // namespace
