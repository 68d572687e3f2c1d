// The title dialog: captions per record, fields, the background switch, checks, colours, Cancel.
#include "edit/KDX_DLG.h"
#include "tests/edit/dialog_fixture.h"

using namespace kdx;

namespace {

using win16::ScriptDriver;

// The two titles differ in each field the dialog shows, so reading the wrong record would fail.
// Both hold a -1, the lowest position accepted, and the page gives the upper limits 140 and 110.
const char* const kChart = R"({"widthMM": 140, "heightMM": 110,
  "mainTitle": {"text": "Quarterly", "x": 12, "y": -1, "hasBackground": 1, "textColor": "0x00000080",
                "backColor": "0x00C0C0C0"},
  "subTitle": {"text": "Sub", "x": -1, "y": 3, "hasBackground": 0}})";

TEST(TitleDialog, ShowsTheRecordWithItsCaption) {
  struct Case {
    const char* caption;
    bool main;
    const char* text, *x, *y;
    bool background;
  };
  const Case cases[] = {
      {"Edit Main Title Parameters", true, "Quarterly", "12", "-1", true},
      {"Edit Subtitle Parameters", false, "Sub", "-1", "3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EditorChart chart(kChart);
    // editTitle selects the record the dialog works on, and with it the caption, so it must be set
    // before the run. Tests that do not set it get the main title.
    chart.block().editTitle = c.main ? chart.mainTitle() : chart.subTitle();
    ScriptDriver script;
    script.ExpectCaption(c.caption)
        .ExpectText(IDC_TITLE_TEXT, c.text)
        .ExpectText(IDC_TITLE_X, c.x)
        .ExpectText(IDC_TITLE_Y, c.y)
        .ExpectChecked(IDC_TITLE_BACKGROUND, c.background)
        .ExpectEnabled(IDC_TITLE_BACK_COLOR, c.background)
        .ExpectEnabled(IDC_TITLE_TEXT_COLOR, true)
        .ExpectFocus(IDC_TITLE_TEXT)
        .Escape();
    EXPECT_EQ(RunScripted(IDD_TITLE, DLGTITLE, chart.info(), script), 0);
  }
}

TEST(TitleDialog, BackgroundSwitchEnablesItsColourAtOnceAndIsStoredOnlyOnOk) {
  EditorChart chart(kChart);
  ScriptDriver script;
  // The switch starts on, so the first click turns it off. The third leaves it off again, giving
  // Escape a change to drop.
  script.Click(IDC_TITLE_BACKGROUND).ExpectEnabled(IDC_TITLE_BACK_COLOR, false);
  script.Click(IDC_TITLE_BACKGROUND).ExpectEnabled(IDC_TITLE_BACK_COLOR, true);
  script.Click(IDC_TITLE_BACKGROUND).Escape();
  EXPECT_EQ(RunScripted(IDD_TITLE, DLGTITLE, chart.info(), script), 0);
  EXPECT_EQ(+chart.hdr().mainTitle.hasBackground, 1) << "not touched until OK";

  // The same chart is run again. Its switch is still 1 after the Escape, so a single click
  // followed by OK stores 0.
  ScriptDriver ok;
  ok.Click(IDC_TITLE_BACKGROUND).Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_TITLE, DLGTITLE, chart.info(), ok), 1);
  EXPECT_EQ(+chart.hdr().mainTitle.hasBackground, 0);
}

TEST(TitleDialog, OkStoresAndCutsTheText) {
  EditorChart chart(kChart);
  chart.block().editTitle = chart.subTitle();
  const std::string seventy(70, 't');
  ScriptDriver script;
  // 140 is the page width and -1 the lower limit, so both numbers sit on the ends of their ranges
  // and must pass. Of the 70 characters typed, 58 are stored.
  script.SetText(IDC_TITLE_TEXT, seventy).SetText(IDC_TITLE_X, "140").SetText(IDC_TITLE_Y, "-1");
  script.Click(IDC_TITLE_BACKGROUND).Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_TITLE, DLGTITLE, chart.info(), script), 1);
  const KDXTITLE& t = chart.hdr().subTitle;
  EXPECT_EQ(std::string(t.text), seventy.substr(0, 58));
  EXPECT_EQ(+t.x, 140);
  EXPECT_EQ(+t.y, -1);
  EXPECT_EQ(+t.hasBackground, 1);
  EXPECT_STREQ(chart.hdr().mainTitle.text, "Quarterly") << "the other title untouched";
}

TEST(TitleDialog, RangeChecksInOrder) {
  struct Case {
    const char* name;
    const char* x, *y;
    int16_t focus;
    int low, high;
  };
  // X is checked before Y: in the second row both are too large, yet the focus and the single
  // message are those of X. The upper limit is the width for X and the height for Y.
  const Case cases[] = {
      {"x -2", "-2", "0", IDC_TITLE_X, -1, 140},
      {"x beyond the width, y too", "141", "111", IDC_TITLE_X, -1, 140},
      {"y -2", "0", "-2", IDC_TITLE_Y, -1, 110},
      {"y beyond the height", "140", "111", IDC_TITLE_Y, -1, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorChart chart(kChart);
    ScriptDriver script;
    script.SetText(IDC_TITLE_X, c.x).SetText(IDC_TITLE_Y, c.y).Click(IDOK).Answer(IDOK).ExpectFocus(c.focus);
    script.Escape();
    EXPECT_EQ(RunScripted(IDD_TITLE, DLGTITLE, chart.info(), script), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{RangeMessage(c.low, c.high)});
  }
}

TEST(TitleDialog, ColourButtons) {
  EditorChart chart(kChart);
  ScriptDriver script;
  script.Click(IDC_TITLE_TEXT_COLOR).PickColor(RGB(0, 128, 0)).ExpectFocus(IDOK);
  // The colour button returns the focus to OK whether the chooser was confirmed or cancelled.
  script.Click(IDC_TITLE_BACK_COLOR).CancelColor().ExpectFocus(IDOK);
  script.Click(IDCANCEL);
  EXPECT_EQ(RunScripted(IDD_TITLE, DLGTITLE, chart.info(), script), 0);
  EXPECT_EQ(+chart.hdr().mainTitle.textColor, RGB(0, 128, 0)) << "written at once; the opener undoes it";
  EXPECT_EQ(+chart.hdr().mainTitle.backColor, 0x00C0C0C0u) << "a cancelled chooser keeps the colour";
}

TEST(TitleDialog, ATextWithoutItsNulIsShownCutToItsArray) {
  EditorChart chart(kChart);
  // Filling the whole array leaves no NUL in it, so the dialog has to stop at the array's end by
  // itself. It shows all 60 characters, and OK without any typing then writes back 58 and a NUL.
  std::memset(chart.hdr().mainTitle.text, 'n', sizeof chart.hdr().mainTitle.text);
  ScriptDriver script;
  script.ExpectText(IDC_TITLE_TEXT, std::string(60, 'n')).Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_TITLE, DLGTITLE, chart.info(), script), 1);
  EXPECT_EQ(std::string(chart.hdr().mainTitle.text), std::string(58, 'n')) << "stored with its NUL";
}

}  // namespace
