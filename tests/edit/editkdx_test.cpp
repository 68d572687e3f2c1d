// EDITKDX and the main chart dialog, driven by a script as a user would drive them.
#include "edit/KDX_DLG.h"
#include "edit/plumbing.h"
#include "kdx/kdx.h"
#include "tests/support/far_block.h"
#include "frontend/chartfile.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kdx;

namespace {

using win16::ScriptDriver;

// View angles and width are left out, so the 20 and 150 expected in the first test are what the
// parser fills in.
const char* kChart = R"({"bars": [{"position": 10, "low": 20, "high": 70, "description": "first"},
                                   {"position": 50, "low": 5, "high": 30}],
                         "subTitle": {"text": "sub"},
                         "legends": [{"text": "one"}, {"text": "two"}]})";

// Returns a copy, so that later edits to the same memory cannot change what a snapshot holds.
std::vector<BYTE> Bytes(FARPTR p, DWORD n) {
  const BYTE* b = win16::ResolveFar<const BYTE>(p, n);
  return std::vector<BYTE>(b, b + n);
}

// The array lengths come from the counts in the header at the moment of the snapshot. The header
// bytes are compared too, so a changed count or a replaced array pointer also shows as a
// difference.
struct Snapshot {
  std::vector<BYTE> header, bars, legends;
  explicit Snapshot(const kdxfront::Chart& c)
      : header(Bytes(c.header(), sizeof(KDXHDR))),
        bars(Bytes(c.hdr().bars, sizeof(KDXBAR) * static_cast<DWORD>(c.hdr().barCount))),
        legends(Bytes(c.hdr().legends, sizeof(KDXLEGEND) * static_cast<DWORD>(c.hdr().legendCount))) {}
  bool operator==(const Snapshot&) const = default;
};

// The chart is const only as a C++ object: EDITKDX writes to its records through the far pointer.
// Unused script steps are not checked here, so callers look at Remaining themselves.
int16_t Edit(const kdxfront::Chart& chart, ScriptDriver& script) {
  win16::InputDriverScope scope(script);
  return EDITKDX(chart.header());
}

TEST(EditKdx, OkKeepsTheEdits) {
  auto chart = kdxfront::ParseChart(kChart, "c.json");
  // Taken after parsing, so the chart's own memory belongs to the baseline and only what the
  // editor leaves behind counts.
  win16::LiveCounts before = win16::GetLiveCounts();
  ScriptDriver script;
  script.ExpectCaption("Edit High-Low Bar Chart Parameters")
      .ExpectText(IDC_HEADER_VIEW_H, "20")
      .ExpectText(IDC_HEADER_WIDTH, "150")
      .ExpectChecked(IDC_HEADER_BARS_H, true)
      .ExpectChecked(IDC_HEADER_CLEAR_BACK, true)
      .ExpectFocus(IDC_HEADER_VIEW_H)
      .SetText(IDC_HEADER_VIEW_H, "-30")
      .SetText(IDC_HEADER_WIDTH, "160")
      .Click(IDC_HEADER_CLEAR_BACK)
      .Click(IDOK);
  EXPECT_EQ(Edit(*chart, script), 1);
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(+chart->hdr().viewAngleH, -30);
  EXPECT_EQ(+chart->hdr().widthMM, 160);
  EXPECT_EQ(+chart->hdr().clearBackground, 0);
  EXPECT_EQ(win16::GetLiveCounts(), before) << win16::DescribeLiveCounts(win16::GetLiveCounts());
}

// The title is changed by a sub-dialog that ended with OK, and the background by a chooser that
// accepted a colour. The main dialog's Cancel must undo both, along with its own fields.
TEST(EditKdx, CancelRestoresEveryByte) {
  auto chart = kdxfront::ParseChart(kChart, "c.json");
  Snapshot original(*chart);
  win16::LiveCounts before = win16::GetLiveCounts();
  ScriptDriver script;
  script.SetText(IDC_HEADER_MARGIN_TOP, "10")
      .Click(IDC_HEADER_MAIN_TITLE)  // the title dialog, ended with OK
      .SetText(IDC_TITLE_TEXT, "Changed")
      .Click(IDOK)
      .Click(IDC_HEADER_CHART_BACK)  // the colour chooser
      .PickColor(RGB(31, 31, 31))  // the second of the custom greys
      .Click(IDCANCEL);
  EXPECT_EQ(Edit(*chart, script), 0);
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_TRUE(Snapshot(*chart) == original) << "header, bars and legends as they were";
  EXPECT_EQ(win16::GetLiveCounts(), before);
}

TEST(EditKdx, RangeChecksKeepTheDialogOpen) {
  struct Case {
    const char* name;
    int16_t id;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"view angle", IDC_HEADER_VIEW_H, "75", "A value between -60 and 60 expected!"},
      {"width below its margins", IDC_HEADER_WIDTH, "30", "A value between 35 and 300 expected!"},
      {"width above 300", IDC_HEADER_WIDTH, "301", "A value between 35 and 300 expected!"},
      {"a negative number reads as 0", IDC_HEADER_HEIGHT, "-5", "A value between 55 and 300 expected!"},
      {"label size", IDC_HEADER_POINT_SIZE, "19", "A value between 6 and 18 expected!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = kdxfront::ParseChart(kChart, "c.json");
    // The log is shared by all runs, so without this the check for exactly one box would also
    // count those of earlier cases.
    win16::ClearMessageBoxLog();
    ScriptDriver script;
    // A refused OK shows its message box, and after the answer the focus must be back on the
    // offending field. The dialog is then still open, so Cancel is needed to end it, which gives
    // 0.
    script.SetText(c.id, c.value).Click(IDOK).Answer(IDOK).ExpectFocus(c.id).Click(IDCANCEL);
    EXPECT_EQ(Edit(*chart, script), 0);
    EXPECT_EQ(script.Remaining(), 0u);
    ASSERT_EQ(win16::MessageBoxLog().size(), 1u);
    EXPECT_EQ(win16::MessageBoxLog()[0].text, c.message);
    EXPECT_EQ(win16::MessageBoxLog()[0].caption, "Invalid Control Value");
    EXPECT_EQ(win16::MessageBoxLog()[0].type, MB_OK);
  }
}

TEST(EditKdx, ColoursFromTheChooser) {
  struct Case {
    const char* name;
    bool pick;
    COLORREF colour, want;
  };
  const Case cases[] = {
      {"the lightest custom grey", true, RGB(255, 255, 255), RGB(255, 255, 255)},
      {"the darkest custom grey", true, RGB(15, 15, 15), RGB(15, 15, 15)},
      {"cancelled: as it was", false, 0, RGB(255, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A COLORREF holds red in its lowest byte, so 0x000000FF is RGB(255, 0, 0), the value the
    // cancelled case expects to find again.
    auto chart = kdxfront::ParseChart(R"({"barBackColor": "0x000000FF"})", "c");
    ScriptDriver script;
    script.Click(IDC_HEADER_BAR_BACK);
    if (c.pick) script.PickColor(c.colour);
    else script.CancelColor();
    script.ExpectFocus(IDOK).Click(IDOK);
    EXPECT_EQ(Edit(*chart, script), 1);
    EXPECT_EQ(+chart->hdr().barBackColor, c.want);
  }
}

TEST(EditKdx, ChangingTheBarAxisExchangesTheAxes) {
  auto chart = kdxfront::ParseChart(R"({"axisH": {"title": "Day", "maximum": 50}, "axisV": {"title": "Price"}})", "c");
  ScriptDriver script;
  // The records themselves trade places: "Day" with its maximum of 50 starts in axisH and must end
  // in axisV.
  script.Click(IDC_HEADER_BARS_V).Click(IDOK);
  EXPECT_EQ(Edit(*chart, script), 1);
  const KDXHDR& h = chart->hdr();
  EXPECT_EQ(+h.barAxis, 1);
  EXPECT_STREQ(h.axisH.title, "Price");
  EXPECT_STREQ(h.axisV.title, "Day");
  EXPECT_EQ(+h.axisV.maximum, 50);
  EXPECT_EQ(+h.marginLeft, 25);
  EXPECT_EQ(+h.marginBottom, 20);
  EXPECT_EQ(+h.marginRight, 15);
}

// A chart parsed from an empty object has no bars or legends to edit. The axes are part of the
// header, so their button stays enabled.
TEST(EditKdx, EmptyArraysDisableTheirButtons) {
  auto chart = kdxfront::ParseChart("{}", "c");
  ScriptDriver script;
  script.ExpectEnabled(IDC_HEADER_BARS, false).ExpectEnabled(IDC_HEADER_LEGEND, false).ExpectEnabled(
      IDC_HEADER_X_AXIS, true);
  script.Click(IDCANCEL);
  EXPECT_EQ(Edit(*chart, script), 0);
}

TEST(EditKdx, SaveBlockFailureLeavesTheRecords) {
  auto chart = kdxfront::ParseChart(kChart, "c.json");
  Snapshot original(*chart);
  win16::LiveCounts before = win16::GetLiveCounts();
  win16::ClearMessageBoxLog();
  ScriptDriver script;
  // One script serves both calls of Edit below, and each call uses up one answer.
  script.Answer(IDOK).Answer(IDOK);  // the two failures' message boxes; no dialog may open
  // With four allocations granted, a later save block fails, by which time there are blocks to
  // give back. The budget is reset directly after the call, before the checks.
  win16::SetGlobalAllocBudget(4, 1);  // the information block and three save blocks
  int16_t result = Edit(*chart, script);
  win16::SetGlobalAllocBudget(-1);
  EXPECT_EQ(result, 8);
  ASSERT_EQ(win16::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win16::MessageBoxLog()[0].text, "Error Allocating Save Memory Block");
  EXPECT_EQ(win16::MessageBoxLog()[0].type, MB_OK);
  EXPECT_TRUE(Snapshot(*chart) == original);
  EXPECT_EQ(win16::GetLiveCounts(), before) << "the three blocks made are freed";

  // Emptied so that entry 0 is the second failure's message. With nothing granted, the information
  // block itself fails, and the result is again 8.
  win16::ClearMessageBoxLog();
  win16::SetGlobalAllocBudget(0, 1);
  EXPECT_EQ(Edit(*chart, script), 8);
  win16::SetGlobalAllocBudget(-1);
  EXPECT_EQ(win16::MessageBoxLog()[0].text, "Error Allocating Information Block");
}

TEST(EditKdx, AnArrayBeyondOneSegmentIsRefused) {
  auto chart = kdxfront::ParseChart(kChart, "c.json");
  // A legend takes 42 bytes, and 1561 * 42 = 65562 is 26 more than the 65536 of a segment. A size
  // cut to 16 bits would ask for just 26 bytes and seem to succeed.
  chart->hdr().legendCount = 1561;  // 65 562 bytes: no save block can hold them
  win16::LiveCounts before = win16::GetLiveCounts();
  win16::ClearMessageBoxLog();
  ScriptDriver script;
  script.Answer(IDOK);
  win16::FaultTrap trap;
  EXPECT_EQ(Edit(*chart, script), 8);
  EXPECT_EQ(win16::MessageBoxLog()[0].text, "Error Allocating Save Memory Block");
  EXPECT_EQ(win16::GetLiveCounts(), before);
  // Goes back to the two legends the chart really has before the chart is destroyed.
  chart->hdr().legendCount = 2;
}

TEST(DialogPlumbing, PointerTextRoundTrip) {
  struct Case {
    FARPTR pointer;
  };
  // The top value tells signed from unsigned: 0xFFFFFFFF must be stored as 4294967295, not as -1.
  // 0x01070000 becomes 17235968.
  for (FARPTR p : {FARPTR{0}, FARPTR{0x01070000}, FARPTR{0xFFFFFFFF}}) {
    SCOPED_TRACE(p);
    HWND parent = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, 0);
    // For a child window the menu argument is its control id, which is how the pointer functions
    // find this window in the parent.
    HWND hidden = CreateWindow("STATIC", "Pointer", WS_CHILD, 0, 0, 10, 10, parent, static_cast<HMENU>(IDC_POINTER), 0, 0);
    ASSERT_NE(hidden, 0);
    EXPECT_EQ(SaveDialogPointer(parent, p), 1);
    char text[20];
    GetDlgItemText(parent, IDC_POINTER, text, sizeof text);
    EXPECT_EQ(std::string(text), std::to_string(p)) << "an unsigned decimal number";
    EXPECT_EQ(LoadDialogPointer(parent), p);
    // Destroys the hidden child along with its parent.
    DestroyWindow(parent);
  }
}

TEST(DialogPlumbing, CheckButtonsAsCodes) {
  HWND parent = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, 0);
  for (int16_t id : {10, 11, 12})
    CreateWindow("BUTTON", "", WS_CHILD | BS_AUTORADIOBUTTON, 0, 0, 10, 10, parent, static_cast<HMENU>(id), 0, 0);
  SetCheck(parent, 11, 5);  // any non-zero state checks
  struct Case {
    int16_t id, want;
  };
  // The third argument is returned for a checked button and the fourth otherwise: 11 gives 1, its
  // two neighbours give 2.
  for (Case c : {Case{10, 2}, Case{11, 1}, Case{12, 2}}) EXPECT_EQ(GetCheck(parent, c.id, 1, 2), c.want);
  // Radio buttons tested in turn: the code of the first one checked, else the last fallback.
  auto placement = [&] { return GetCheck(parent, 10, 0, GetCheck(parent, 11, 1, GetCheck(parent, 12, 2, 9))); };
  // Worked from the inside out: 12 is unchecked and gives 9, 11 is checked and replaces that with
  // 1, and 10 is unchecked and passes the 1 on.
  EXPECT_EQ(placement(), 1);
  SetCheck(parent, 11, 0);
  // With no button checked, the 9 passes through all three calls.
  EXPECT_EQ(placement(), 9);
  DestroyWindow(parent);
}

TEST(DialogPlumbing, CheckRangeBoundsInTheOrderGiven) {
  win16::ClearMessageBoxLog();
  EXPECT_EQ(CheckRange(0, 1, 5, 0, 10), 1);
  // A value equal to a bound is accepted.
  EXPECT_EQ(CheckRange(0, 1, -60, -60, 60), 1);
  // The bounds are not exchanged: 5 is below the low of 10 and fails, and the message names them
  // as given.
  EXPECT_EQ(CheckRange(0, 1, 5, 10, 0), 0) << "low above high fails every value";
  ASSERT_EQ(win16::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win16::MessageBoxLog()[0].text, "A value between 10 and 0 expected!");
}

TEST(DialogPlumbing, SaveAndRestoreBlocks) {
  win16::LiveCounts before = win16::GetLiveCounts();
  FarBlock data(8);
  // The eight bytes are the seven letters and their NUL.
  std::memcpy(data.bytes(), "abcdefg", 8);
  FARPTR saved = SaveBlock(data.far(), 8);
  EXPECT_EQ(GlobalSize(LOWORD(GlobalHandle(SELECTOROF(saved)))), 9u) << "one byte more than it holds";
  std::memcpy(data.bytes(), "XXXXXXX", 8);
  // Restoring copies the bytes back and also frees the save block, which the count at the end
  // relies on. A saved block is therefore good for one restore.
  RestoreBlock(saved, data.far(), 8);
  EXPECT_STREQ(reinterpret_cast<char*>(data.bytes()), "abcdefg");
  FARPTR empty = SaveBlock(0, 0);
  // A pointer other than 0 lets callers tell an empty array from a failed allocation. Its block
  // must still go through RestoreBlock to be freed.
  EXPECT_NE(empty, 0u) << "an empty array still has a one-byte block";
  RestoreBlock(empty, 0, 0);
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before.globalBlocks + 1);  // only `data`
}

}  // namespace
