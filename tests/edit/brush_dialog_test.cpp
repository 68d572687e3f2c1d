// The brush dialog: its caption and radio buttons from the brush handed over, the style and
// hatch that OK makes of them, the colour, and a result only in brushEdit.
#include "edit/KDX_DLG.h"
#include "tests/edit/dialog_fixture.h"

using namespace kdx;

namespace {

using win16::ScriptDriver;

// Each case below builds its own EditorChart from this text, so brush fields changed by one run
// never reach the next.
const char* const kChart = R"({"legends": [{}]})";

// The first test asks after all seven on every run, so a second button checked by mistake fails as
// surely as a missing one.
const int16_t kRadios[7] = {IDC_BRUSH_SOLID,     IDC_BRUSH_FDIAGONAL,  IDC_BRUSH_BDIAGONAL, IDC_BRUSH_CROSS,
                            IDC_BRUSH_DIAGCROSS, IDC_BRUSH_HORIZONTAL, IDC_BRUSH_VERTICAL};

// Plays the part of the dialog's opener and must run before RunScripted. The caption is copied
// without a length check, so it has to fit brushCaption with its NUL.
void HandOver(EditorChart& chart, const char* caption, LOGBRUSH brush) {
  std::strcpy(chart.block().brushCaption, caption);
  chart.block().brushBefore = brush;
  // The filler matches no style, colour or hatch that the tests expect, so a dialog that never
  // writes brushEdit is caught.
  std::memset(&chart.block().brushEdit, 0xA5, sizeof(LOGBRUSH));
}

TEST(BrushDialog, ChecksTheButtonOfTheBrushHandedOver) {
  struct Case {
    const char* name;
    UINT style;
    int16_t hatch;
    int16_t checked;  // 0: none
  };
  // The solid row carries hatch 3 and the hollow row a valid HS_CROSS: the hatch may choose a
  // button only when the style is BS_HATCHED. An unknown hatch such as 9 leaves all seven
  // unchecked.
  const Case cases[] = {
      {"solid", BS_SOLID, 3, IDC_BRUSH_SOLID},
      {"forward diagonal", BS_HATCHED, HS_FDIAGONAL, IDC_BRUSH_FDIAGONAL},
      {"backward diagonal", BS_HATCHED, HS_BDIAGONAL, IDC_BRUSH_BDIAGONAL},
      {"cross", BS_HATCHED, HS_CROSS, IDC_BRUSH_CROSS},
      {"diagonal cross", BS_HATCHED, HS_DIAGCROSS, IDC_BRUSH_DIAGCROSS},
      {"horizontal", BS_HATCHED, HS_HORIZONTAL, IDC_BRUSH_HORIZONTAL},
      {"vertical", BS_HATCHED, HS_VERTICAL, IDC_BRUSH_VERTICAL},
      {"hatch 9", BS_HATCHED, 9, 0},
      {"hollow", 1, HS_CROSS, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorChart chart(kChart);
    HandOver(chart, "Front Brush", LOGBRUSH{c.style, RGB(1, 2, 3), c.hatch});
    ScriptDriver script;
    script.ExpectCaption("Front Brush");
    // With c.checked at 0 the comparison is false for each id, so the script then demands that no
    // button is checked.
    for (int16_t id : kRadios) script.ExpectChecked(id, id == c.checked);
    script.ExpectFocus(IDOK).Escape();
    EXPECT_EQ(RunScripted(IDD_BRUSH, DLGBRUSH, chart.info(), script), 0);
    // The record is copied out after the run, and the unary plus below makes a temporary of each
    // field, so EXPECT_EQ binds its reference to a plain value and not to the field itself.
    const LOGBRUSH edit = chart.block().brushEdit;
    EXPECT_EQ(+edit.lbStyle, c.style) << "brushEdit starts as brushBefore";
    EXPECT_EQ(+edit.lbColor, RGB(1, 2, 3));
    EXPECT_EQ(+edit.lbHatch, c.hatch);
  }
}

TEST(BrushDialog, OkMakesStyleAndHatchOfTheButtons) {
  struct Case {
    const char* name;
    LOGBRUSH before;
    int16_t click;  // 0: none
    UINT style;
    int16_t hatch;
  };
  // Solid changes the style alone, so HS_CROSS survives beneath it. Style 1 checks no button, and
  // OK without a choice then falls through to BS_HATCHED with HS_VERTICAL.
  const Case cases[] = {
      {"solid to diagonal cross", {BS_SOLID, 0, 0}, IDC_BRUSH_DIAGCROSS, BS_HATCHED, HS_DIAGCROSS},
      {"hatched to solid keeps the hatch", {BS_HATCHED, 0, HS_CROSS}, IDC_BRUSH_SOLID, BS_SOLID, HS_CROSS},
      {"another style, no choice", {1, 0, HS_CROSS}, 0, BS_HATCHED, HS_VERTICAL},
      {"vertical", {BS_SOLID, 0, 0}, IDC_BRUSH_VERTICAL, BS_HATCHED, HS_VERTICAL},
      {"horizontal", {BS_SOLID, 0, 0}, IDC_BRUSH_HORIZONTAL, BS_HATCHED, HS_HORIZONTAL},
      {"forward", {BS_HATCHED, 0, HS_CROSS}, IDC_BRUSH_FDIAGONAL, BS_HATCHED, HS_FDIAGONAL},
      {"backward", {BS_SOLID, 0, 0}, IDC_BRUSH_BDIAGONAL, BS_HATCHED, HS_BDIAGONAL},
      {"unchanged cross", {BS_HATCHED, 0, HS_CROSS}, 0, BS_HATCHED, HS_CROSS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorChart chart(kChart);
    LOGBRUSH before = c.before;
    // Replaces the 0 of the table, so that a colour lost on the way to brushEdit cannot pass for
    // the right one.
    before.lbColor = RGB(9, 8, 7);
    HandOver(chart, "Side Brush", before);
    ScriptDriver script;
    if (c.click) script.Click(c.click);
    script.Click(IDOK);
    EXPECT_EQ(RunScripted(IDD_BRUSH, DLGBRUSH, chart.info(), script), 1);
    const LOGBRUSH edit = chart.block().brushEdit;
    EXPECT_EQ(+edit.lbStyle, c.style);
    EXPECT_EQ(+edit.lbHatch, c.hatch);
    EXPECT_EQ(+edit.lbColor, RGB(9, 8, 7)) << "the colour unchanged";
    const LOGBRUSH kept = chart.block().brushBefore;
    // Compares whole records, so a write to any byte of brushBefore fails, even where the field
    // checks above would pass.
    EXPECT_EQ(std::memcmp(&kept, &before, sizeof kept), 0) << "brushBefore is the opener's";
  }
}

TEST(BrushDialog, BrushColour) {
  EditorChart chart(kChart);
  HandOver(chart, "Legend Symbol Brush", LOGBRUSH{BS_SOLID, RGB(0, 0, 0), 0});
  ScriptDriver script;
  script.Click(IDC_BRUSH_COLOR).PickColor(RGB(0, 128, 128)).ExpectFocus(IDOK);
  // The second chooser is cancelled after a colour was already picked: the result must be the
  // first pick, RGB(0, 128, 128), and not the black handed over.
  script.Click(IDC_BRUSH_COLOR).CancelColor().Click(IDOK);
  EXPECT_EQ(RunScripted(IDD_BRUSH, DLGBRUSH, chart.info(), script), 1);
  EXPECT_EQ(+chart.block().brushEdit.lbColor, RGB(0, 128, 128));
}

TEST(BrushDialog, ACaptionWithoutItsNulIsCut) {
  EditorChart chart(kChart);
  HandOver(chart, "", LOGBRUSH{BS_SOLID, 0, 0});
  // Overwrites the NUL that HandOver wrote, leaving no terminator in the field. The dialog has to
  // stop after 263 characters instead of reading on into what follows.
  std::memset(chart.block().brushCaption, 'c', sizeof chart.block().brushCaption);
  ScriptDriver script;
  script.ExpectCaption(std::string(263, 'c')).Escape();
  EXPECT_EQ(RunScripted(IDD_BRUSH, DLGBRUSH, chart.info(), script), 0);
}

}  // namespace
