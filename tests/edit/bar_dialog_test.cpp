// The bar dialog: a bar shown in every control, browsing with wrap-around and the save prompt,
// the checks of StoreBar against the axes, normalised flags, value-label switches, colours and
// brushes written straight into the stored bar.
#include "edit/KDX_DLG.h"
#include "tests/edit/dialog_fixture.h"

using namespace kdx;

namespace {

using win16::ScriptDriver;

// Builds a chart whose bars differ in position alone: three bars stand at 10, 20 and 30. A
// non-empty first replaces the fields of bar 0 and must come without the surrounding braces, which
// are added here. The axes get different ranges, 0..100 and -50..200, so that a range message
// tells which axis a value was checked against.
std::string ChartWith(int bars, int barAxis = 0, const std::string& first = "") {
  std::string list;
  for (int i = 0; i < bars; ++i) {
    std::string fields = i == 0 && !first.empty() ? first
                                                  : R"("position": )" + std::to_string(10 * (i + 1)) +
                                                        R"(, "low": 20, "high": 60, "open": 30, "close": 50)";
    list += std::string(i ? ", " : "") + "{" + fields + "}";
  }
  return R"({"barAxis": )" + std::to_string(barAxis) +
         R"(, "axisH": {"minimum": 0, "maximum": 100}, "axisV": {"minimum": -50, "maximum": 200},
             "bars": [)" + list + "]}";
}

// Nearly each field has a value that stands out, so a control filled from the wrong field is
// noticed. The high of 120 fits the vertical range but not the horizontal one.
const char* const kFullBar = R"("position": 15, "low": -5, "high": 120, "open": 7, "close": 90, "z": 4,
  "width": -6, "depth": 9, "solid": 1, "shadow": 0, "openLength": 3, "closeLength": 0, "openWidth": 2,
  "closeWidth": 5, "description": "Peak", "useDescBox": 1, "descPlace": 1, "labelFlags": 5,
  "lowLabel": "lo", "highLabel": "hi", "openLabel": "op", "closeLabel": "cl",
  "outlineColor": "0x00000000", "frontBrush": {"style": 2, "color": "0x00FF0000", "hatch": 3})";

TEST(BarDialog, ShowsTheFirstBarInEveryControl) {
  EditorChart chart(ChartWith(3, 0, kFullBar));
  ScriptDriver script;
  script.ExpectCaption("Edit High-Low Bar Parameters").ExpectText(IDC_BAR_NUMBER, "1").ExpectText(IDC_BAR_COUNT, "3");
  struct Shown {
    int16_t id;
    const char* text;
  };
  for (Shown s : {Shown{IDC_BAR_POSITION, "15"}, Shown{IDC_BAR_LOW, "-5"}, Shown{IDC_BAR_HIGH, "120"},
                  Shown{IDC_BAR_OPEN, "7"}, Shown{IDC_BAR_CLOSE, "90"}, Shown{IDC_BAR_Z, "4"},
                  Shown{IDC_BAR_WIDTH, "-6"}, Shown{IDC_BAR_DEPTH, "9"}, Shown{IDC_BAR_OPEN_LENGTH, "3"},
                  Shown{IDC_BAR_CLOSE_LENGTH, "0"}, Shown{IDC_BAR_OPEN_WIDTH, "2"}, Shown{IDC_BAR_CLOSE_WIDTH, "5"},
                  Shown{IDC_BAR_DESCRIPTION, "Peak"}, Shown{IDC_BAR_LOW_LABEL, "lo"}, Shown{IDC_BAR_HIGH_LABEL, "hi"},
                  Shown{IDC_BAR_OPEN_LABEL, "op"}, Shown{IDC_BAR_CLOSE_LABEL, "cl"}})
    script.ExpectText(s.id, s.text);
  script.ExpectChecked(IDC_BAR_SOLID, true).ExpectChecked(IDC_BAR_SHADOW, false);
  script.ExpectChecked(IDC_BAR_USE_DESC_BOX, true);
  script.ExpectChecked(IDC_BAR_DESC_TOP, false).ExpectChecked(IDC_BAR_DESC_BOTTOM, true);
  // The labelFlags value 5 has bits 0 and 2 set. The bits run low, high, open, close, so the low
  // and open labels are on, and a label's text can be edited only while its switch is on.
  const bool flags[4] = {true, false, true, false};
  const int16_t checks[4] = {IDC_BAR_LOW_LABEL_ON, IDC_BAR_HIGH_LABEL_ON, IDC_BAR_OPEN_LABEL_ON, IDC_BAR_CLOSE_LABEL_ON};
  const int16_t texts[4] = {IDC_BAR_LOW_LABEL, IDC_BAR_HIGH_LABEL, IDC_BAR_OPEN_LABEL, IDC_BAR_CLOSE_LABEL};
  for (int i = 0; i < 4; ++i) script.ExpectChecked(checks[i], flags[i]).ExpectEnabled(texts[i], flags[i]);
  script.ExpectFocus(IDC_NEXT).Escape();
  EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), script), 0);
}

// From bar 1 of 5, Previous wraps to bar 5 at position 50 and Next wraps back to bar 1. No answer
// is queued, as no prompt may appear, and the bytes must be the same even though OK closes the
// dialog.
TEST(BarDialog, BrowsingWrapsWithoutAskingWhenNothingChanged) {
  EditorChart chart(ChartWith(5));
  std::vector<BYTE> before = chart.Snapshot();
  ScriptDriver script;
  script.Click(IDC_PREVIOUS).ExpectText(IDC_BAR_NUMBER, "5").ExpectText(IDC_BAR_POSITION, "50");
  script.Click(IDC_NEXT).ExpectText(IDC_BAR_NUMBER, "1").ExpectText(IDC_BAR_POSITION, "10");
  script.Click(IDC_NEXT).ExpectText(IDC_BAR_NUMBER, "2").ExpectText(IDC_BAR_POSITION, "20");
  script.Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), script), 1);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(chart.Snapshot(), before);

  // With a single bar, Next leads back to the same bar. Answering No must reload it from the
  // record, so the position returns from 77 to 10, and the Previous that follows finds nothing
  // changed and does not ask.
  EditorChart one(ChartWith(1));
  ScriptDriver again;
  again.SetText(IDC_BAR_POSITION, "77").Click(IDC_NEXT).Answer(IDNO).ExpectText(IDC_BAR_POSITION, "10");
  again.Click(IDC_PREVIOUS).ExpectText(IDC_BAR_NUMBER, "1").Escape();
  EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, one.info(), again), 0);
}

// The dialog is left by Escape each time, so the stored high shows what the answer alone did: Yes
// wrote 70 into the bar and Escape does not undo it, while No and Cancel leave 60.
TEST(BarDialog, SavePromptAnswers) {
  const std::string prompt = "Current Bar Parameters Modified: Do You Wish to Save the Modifications?";
  struct Case {
    const char* name;
    int16_t answer;
    const char* shownAfter;  // number of the bar shown after the answer
    int16_t storedHigh;
  };
  const Case cases[] = {
      {"yes stores and moves", IDYES, "2", 70},
      {"no drops and moves", IDNO, "2", 60},
      {"cancel stays with the edits", IDCANCEL, "1", 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorChart chart(ChartWith(3));
    ScriptDriver script;
    script.SetText(IDC_BAR_HIGH, "70").Click(IDC_NEXT).Answer(c.answer).ExpectText(IDC_BAR_NUMBER, c.shownAfter);
    // Staying on bar 1 is not enough; the typed 70 must still be in the control and not be
    // replaced by the stored 60.
    if (c.answer == IDCANCEL) script.ExpectText(IDC_BAR_HIGH, "70");
    script.Escape();
    EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), script), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{prompt});
    EXPECT_EQ(+win16::MessageBoxLog()[0].type, MB_YESNOCANCEL);
    EXPECT_EQ(+chart.bar(0).high, c.storedHigh);
  }
}

// A change is found by comparing the controls with the stored bar, not by noticing that something
// was typed: entering 20 over 20 does not prompt. The open and close values count only while their
// marker has a length, so 99 goes unnoticed when that length is 0.
TEST(BarDialog, WhatRaisesThePrompt) {
  struct Case {
    const char* name;
    const char* first;  // the first bar's fields
    int16_t id;
    const char* text;  // nullptr: click the control
    bool prompts;
  };
  // The description starts at the bottom and the labels start switched off, so that one click on
  // Top or on a label switch is a real change.
  const char* plain = R"("low": 20, "high": 60, "open": 30, "close": 50, "openLength": 0, "closeLength": 0,
                         "descPlace": 1, "labelFlags": 0)";
  const char* markers = R"("low": 20, "high": 60, "open": 30, "close": 50, "openLength": 2, "closeLength": 2)";
  const Case cases[] = {
      {"use description box", plain, IDC_BAR_USE_DESC_BOX, nullptr, true},
      {"description", plain, IDC_BAR_DESCRIPTION, "new", true},
      {"description placed at the top", plain, IDC_BAR_DESC_TOP, nullptr, true},
      {"a low label", plain, IDC_BAR_LOW_LABEL_ON, nullptr, true},
      {"z", plain, IDC_BAR_Z, "8", true},
      {"open without an open marker", plain, IDC_BAR_OPEN, "99", false},
      {"close without a close marker", plain, IDC_BAR_CLOSE, "99", false},
      {"open with an open marker", markers, IDC_BAR_OPEN, "40", true},
      {"close with a close marker", markers, IDC_BAR_CLOSE, "40", true},
      {"the same text again", plain, IDC_BAR_LOW, "20", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorChart chart(ChartWith(2, 0, c.first));
    ScriptDriver script;
    if (c.text) {
      script.SetText(c.id, c.text);
    } else {
      script.Click(c.id);
    }
    script.Click(IDC_NEXT);
    // No lets the browsing go on, so the prompting and the silent cases both end on bar 2 and
    // share the check below.
    if (c.prompts) script.Answer(IDNO);
    script.ExpectText(IDC_BAR_NUMBER, "2").Escape();
    EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), script), 0);
    EXPECT_EQ(Messages().size(), c.prompts ? 1u : 0u);
  }
}

// With barAxis 0 the position is checked against the horizontal axis and the values against the
// vertical one; with 1 they swap. The low must lie on the value axis, the high between the bar's
// low and the axis maximum, and open and close between low and high if their marker has a length.
// So a high of 19 over a low of 20 reports 20..200, while a high equal to the low passes.
TEST(BarDialog, StoreBarChecksAgainstTheAxesInOrder) {
  struct Case {
    const char* name;
    int barAxis;
    const char* first;
    int16_t id;
    const char* text;
    int low, high;  // 0, 0: passes
  };
  const char* plain = R"("position": 10, "low": 20, "high": 60, "open": 30, "close": 50, "openLength": 0,
                         "closeLength": 0)";
  // Both marker lengths are above zero, which is what brings the open and close values under the
  // range check.
  const char* markers = R"("position": 10, "low": 20, "high": 60, "open": 30, "close": 50, "openLength": 2, "closeLength": 1)";
  const Case cases[] = {
      {"position beyond the x axis", 0, plain, IDC_BAR_POSITION, "101", 0, 100},
      {"position below the x axis", 0, plain, IDC_BAR_POSITION, "-1", 0, 100},
      {"position on the y axis when the bars stand on it", 1, plain, IDC_BAR_POSITION, "150", 0, 0},
      {"position beyond the y axis", 1, plain, IDC_BAR_POSITION, "201", -50, 200},
      {"low below the y axis", 0, plain, IDC_BAR_LOW, "-51", -50, 200},
      {"low below the x axis when it is the value axis", 1, plain, IDC_BAR_LOW, "-1", 0, 100},
      {"high equal to low", 0, plain, IDC_BAR_HIGH, "20", 0, 0},
      {"high below low", 0, plain, IDC_BAR_HIGH, "19", 20, 200},
      {"open outside with an open marker", 0, markers, IDC_BAR_OPEN, "61", 20, 60},
      {"open outside without an open marker", 0, plain, IDC_BAR_OPEN, "61", 0, 0},
      {"close outside with a close marker", 0, markers, IDC_BAR_CLOSE, "19", 20, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorChart chart(ChartWith(2, c.barAxis, c.first));
    std::vector<BYTE> before = chart.Snapshot();
    bool fails = c.low != 0 || c.high != 0;
    ScriptDriver script;
    script.SetText(c.id, c.text).Click(IDC_BAR_SAVE);
    if (fails) script.Answer(IDOK).ExpectFocus(c.id);
    // Save keeps the same bar on show whether or not it was stored. The dialog then returns 0
    // through Escape, so the bytes and not the result tell if the bar was written.
    script.ExpectText(IDC_BAR_NUMBER, "1").Escape();
    EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), script), 0);
    if (fails) {
      EXPECT_EQ(Messages(), std::vector<std::string>{RangeMessage(c.low, c.high)});
      EXPECT_EQ(chart.Snapshot(), before) << "the stored bar untouched";
    } else {
      EXPECT_TRUE(Messages().empty());
      EXPECT_NE(chart.Snapshot(), before) << "Save stored the bar";
    }
  }
}

// Two boxes follow each other: Yes to the save prompt, then OK to the range message, because -80
// lies below the axis minimum of -50. The failed store also cancels the move to the other bar.
// Then -50, exactly on the limit, is accepted.
TEST(BarDialog, YesWithAnInvalidBarStaysWithTheEdits) {
  EditorChart chart(ChartWith(2));
  ScriptDriver script;
  script.SetText(IDC_BAR_LOW, "-80").Click(IDC_PREVIOUS).Answer(IDYES).Answer(IDOK);
  script.ExpectFocus(IDC_BAR_LOW).ExpectText(IDC_BAR_NUMBER, "1").ExpectText(IDC_BAR_LOW, "-80");
  script.SetText(IDC_BAR_LOW, "-50").Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), script), 1);
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1], RangeMessage(-50, 200));
  EXPECT_EQ(+chart.bar(0).low, -50) << "OK stored it";
}

// The controls cannot show such values, so what they hold differs from the stored bar and the
// first Next asks although nothing was edited. After Save the record holds the normalised values
// and the second Next moves on silently. For labelFlags, 50 is 32 + 16 + 2, and keeping the four
// label bits leaves 2.
TEST(BarDialog, OddStoredValuesPromptAndAreSavedNormalised) {
  EditorChart chart(ChartWith(2, 0, R"("low": 20, "high": 60, "open": 30, "close": 50, "labelFlags": 50, "solid": 2, "shadow": -1,
                                       "useDescBox": 7, "descPlace": 5)"));
  ScriptDriver script;
  script.Click(IDC_NEXT).Answer(IDCANCEL).Click(IDC_BAR_SAVE).Click(IDC_NEXT).Escape();
  EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), script), 0);
  EXPECT_EQ(Messages().size(), 1u) << "asked before the save, not after";
  const KDXBAR& b = chart.bar(0);
  EXPECT_EQ(+b.labelFlags, 2) << "bits above bit 3 cleared";
  EXPECT_EQ(+b.solid, 1);
  EXPECT_EQ(+b.shadow, 1);
  EXPECT_EQ(+b.useDescBox, 1);
  EXPECT_EQ(+b.descPlace, 1) << "bottom unless Top was chosen";
}

// The flags start at 4, the open label; clicking that switch clears them and clicking the close
// switch sets 8. The texts are cut to what their fields hold, 8 characters for a label and 28 for
// the description. The final Cancel does not take back what Save has stored.
TEST(BarDialog, LabelSwitchesAndCutTexts) {
  EditorChart chart(ChartWith(1, 0, R"("low": 20, "high": 60, "open": 30, "close": 50, "labelFlags": 4,
                                              "openLabel": "op")"));
  ScriptDriver script;
  script.ExpectEnabled(IDC_BAR_OPEN_LABEL, true).Click(IDC_BAR_OPEN_LABEL_ON).ExpectEnabled(IDC_BAR_OPEN_LABEL, false);
  script.Click(IDC_BAR_CLOSE_LABEL_ON).ExpectEnabled(IDC_BAR_CLOSE_LABEL, true).SetText(IDC_BAR_CLOSE_LABEL, "123456789012");
  script.SetText(IDC_BAR_DESCRIPTION, std::string(40, 'x')).Click(IDC_BAR_DESC_TOP).Click(IDC_BAR_SAVE);
  script.ExpectText(IDC_BAR_NUMBER, "1").Click(IDCANCEL);
  EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), script), 0);
  const KDXBAR& b = chart.bar(0);
  EXPECT_EQ(+b.labelFlags, 8);
  EXPECT_STREQ(b.openLabel, "op") << "the text of a switched-off label is still stored";
  EXPECT_STREQ(b.closeLabel, "12345678");
  EXPECT_EQ(std::string(b.description), std::string(28, 'x'));
  EXPECT_EQ(+b.descPlace, 0);
}

// The high of 65 stays an unsaved edit throughout. Colours and brushes reach the stored bar at
// once, without saving that edit or losing it from the control, and without waiting for OK.
TEST(BarDialog, ColoursAndBrushesGoStraightIntoTheStoredBar) {
  EditorChart chart(ChartWith(2));
  ScriptDriver script;
  script.SetText(IDC_BAR_HIGH, "65");
  script.Click(IDC_BAR_OUTLINE_COLOR).PickColor(RGB(255, 0, 0)).ExpectFocus(IDOK);
  script.Click(IDC_BAR_DESC_TEXT_COLOR).PickColor(RGB(0, 255, 0));
  script.Click(IDC_BAR_DESC_BACK_COLOR).PickColor(RGB(0, 0, 255));
  script.Click(IDC_BAR_LABEL_TEXT_COLOR).PickColor(RGB(255, 255, 0));
  script.Click(IDC_BAR_FRONT_BRUSH).ExpectCaption("Front Brush").Click(IDC_BRUSH_CROSS).Click(IDOK);
  script.ExpectFocus(IDOK).ExpectText(IDC_BAR_HIGH, "65");
  // Here the colour is picked inside the brush dialog, which is then cancelled. Unlike a colour
  // picked from the bar dialog itself, it must not reach the bar.
  script.Click(IDC_BAR_SIDE_BRUSH).ExpectCaption("Side Brush").Click(IDC_BRUSH_COLOR).PickColor(RGB(0, 0, 0));
  script.Click(IDCANCEL);
  // The pending 65 makes Next ask, and No drops it. The next colour has to land in bar 2, which
  // shows that the buttons follow the bar on show and not the one the dialog opened with.
  script.Click(IDC_NEXT).Answer(IDNO).Click(IDC_BAR_OUTLINE_COLOR).PickColor(RGB(128, 0, 0));
  script.Escape();
  // The probe drives the dialogs through the script and notes the caption and the state of the
  // opener at each step, which the loop at the end examines.
  ProbeDriver probe(script);
  EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), probe, script), 0);
  const KDXBAR& b = chart.bar(0);
  EXPECT_EQ(+b.outlineColor, RGB(255, 0, 0));
  EXPECT_EQ(+b.descTextColor, RGB(0, 255, 0));
  EXPECT_EQ(+b.descBackColor, RGB(0, 0, 255));
  EXPECT_EQ(+b.labelTextColor, RGB(255, 255, 0));
  EXPECT_EQ(+b.frontBrush.lbStyle, BS_HATCHED);
  EXPECT_EQ(+b.frontBrush.lbHatch, HS_CROSS);
  EXPECT_EQ(+b.sideBrush.lbColor, 0x00F0F0F0u) << "the brush dialog was cancelled after its colour";
  EXPECT_EQ(+b.high, 60) << "the unsaved edit was dropped";
  EXPECT_EQ(+chart.bar(1).outlineColor, RGB(128, 0, 0));
  for (const ProbeDriver::Step& s : probe.steps()) {
    SCOPED_TRACE(s.caption);
    bool inBrush = s.caption == "Front Brush" || s.caption == "Side Brush";
    // While a brush dialog is up its opener must be disabled, so that the bar cannot be changed or
    // left underneath it. Steps with other captions are not checked.
    if (inBrush) {
      EXPECT_FALSE(s.openerEnabled);
    } else if (s.caption == "Edit High-Low Bar Parameters") {
      EXPECT_TRUE(s.openerEnabled);
    }
  }
}

// The main dialog disables "Bars >>" for a chart without bars; the export called anyway must
// not reach for bar 0.
TEST(BarDialog, WithoutBarsTouchesNoBar) {
  // No answer or colour is queued, and the click on Save directly follows the one on the front
  // brush. A prompt, a colour picker or a brush dialog opening here would therefore upset the
  // script. OK still closes with 1 although there is no bar to store.
  EditorChart chart(ChartWith(0));
  ScriptDriver script;
  script.ExpectText(IDC_BAR_COUNT, "0").Click(IDC_NEXT).Click(IDC_PREVIOUS).Click(IDC_BAR_OUTLINE_COLOR);
  script.Click(IDC_BAR_FRONT_BRUSH).Click(IDC_BAR_SAVE).Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_KDX, DLGKDX, chart.info(), script), 1);
}

}  // namespace
