// The axis dialog: the record shown, edits stored on OK, the range checks in their order with
// their messages and focus, the colour buttons, and Cancel.
#include "edit/KDX_DLG.h"
#include "tests/edit/dialog_fixture.h"

using namespace kdx;

namespace {

using win16::ScriptDriver;

// The tests below lean on these numbers: the chart's width 150 and height 120 bound the title
// position, and -10..50 bounds the origin. The two axes have opposite flags and marker lengths, so
// a dialog that showed the wrong axis would fail on its check boxes and colour buttons.
const char* const kChart = R"({"widthMM": 150, "heightMM": 120,
  "axisH": {"title": "Weeks", "titleX": 20, "titleY": -1, "origin": 5, "maximum": 50, "minimum": -10,
            "showLine": 1, "printValues": 0, "depth": 7, "majorMarkerLength": 4, "minorMarkerLength": 0,
            "lineColor": "0x00102030", "titleColor": "0x00405060"},
  "axisV": {"title": "Price", "showLine": 0, "printValues": 1, "majorMarkerLength": 0, "minorMarkerLength": 2}})";

// A marker's colour button is enabled when that marker has a length: the X axis has major 4 and
// minor 0, the Y axis the reverse.
TEST(AxisDialog, ShowsTheRecordItEdits) {
  EditorChart chart(kChart);
  // The calls queue steps that run in this order once RunScripted opens the dialog; building the
  // script touches no control.
  ScriptDriver script;
  script.ExpectCaption("Edit X Axis Parameters")
      .ExpectText(IDC_AXIS_TITLE, "Weeks")
      .ExpectText(IDC_AXIS_TITLE_X, "20")
      .ExpectText(IDC_AXIS_TITLE_Y, "-1")
      .ExpectText(IDC_AXIS_ORIGIN, "5")
      .ExpectText(IDC_AXIS_MAXIMUM, "50")
      .ExpectText(IDC_AXIS_MINIMUM, "-10")
      .ExpectText(IDC_AXIS_DEPTH, "7")
      .ExpectChecked(IDC_AXIS_SHOW_LINE, true)
      .ExpectChecked(IDC_AXIS_PRINT_VALUES, false)
      .ExpectEnabled(IDC_AXIS_MAJOR_COLOR, true)
      .ExpectEnabled(IDC_AXIS_MINOR_COLOR, false)
      .ExpectFocus(IDC_AXIS_TITLE)
      .Escape();
  // The dialog returns 0 when it is left by Escape or Cancel and 1 when OK is accepted.
  EXPECT_EQ(RunScripted(IDD_AXIS, DLGAXIS, chart.info(), script), 0);

  // The block's editAxis selects the record to edit, and the caption follows it. It has to be set
  // before the dialog opens.
  chart.block().editAxis = chart.axisV();
  ScriptDriver y;
  y.ExpectCaption("Edit Y Axis Parameters")
      .ExpectText(IDC_AXIS_TITLE, "Price")
      .ExpectChecked(IDC_AXIS_SHOW_LINE, false)
      .ExpectChecked(IDC_AXIS_PRINT_VALUES, true)
      .ExpectEnabled(IDC_AXIS_MAJOR_COLOR, false)
      .ExpectEnabled(IDC_AXIS_MINOR_COLOR, true)
      .Escape();
  EXPECT_EQ(RunScripted(IDD_AXIS, DLGAXIS, chart.info(), y), 0);
}

// Most numbers sit exactly on a limit, to show that the limits themselves pass: title x 150 is the
// width, title y 120 the height, the origin equals the new minimum and depth 100 is the largest.
// The description keeps 48 of its 60 characters.
TEST(AxisDialog, OkStoresEveryFieldAndCutsTheDescription) {
  EditorChart chart(kChart);
  const std::string sixty(60, 'd');
  ScriptDriver script;
  script.SetText(IDC_AXIS_TITLE, sixty)
      .SetText(IDC_AXIS_TITLE_X, "150")
      .SetText(IDC_AXIS_TITLE_Y, "120")
      .SetText(IDC_AXIS_MAXIMUM, "300")
      .SetText(IDC_AXIS_MINIMUM, "-300")
      .SetText(IDC_AXIS_ORIGIN, "-300")
      .SetText(IDC_AXIS_DEPTH, "100")
      .Click(IDC_AXIS_SHOW_LINE)
      .Click(IDC_AXIS_PRINT_VALUES)
      .Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_AXIS, DLGAXIS, chart.info(), script), 1);
  const KDXAXIS& a = chart.hdr().axisH;
  EXPECT_EQ(std::string(a.title), sixty.substr(0, 48));
  // The unary plus hands the macro a copy of the value; EXPECT_EQ takes its arguments by
  // reference, which a packed field cannot be bound to.
  EXPECT_EQ(+a.titleX, 150);
  EXPECT_EQ(+a.titleY, 120);
  EXPECT_EQ(+a.origin, -300);
  EXPECT_EQ(+a.maximum, 300);
  EXPECT_EQ(+a.minimum, -300);
  EXPECT_EQ(+a.depth, 100);
  EXPECT_EQ(+a.showLine, 0);
  EXPECT_EQ(+a.printValues, 1);
  EXPECT_EQ(+a.lineColor, 0x00102030u) << "no control, untouched";
  EXPECT_TRUE(Messages().empty());
}

// Title positions and depth accept -1 as their lowest value, so -2 is the first to fail. The
// origin may lie on either end of the axis range.
TEST(AxisDialog, RangeChecksInOrderWithTheFocusOnTheFieldAtFault) {
  struct Case {
    const char* name;
    int16_t field;
    const char* text;
    int low, high;  // of the message; 0, 0 when the value passes
  };
  const Case cases[] = {
      {"title x -2", IDC_AXIS_TITLE_X, "-2", -1, 150},
      {"title x above the width", IDC_AXIS_TITLE_X, "151", -1, 150},
      {"title x -1", IDC_AXIS_TITLE_X, "-1", 0, 0},
      {"title y -2", IDC_AXIS_TITLE_Y, "-2", -1, 120},
      {"title y at the height", IDC_AXIS_TITLE_Y, "120", 0, 0},
      {"origin below the minimum", IDC_AXIS_ORIGIN, "-11", -10, 50},
      {"origin at the minimum", IDC_AXIS_ORIGIN, "-10", 0, 0},
      {"origin at the maximum", IDC_AXIS_ORIGIN, "50", 0, 0},
      {"minimum above the maximum", IDC_AXIS_MINIMUM, "60", 60, 50},
      {"depth 101", IDC_AXIS_DEPTH, "101", -1, 100},
      {"depth -2", IDC_AXIS_DEPTH, "-2", -1, 100},
      {"depth -1", IDC_AXIS_DEPTH, "-1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A chart of its own for each case, because a refused OK leaves its values in the record and
    // would disturb the next one.
    EditorChart chart(kChart);
    ScriptDriver script;
    script.SetText(c.field, c.text).Click(IDOK);
    bool fails = c.low != 0 || c.high != 0;
    // A minimum of 60 is not reported on its own field. The origin, still 5, falls outside 60..50,
    // so the origin's check fires with those bounds and takes the focus.
    int16_t focus = c.field == IDC_AXIS_MINIMUM ? IDC_AXIS_ORIGIN : c.field;
    // A refused OK leaves the dialog open, so the script must answer the message and then leave by
    // Escape, which returns 0. An accepted OK ends the dialog with 1 and needs no further step.
    if (fails) script.Answer(IDOK).ExpectFocus(focus).Escape();
    EXPECT_EQ(RunScripted(IDD_AXIS, DLGAXIS, chart.info(), script), fails ? 0 : 1);
    if (fails) {
      EXPECT_EQ(Messages(), std::vector<std::string>{RangeMessage(c.low, c.high)});
      EXPECT_EQ(+win16::MessageBoxLog()[0].type, MB_OK) << "only OK, no icon";
      EXPECT_EQ(+win16::MessageBoxLog()[0].owner, 0);
    } else {
      EXPECT_TRUE(Messages().empty());
    }
  }
}

// OK first stores the fields and then checks them, stopping at the first failure. Title y 500 is
// reported against -1..120 and depth 300 gets no message, yet both stay in the record, even after
// Escape.
TEST(AxisDialog, AFailedOkKeepsWhatItStored) {
  EditorChart chart(kChart);
  ScriptDriver script;
  script.SetText(IDC_AXIS_TITLE, "Days").SetText(IDC_AXIS_TITLE_Y, "500").SetText(IDC_AXIS_DEPTH, "300");
  script.Click(IDOK).Answer(IDOK).ExpectFocus(IDC_AXIS_TITLE_Y).Escape();
  EXPECT_EQ(RunScripted(IDD_AXIS, DLGAXIS, chart.info(), script), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{RangeMessage(-1, 120)}) << "one message, the first check";
  EXPECT_STREQ(chart.hdr().axisH.title, "Days");
  EXPECT_EQ(+chart.hdr().axisH.titleY, 500);
  EXPECT_EQ(+chart.hdr().axisH.depth, 300) << "stored before the checks ran";
}

// A picked colour goes into the record at once, without OK. The second round cancels the colour
// picker and must leave red in place, and Escape from the dialog does not take it back either.
TEST(AxisDialog, ColourButtonsWriteStraightIntoTheRecord) {
  struct Case {
    const char* name;
    int16_t button;
    size_t offset;  // of the colour in KDXAXIS; packed, so read by copying
  };
  const Case cases[] = {
      {"line", IDC_AXIS_LINE_COLOR, offsetof(KDXAXIS, lineColor)},
      {"title", IDC_AXIS_TITLE_COLOR, offsetof(KDXAXIS, titleColor)},
      {"major", IDC_AXIS_MAJOR_COLOR, offsetof(KDXAXIS, majorMarkerColor)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorChart chart(kChart);
    chart.block().editAxis = chart.axisH();
    ScriptDriver script;
    script.Click(c.button).PickColor(RGB(255, 0, 0)).ExpectFocus(IDOK);
    script.Click(c.button).CancelColor().ExpectFocus(IDOK).Escape();
    EXPECT_EQ(RunScripted(IDD_AXIS, DLGAXIS, chart.info(), script), 0);
    COLORREF stored;
    std::memcpy(&stored, reinterpret_cast<const BYTE*>(&chart.hdr().axisH) + c.offset, sizeof stored);
    EXPECT_EQ(stored, RGB(255, 0, 0)) << "Cancel is undone by the opener's copy, not here";
  }
  EditorChart chart(kChart);
  // The minor colour is tried on the Y axis because its minor marker has length 2; on the X axis
  // that length is 0 and the button is disabled.
  chart.block().editAxis = chart.axisV();
  ScriptDriver script;
  script.Click(IDC_AXIS_MINOR_COLOR).PickColor(RGB(0, 0, 255)).Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_AXIS, DLGAXIS, chart.info(), script), 1);
  EXPECT_EQ(+chart.hdr().axisV.minorMarkerColor, RGB(0, 0, 255));
  EXPECT_EQ(+chart.hdr().axisH.minorMarkerColor, 0x00FFFF00u) << "the other axis untouched";
}

TEST(AxisDialog, CancelStoresNoField) {
  EditorChart chart(kChart);
  // Comparing the chart's bytes, and not just the edited fields, also catches a stray write
  // elsewhere in the record.
  std::vector<BYTE> before = chart.Snapshot();
  ScriptDriver script;
  script.SetText(IDC_AXIS_TITLE, "Gone").SetText(IDC_AXIS_ORIGIN, "9").Click(IDC_AXIS_SHOW_LINE).Click(IDCANCEL);
  EXPECT_EQ(RunScripted(IDD_AXIS, DLGAXIS, chart.info(), script), 0);
  EXPECT_EQ(chart.Snapshot(), before);
}

}  // namespace
