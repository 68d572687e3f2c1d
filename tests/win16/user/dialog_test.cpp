// Dialogs built from binary templates: controls, the WM_INITDIALOG and WM_COMMAND sequence,
// auto buttons and their groups, the disabled owner, nested modal loops, window counts.
#include "tests/win16/user/template_builder.h"
#include "win16.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs modal dialogs from binary templates with scripted input and compares what the dialog
// procedure saw with what was expected. RecordingProc writes events, control data and the edit
// text into the global `seen`, because a dialog procedure is a plain function with nowhere else to
// keep them. DialogTest clears that record before a test, and its Run method builds the template,
// installs the input driver and stays in the modal loop until the dialog ends. The tests look at
// the record and the result afterwards. On the way out the number of live windows must be back at
// its starting value, so a test has to destroy the windows it creates itself.
struct Seen {
  std::vector<std::string> events;
  struct Control {
    int16_t id;
    std::string className, text;
    DWORD style;
    RECT rect;  // screen
  };
  std::vector<Control> controls;
  RECT client{};
  RECT dialogUnits{};  // (0, 0, 4, 8) mapped to pixels
  // Text of field 101 when OK or Cancel ends a dialog. With nested dialogs the inner one writes it
  // first and the outer one replaces it.
  std::string nameAtOk;
  std::unique_ptr<FarBlock> inner;  // the template a nested dialog opens
  HWND outerDialog = 0;
  bool outerEnabledDuringInner = true;
};
Seen seen;

std::string IdName(HWND control) { return control ? std::to_string(GetDlgCtrlID(control)) : "none"; }

// Serves the outer and the nested dialog alike, so their events end up in one list in the order
// they happened.
BOOL RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // For WM_INITDIALOG, wParam is the control about to get the focus and lParam is the value
      // given by whoever opened the dialog.
      seen.events.push_back("init " + std::to_string(lParam) + " first " + IdName(wParam));
      POINT origin{0, 0};
      // A client rectangle starts at (0, 0), whereas GetWindowRect gives screen coordinates. The
      // origin found here moves the client area to the screen, so that the two can be subtracted
      // later.
      ClientToScreen(dialog, &origin);
      GetClientRect(dialog, &seen.client);
      // 4 by 8 dialog units are exactly one base unit each way, so the mapped right and bottom
      // edges are the base width and height in pixels.
      seen.dialogUnits = RECT{0, 0, 4, 8};
      MapDialogRect(dialog, &seen.dialogUnits);
      OffsetRect(&seen.client, origin.x, origin.y);
      for (int16_t id : {101, 102, 111, 112, 121, 122, IDOK, IDCANCEL}) {
        HWND control = GetDlgItem(dialog, id);
        char className[16], text[32];
        GetClassName(control, className, sizeof className);
        GetWindowText(control, text, sizeof text);
        RECT rect{};
        GetWindowRect(control, &rect);
        seen.controls.push_back({id, className, text, static_cast<DWORD>(GetWindowLong(control, GWL_STYLE)), rect});
      }
      // This comes after the recording and leaves 112 as the chosen button of its group, which the
      // button test relies on.
      CheckRadioButton(dialog, 111, 112, 112);
      return TRUE;
    }
    case WM_COMMAND:
      // The high word of lParam is the notification code. Edit notices and the like stop here, so
      // the events list holds clicks and the commands from Enter and Escape, which carry the same
      // code of 0.
      if (HIWORD(static_cast<DWORD>(lParam)) != BN_CLICKED) return FALSE;
      seen.events.push_back("command " + std::to_string(static_cast<int16_t>(wParam)));
      if (wParam == IDOK || wParam == IDCANCEL) {
        // Room for seven characters and the NUL; longer text in field 101 would be recorded cut
        // off.
        char name[8];
        GetDlgItemText(dialog, 101, name, sizeof name);
        seen.nameAtOk = name;
        // The results 10 and 20 differ from the ids 1 and 2, so a dialog that returned the
        // button's id would be noticed.
        EndDialog(dialog, wParam == IDOK ? 10 : 20);
      }
      // The inner dialog runs its whole life inside this call, so its events fall between "command
      // 102" and "inner ended". As seen.inner stays set, a click on 102 in the inner dialog would
      // open yet another one.
      if (wParam == 102 && seen.inner) {
        seen.outerDialog = dialog;
        int16_t result = DialogBoxIndirectParam(0, seen.inner->handle(), dialog, FarProcOf(RecordingProc), 7);
        seen.events.push_back("inner ended " + std::to_string(result));
      }
      return TRUE;
    default:
      return FALSE;
  }
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win16::SetDisplay(win16::DisplaySettings{});
    // Clearing the record also releases a nested template left over from the test before.
    seen = Seen{};
    before_ = win16::GetLiveCounts().windows;
  }
  void TearDown() override { EXPECT_EQ(win16::GetLiveCounts().windows, before_); }
  // Returns the value given to EndDialog, or -1 if the dialog could not be made. The template
  // block and the driver scope are locals, so both last until the modal loop has finished.
  int16_t Run(win16::ScriptDriver& script, HWND owner = 0, LPARAM param = 42) {
    auto block = SmallDialog().Global();
    win16::InputDriverScope scope(script);
    return DialogBoxIndirectParam(0, block->handle(), owner, FarProcOf(RecordingProc), param);
  }
  int before_ = 0;
};

TEST_F(DialogTest, ControlsCarryTheirTemplateIdsTextsStylesAndPixelGeometry) {
  win16::ScriptDriver script;
  script.Enter();
  EXPECT_EQ(Run(script), 10);
  // Base units of the bold 8 point "MS Sans Serif" as the font engine measures it: 7 by 12
  // pixels, so x * 7 / 4 and y * 12 / 8, each rounded.
  EXPECT_EQ(+seen.dialogUnits.right, 7);
  EXPECT_EQ(+seen.dialogUnits.bottom, 12);
  // The expected positions and sizes are pixels: at 7 by 12, a width of 160 units gives 280 and a
  // height of 100 gives 150.
  EXPECT_EQ(+seen.client.left, 35);
  EXPECT_EQ(+seen.client.top, 45);
  EXPECT_EQ(seen.client.right - seen.client.left, 280);
  EXPECT_EQ(seen.client.bottom - seen.client.top, 150);
  struct Want {
    int16_t id;
    const char* className;
    const char* text;
    DWORD style;
    RECT rect;  // client coordinates
  };
  // The entries must keep the order of the id list in RecordingProc, as they are compared by
  // index. Halves round up: 50 units across are 87.5 pixels and become 88, and 5 units down are
  // 7.5 and become 8.
  const Want want[] = {
      {101, "EDIT", "start", kEditStyle, {88, 8, 193, 26}},
      {102, "BUTTON", "Shadow", kCheckStyle, {11, 27, 134, 42}},
      {111, "BUTTON", "Left", kRadioStyle, {11, 60, 116, 75}},
      {112, "BUTTON", "Right", kRadioStyle, {11, 75, 116, 90}},
      {121, "BUTTON", "Top", kRadioStyle, {140, 72, 245, 87}},
      {122, "BUTTON", "Bottom", kRadioStyle, {140, 87, 245, 102}},
      {IDOK, "BUTTON", "OK", kDefPushStyle, {53, 120, 123, 141}},
      {IDCANCEL, "BUTTON", "Cancel", kPushStyle, {158, 120, 228, 141}},
  };
  // A shorter list must stop the test here, since the loop below indexes it.
  ASSERT_EQ(seen.controls.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].id);
    const Seen::Control& c = seen.controls[i];
    EXPECT_EQ(c.className, want[i].className);
    EXPECT_EQ(c.text, want[i].text);
    EXPECT_EQ(c.style, want[i].style);
    // Both sides are screen coordinates, so the difference is the place inside the client area.
    EXPECT_EQ(c.rect.left - seen.client.left, want[i].rect.left);
    EXPECT_EQ(c.rect.top - seen.client.top, want[i].rect.top);
    EXPECT_EQ(c.rect.right - seen.client.left, want[i].rect.right);
    EXPECT_EQ(c.rect.bottom - seen.client.top, want[i].rect.bottom);
  }
}

TEST_F(DialogTest, InitGetsTheParameterAndCommandsFollowTheClicks) {
  win16::ScriptDriver script;
  script.ExpectFocus(101).Click(102).SetText(101, "Chart").Click(IDOK);
  // 123456 does not fit in 16 bits, so a parameter cut to a word would show.
  EXPECT_EQ(Run(script, 0, 123456), 10);
  // Setting the text of 101 adds no entry, because the procedure drops edit notifications.
  const std::vector<std::string> want = {"init 123456 first 101", "command 102", "command 1"};
  EXPECT_EQ(seen.events, want);
  EXPECT_EQ(seen.nameAtOk, "Chart");
  // No steps left means that the dialog did not end before the script did.
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST_F(DialogTest, EnterGivesTheDefaultButtonAndEscapeCancels) {
  struct Case {
    const char* name;
    void (*steps)(win16::ScriptDriver&);
    int16_t result;
    const char* lastCommand;
  };
  const Case cases[] = {
      {"enter in an edit field", [](win16::ScriptDriver& s) { s.SetText(101, "x").Enter(); }, 10, "command 1"},
      {"enter on a focused push button", [](win16::ScriptDriver& s) { s.Click(IDCANCEL); }, 20, "command 2"},
      {"escape", [](win16::ScriptDriver& s) { s.Escape(); }, 20, "command 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so the record is cleared per case; otherwise the last
    // event could come from the case before.
    seen = Seen{};
    win16::ScriptDriver script;
    c.steps(script);
    EXPECT_EQ(Run(script), c.result);
    EXPECT_EQ(seen.events.back(), c.lastCommand);
  }
}

TEST_F(DialogTest, AutoButtonsToggleAndRadioButtonsSwitchOffOnlyTheirOwnGroup) {
  win16::ScriptDriver script;
  // The pairs 111/112 and 121/122 are separate groups. Clicking 111 clears 112 but leaves 121 on,
  // and clicking 122 clears 121 but leaves 111 on. The check box 102 is clicked twice and ends up
  // off again.
  script.ExpectChecked(112, true)
      .ExpectChecked(102, false)
      .Click(102)
      .ExpectChecked(102, true)
      .Click(121)
      .Click(111)
      .ExpectChecked(111, true)
      .ExpectChecked(112, false)
      .ExpectChecked(121, true)
      .Click(122)
      .ExpectChecked(121, false)
      .ExpectChecked(111, true)
      .Click(102)
      .ExpectChecked(102, false)
      .Escape();
  EXPECT_EQ(Run(script), 20);
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogRunsAndCannotBeClicked) {
  HWND owner = CreateWindow("HOSTFRAME", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, 0);
  // At (500, 400) the button is well away from the dialog, whose client area ended at (315, 195)
  // in the geometry test, so a click there is aimed at the owner.
  HWND ownerButton = CreateWindow("BUTTON", "Host button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 500, 400, 80, 24,
                                  owner, 900, 0, 0);
  ASSERT_TRUE(ownerButton);
  win16::EventQueue events;
  RECT buttonRect;
  GetWindowRect(ownerButton, &buttonRect);
  // This also marks the first refill. It starts true and takes the owner's real state inside the
  // dialog; once that is false, later refills add nothing and the events are sent once.
  bool ownerEnabledInside = true;
  events.SetRefill([&](win16::EventQueue& q) {
    // First refill: click the owner's button, which must do nothing; then press Escape.
    if (q.Pending() == 0 && ownerEnabledInside) {
      ownerEnabledInside = IsWindowEnabled(owner) != 0;
      // The point is 5 pixels inside the button's corner. Escape is queued after it, so the dialog
      // is still open when the click arrives.
      q.Click(static_cast<int16_t>(buttonRect.left + 5), static_cast<int16_t>(buttonRect.top + 5));
      q.KeyDown(VK_ESCAPE);
      return true;
    }
    return false;
  });
  auto block = SmallDialog().Global();
  win16::InputDriverScope scope(events);
  EXPECT_EQ(DialogBoxIndirectParam(0, block->handle(), owner, FarProcOf(RecordingProc), 0), 20);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(seen.events.back(), "command 2");
  // When the dialog closes, the focus goes to the owner.
  EXPECT_EQ(GetFocus(), owner);
  // The owner takes its button with it, which the window count in TearDown depends on.
  DestroyWindow(owner);
}

TEST_F(DialogTest, ANestedDialogRunsOnTopAndTheScriptFeedsTheInnermostLoop) {
  // Setting this template is what makes a click on 102 open the second dialog.
  seen.inner = SmallDialog().Global();
  win16::ScriptDriver script;
  script.SetText(101, "outer")
      .Click(102)                      // opens the inner dialog
      .ExpectText(101, "start")        // the inner one's own field
      .SetText(101, "inner")
      .Enter()                         // ends the inner dialog
      .ExpectText(101, "outer")        // back in the outer one
      .ExpectEnabled(102, true)
      .Click(IDOK);
  EXPECT_EQ(Run(script), 10);
  // "init 42" is the outer dialog and "init 7" the inner one. The first "command 1" is the inner
  // Enter, the last one the outer OK.
  const std::vector<std::string> want = {"init 42 first 101", "command 102", "init 7 first 101", "command 1",
                                         "inner ended 10", "command 1"};
  EXPECT_EQ(seen.events, want);
  // The inner dialog recorded "inner" first; the outer one overwrote it on OK.
  EXPECT_EQ(seen.nameAtOk, "outer");
}

TEST_F(DialogTest, AMissingTemplateOrUnknownClassFailsWithMinusOne) {
  // The script is empty, as these calls must fail before a modal loop asks for input.
  win16::ScriptDriver script;
  win16::InputDriverScope scope(script);
  EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(999), 0, FarProcOf(RecordingProc), 0), -1);
  // The template is complete, but its one control has a class that cannot be created. TearDown
  // then checks that no half-made dialog is left behind.
  TemplateBytes unknown(kDialogStyle, 0, 0, 50, 50, "Bad", {{0, 0, 10, 10, 5, WS_CHILD | WS_VISIBLE, 0x83, "list"}});
  auto block = unknown.Global();
  EXPECT_EQ(DialogBoxIndirectParam(0, block->handle(), 0, FarProcOf(RecordingProc), 0), -1);
  TemplateBytes cut = SmallDialog();
  // Forty bytes are too few for the eight controls, so the template breaks off before its items
  // end.
  std::vector<BYTE> half(cut.bytes().begin(), cut.bytes().begin() + 40);
  FarBlock shortBlock(static_cast<DWORD>(half.size()));
  std::memcpy(shortBlock.bytes(), half.data(), half.size());
  EXPECT_EQ(DialogBoxIndirectParam(0, shortBlock.handle(), 0, FarProcOf(RecordingProc), 0), -1);
  // None of the three attempts may get as far as calling the dialog procedure.
  EXPECT_TRUE(seen.events.empty());
}

}  // namespace
