// What a sub-dialog's Cancel undoes, seen through EDITKDX ended with OK: the axis and title
// records come back whole; the legend and bar dialogs keep what was saved, chosen or picked.
#include "edit/KDX_DLG.h"
#include "kdx/kdx.h"
#include "tests/edit/dialog_fixture.h"

using namespace kdx;

namespace {

using win16::ScriptDriver;

// Two records of each kind let one be saved and the other abandoned in the same run.
const char* const kChart = R"({"bars": [{"position": 10, "low": 20, "high": 70, "open": 30, "close": 40},
                             {"position": 50, "low": 5, "high": 30, "open": 10, "close": 20}],
  "legends": [{"text": "one"}, {"text": "two"}]})";

// Runs the whole editor, so one script passes through the main dialog and the sub-dialogs it
// opens. The live counts are compared after the driver scope has closed, and a step left over
// fails the test.
int16_t Edit(EditorChart& chart, ScriptDriver& script) {
  win16::LiveCounts baseline = win16::GetLiveCounts();
  int16_t result;
  {
    win16::InputDriverScope scope(script);
    result = EDITKDX(chart.block().header);
  }
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(win16::GetLiveCounts(), baseline) << win16::DescribeLiveCounts(win16::GetLiveCounts());
  return result;
}

TEST(CancelLevels, AxisAndTitleRecordsComeBackWhole) {
  EditorChart chart(kChart);
  std::vector<BYTE> before = chart.Snapshot();
  ScriptDriver script;
  script.Click(IDC_HEADER_X_AXIS).ExpectCaption("Edit X Axis Parameters");
  // The depth of 500 makes OK raise a message box, which the next line answers. The axis dialog
  // stays open, and its Cancel must still undo the colour picked before the refused OK.
  script.Click(IDC_AXIS_LINE_COLOR).PickColor(RGB(255, 0, 0)).SetText(IDC_AXIS_DEPTH, "500").Click(IDOK);
  script.Answer(IDOK).Click(IDCANCEL);
  script.ExpectFocus(IDOK).Click(IDC_HEADER_SUBTITLE).ExpectCaption("Edit Subtitle Parameters");
  script.Click(IDC_TITLE_TEXT_COLOR).PickColor(RGB(0, 0, 255)).SetText(IDC_TITLE_TEXT, "gone").Click(IDCANCEL);
  // The main dialog ends with OK because its own Cancel would restore every record and hide what
  // the sub-dialogs left behind.
  script.Click(IDOK);
  EXPECT_EQ(Edit(chart, script), 1);
  EXPECT_EQ(chart.Snapshot(), before);
}

TEST(CancelLevels, LegendAndBarDialogsKeepWhatWasSavedOrPicked) {
  EditorChart chart(kChart);
  ScriptDriver script;
  // Next stores "uno" in legend 0 before it moves on to legend 1.
  script.Click(IDC_HEADER_LEGEND).SetText(IDC_LEGEND_TEXT, "uno").Click(IDC_NEXT);
  script.Click(IDC_LEGEND_FILL_BRUSH).Click(IDC_BRUSH_CROSS).Click(IDOK);
  // The brush dialog's Cancel drops only its own choice, so the cross accepted one step earlier
  // stays.
  script.Click(IDC_LEGEND_FILL_BRUSH).Click(IDC_BRUSH_SOLID).Click(IDCANCEL);
  // Typed text waits for a save and is lost here, while the placement clicked beside it is kept as
  // legendPlace 4.
  script.SetText(IDC_LEGEND_TEXT, "lost").Click(IDC_LEGEND_TOP).Click(IDCANCEL);
  script.Click(IDC_HEADER_BARS).SetText(IDC_BAR_HIGH, "80").Click(IDC_BAR_SAVE);
  // The picked outline colour outlives Cancel, but the typed low of 0 was never saved, so bar 1
  // keeps its 5.
  script.Click(IDC_NEXT).Click(IDC_BAR_OUTLINE_COLOR).PickColor(RGB(0, 255, 0)).SetText(IDC_BAR_LOW, "0");
  script.Click(IDCANCEL).Click(IDOK);
  EXPECT_EQ(Edit(chart, script), 1);
  EXPECT_STREQ(chart.legend(0).text, "uno");
  EXPECT_STREQ(chart.legend(1).text, "two");
  EXPECT_EQ(+chart.legend(1).fillBrush.lbStyle, BS_HATCHED);
  EXPECT_EQ(+chart.legend(1).fillBrush.lbHatch, HS_CROSS);
  EXPECT_EQ(+chart.hdr().legendPlace, 4);
  EXPECT_EQ(+chart.bar(0).high, 80);
  EXPECT_EQ(+chart.bar(1).outlineColor, RGB(0, 255, 0));
  EXPECT_EQ(+chart.bar(1).low, 5);
}

}  // namespace
