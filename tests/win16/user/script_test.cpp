// The input drivers: script steps and their failures, the script's text form, the event queue
// with mouse and keyboard, and message boxes answered on the screen.
#include "tests/win16/user/template_builder.h"
#include "win16.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ends on OK (1) and Cancel (2); OK with "bad" in the edit field asks a question first and
// stays open on No.
BOOL PlainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  // TRUE leaves the first focus to the dialog manager, which gives it to the edit field; that is
  // why kScreen shows 101 as focused.
  if (message == WM_INITDIALOG) return TRUE;
  // A 16-bit WM_COMMAND carries the bare control id in wParam, so a click on a radio button or the
  // check box falls out here as not handled.
  if (message != WM_COMMAND || (wParam != IDOK && wParam != IDCANCEL)) return FALSE;
  // Holds 15 characters and the NUL; a longer field text arrives cut.
  char text[16];
  GetDlgItemText(dialog, 101, text, sizeof text);
  // Cancel skips the question whatever the field holds.
  if (wParam == IDOK && std::string(text) == "bad") {
    if (MessageBox(dialog, "Keep it?", "Question", MB_YESNO | MB_ICONQUESTION) == IDNO) {
      // Returning without EndDialog keeps the dialog's loop running. The focus goes back to the
      // field, which a later ExpectFocus(101) step relies on.
      SetFocus(GetDlgItem(dialog, 101));
      return TRUE;
    }
  }
  // The command id becomes the dialog's result, so Run returns 1 for OK and 2 for Cancel.
  EndDialog(dialog, static_cast<int16_t>(wParam));
  return TRUE;
}

// How SmallDialog is described before a step has changed it: controls in template order, id 0xFFFF
// shown as -1. Failure texts are compared with it whole, so a change to the template's texts, ids
// or order has to be made here too.
const char* const kScreen =
    "dialog \"Test Dialog\" with controls: -1 static \"Name\", 101 edit \"start\" focused, 102 check box "
    "\"Shadow\" clear, 111 radio button \"Left\" clear, 112 radio button \"Right\" clear, -1 static \"Side\", "
    "121 radio button \"Top\" clear, 122 radio button \"Bottom\" clear, -1 group box \"Placement\", 1 default "
    "push button \"OK\", 2 push button \"Cancel\"";

// Starts a test with an empty message box log and checks at its end that the live counts are back
// where they were, also after a dialog was left by an exception.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = win16::GetLiveCounts();
    win16::ClearMessageBoxLog();
  }
  // Locals of the test body are gone by now, so template blocks and driver scopes held there do
  // not count as left over.
  void TearDown() override { EXPECT_EQ(win16::GetLiveCounts(), before_) << win16::DescribeLiveCounts(win16::GetLiveCounts()); }
  // Runs SmallDialog under the given driver and returns the value passed to EndDialog. The scope
  // is declared after the block and so ends before it, on a throw as well as on a return.
  int16_t Run(win16::InputDriver& driver, HWND owner = 0) {
    auto block = SmallDialog().Global();
    win16::InputDriverScope scope(driver);
    return DialogBoxIndirectParam(0, block->handle(), owner, proc_, 0);
  }
  // Gives the failure's text, or "no failure" when the dialog ended normally, so a comparison with
  // the wanted text reports both cases.
  std::string Failure(win16::InputDriver& driver, HWND owner = 0) {
    try {
      Run(driver, owner);
    } catch (const win16::ScriptError& e) {
      return e.what();
    }
    return "no failure";
  }
  win16::LiveCounts before_{};
  FARPROC proc_ = FarProcOf(PlainProc);
};

// Step numbers start at 1 and count the steps that passed: in "answer at a dialog" the caption
// check is step 1, so the misplaced answer is step 2. An empty script has no step to name and
// reports how many were taken instead.
TEST_F(ScriptTest, AStepThatDoesNotFitNamesItselfAndWhatIsOnScreen) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*steps)(win16::ScriptDriver&);
    std::string want;
  };
  const Case cases[] = {
      {"no such control", [](win16::ScriptDriver& s) { s.Click(99); },
       std::string("step 1 (click 99): there is no control 99; on screen: ") + kScreen},
      {"text into a button", [](win16::ScriptDriver& s) { s.SetText(102, "x"); },
       std::string("step 1 (text 102 \"x\"): control 102 is not an edit field; on screen: ") + kScreen},
      {"answer at a dialog", [](win16::ScriptDriver& s) { s.ExpectCaption("Test Dialog").Answer(IDYES); },
       std::string("step 2 (answer yes): this is not a message box; on screen: ") + kScreen},
      {"wrong caption", [](win16::ScriptDriver& s) { s.ExpectCaption("Other"); },
       std::string("step 1 (expect-caption \"Other\"): the caption is \"Test Dialog\"; on screen: ") + kScreen},
      {"wrong check", [](win16::ScriptDriver& s) { s.ExpectChecked(111, true); },
       std::string("step 1 (expect-checked 111 yes): control 111 is clear; on screen: ") + kScreen},
      {"colour at a dialog", [](win16::ScriptDriver& s) { s.PickColor(RGB(255, 0, 0)); },
       std::string("step 1 (color RGB(255,0,0)): this is not the colour dialog; on screen: ") + kScreen},
      {"no steps left", [](win16::ScriptDriver&) {},
       std::string("the script has no steps left (0 taken); on screen: ") + kScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh script for each case starts its numbering at 1 again.
    win16::ScriptDriver script;
    c.steps(script);
    EXPECT_EQ(Failure(script), c.want);
  }
}

TEST_F(ScriptTest, AFailureUnwindsNestedLoopsAndGivesTheOwnerBack) {
  HWND owner = CreateWindow("HOSTFRAME", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, 0);
  win16::ScriptDriver script;
  // Step 1 puts "bad" in the field, step 2 presses OK and so opens the question from inside
  // PlainProc, and step 3 looks for an OK button in a box that has Yes and No. The exception
  // therefore passes through the message box, PlainProc and the dialog on its way out.
  script.SetText(101, "bad").Click(IDOK).Click(IDOK);
  std::string failure = Failure(script, owner);
  // rfind with position 0 compares the beginning alone; the list of the box's controls follows it.
  EXPECT_EQ(failure.rfind("step 3 (click 1): there is no control 1; on screen: message box \"Question\"", 0), 0u)
      << failure;
  // A modal dialog disables its owner while it runs, so the way out by exception has to enable it
  // again.
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The box is in the log although no step answered it. ASSERT stops the test before an empty log
  // is indexed.
  ASSERT_EQ(win16::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win16::MessageBoxLog()[0].text, "Keep it?");
  DestroyWindow(owner);
}

TEST_F(ScriptTest, WithNoDriverADialogFailsAtOnce) {
  auto block = SmallDialog().Global();
  try {
    // No InputDriverScope is alive here. The dialog has nobody to wait for, so it must throw
    // instead of entering an endless loop.
    DialogBoxIndirectParam(0, block->handle(), 0, proc_, 0);
    ADD_FAILURE() << "no failure";
  } catch (const win16::ScriptError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("no input driver is installed to answer ") + kScreen);
  }
}

TEST_F(ScriptTest, MessageBoxesAreAnsweredByTheScriptAndLogged) {
  win16::ScriptDriver script;
  // The first OK asks and gets No, so the dialog stays. The field still holds "bad", so the second
  // OK asks again, and Yes lets PlainProc end with IDOK.
  script.SetText(101, "bad")
      .Click(IDOK)
      .ExpectCaption("Question")
      .Answer(IDNO)  // the dialog stays open, focus on the field
      .ExpectCaption("Test Dialog")
      .ExpectFocus(101)
      .Click(IDOK)
      .Answer(IDYES);
  EXPECT_EQ(Run(script), IDOK);
  ASSERT_EQ(win16::MessageBoxLog().size(), 2u);
  EXPECT_EQ(win16::MessageBoxLog()[0].answer, IDNO);
  EXPECT_EQ(win16::MessageBoxLog()[1].answer, IDYES);
  EXPECT_EQ(win16::MessageBoxLog()[1].caption, "Question");
}

TEST_F(ScriptTest, MessageBoxKeysAndButtons) {
  struct Case {
    const char* name;
    UINT type;
    void (*steps)(win16::ScriptDriver&);
    int16_t want;
  };
  // The second button of Yes, No, Cancel is No, so Enter with MB_DEFBUTTON2 gives IDNO. A Yes/No
  // box has nothing for Escape to press and needs the further Answer step to close.
  const Case cases[] = {
      {"enter takes the default", MB_YESNOCANCEL | MB_DEFBUTTON2, [](win16::ScriptDriver& s) { s.Enter(); }, IDNO},
      {"escape cancels", MB_YESNOCANCEL, [](win16::ScriptDriver& s) { s.Escape(); }, IDCANCEL},
      {"escape closes a box with only OK", MB_OK | MB_ICONHAND, [](win16::ScriptDriver& s) { s.Escape(); }, IDOK},
      {"escape is ignored without Cancel", MB_YESNO, [](win16::ScriptDriver& s) { s.Escape().Answer(IDYES); }, IDYES},
      {"close cancels", MB_OKCANCEL, [](win16::ScriptDriver& s) { s.Close(); }, IDCANCEL},
      {"answer", MB_RETRYCANCEL, [](win16::ScriptDriver& s) { s.Answer(IDRETRY); }, IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win16::ScriptDriver script;
    c.steps(script);
    win16::InputDriverScope scope(script);
    EXPECT_EQ(MessageBox(0, "Text", nullptr, c.type), c.want);
    // Zero left proves that an ignored Escape also used up its step.
    EXPECT_EQ(script.Remaining(), 0u);
    // A null caption stands for "Error", and the log holds the caption as shown.
    EXPECT_EQ(win16::MessageBoxLog().back().caption, "Error");
  }
  win16::ScriptDriver script;
  script.Answer(IDYES);
  win16::InputDriverScope scope(script);
  try {
    MessageBox(0, "Only OK", "Note", MB_OK);
    ADD_FAILURE() << "no failure";
  } catch (const win16::ScriptError& e) {
    EXPECT_STREQ(e.what(),
                 "step 1 (answer yes): the message box has no such button; on screen: message box \"Note\" with "
                 "controls: -1 static \"Only OK\", 1 default push button \"OK\" focused");
  }
}

TEST_F(ScriptTest, WithoutADriverMessageBoxesKeepTheirHandler) {
  // Unlike a dialog, a message box without a driver returns an answer: here the third button,
  // Cancel, which MB_DEFBUTTON3 makes the default.
  EXPECT_EQ(MessageBox(0, "Headless", "Host", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(win16::MessageBoxLog().back().answer, IDCANCEL);
}

TEST_F(ScriptTest, TheTextFormReadsEveryStep) {
  win16::ScriptDriver script;
  std::string error;
  ASSERT_TRUE(script.Parse("# a comment\n"
                           "expect-caption \"Test Dialog\"\n"
                           "expect-text 101 \"start\"\n"
                           "text 101 \"a \\\"b\\\"\"\n"
                           "expect-text 101 \"a \\\"b\\\"\"\n"
                           "click 121   # trailing comment\n"
                           "expect-checked 121 yes\n"
                           "expect-enabled 102 yes\n"
                           "expect-focus 121\n"
                           "\n"
                           "close\n",
                           &error))
      << error;
  // Nine steps from eleven lines: the comment line and the blank one add none, and the trailing
  // comment does not disturb its click.
  EXPECT_EQ(script.Remaining(), 9u);
  // PlainProc ends on nothing but OK and Cancel commands, so closing the dialog has to reach it as
  // IDCANCEL.
  EXPECT_EQ(Run(script), IDCANCEL);
  EXPECT_EQ(script.Remaining(), 0u);
  struct Case {
    const char* text;
    const char* error;
  };
  // Messages count lines from 1 and repeat the offending line. Colour parts end at 255, so 256 is
  // a bad argument.
  const Case bad[] = {
      {"click\n", "line 1: bad arguments: click"},
      {"enter\njump 3\n", "line 2: unknown step: jump 3"},
      {"text 5 \"open\n", "line 1: bad arguments: text 5 \"open"},
      {"answer maybe\n", "line 1: bad arguments: answer maybe"},
      {"color 256 0 0\n", "line 1: bad arguments: color 256 0 0"},
      {"expect-checked 3 perhaps\n", "line 1: bad arguments: expect-checked 3 perhaps"},
      {"escape now\n", "line 1: unexpected text after the step: escape now"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    win16::ScriptDriver rejected;
    EXPECT_FALSE(rejected.Parse(c.text, &error));
    EXPECT_EQ(error, c.error);
    // A failed parse keeps nothing, not even the good "enter" ahead of the unknown step in the
    // second case.
    EXPECT_EQ(rejected.Remaining(), 0u);
  }
}

// At OK, shows the edit text and the two buttons' states in a message box.
BOOL ReportingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  // Cancel is not handled here, so the dialog ends through OK alone.
  if (message != WM_COMMAND || wParam != IDOK) return FALSE;
  char text[16];
  GetDlgItemText(dialog, 101, text, sizeof text);
  // An unchecked button adds nothing; the field "new" with both buttons checked gives "new shadow
  // right".
  std::string state = std::string(text) + (IsDlgButtonChecked(dialog, 102) ? " shadow" : "") +
                      (IsDlgButtonChecked(dialog, 112) ? " right" : "");
  MessageBox(0, state.c_str(), "State", MB_OK);
  EndDialog(dialog, IDOK);
  return TRUE;
}

TEST_F(ScriptTest, TheEventQueueTypesTabsAndClicksByPosition) {
  win16::EventQueue events;
  // The edit field has the focus at first.
  events.KeyDown(VK_END);
  // The field goes from "start" to "star", "stared!" and, with the caret moved before the mark and
  // Delete pressed, "stared".
  events.KeyDown(VK_BACK);
  events.TypeText("ed!");
  events.KeyDown(VK_LEFT);
  events.KeyDown(VK_DELETE);
  // Tab to the check box and toggle it with Space.
  events.KeyDown(VK_TAB);
  events.KeyDown(VK_SPACE);
  // The Right button lies inside the group box, which lets the click through.
  events.Click(35 + 11 + 3, 45 + 75 + 7);
  // Back to the edit field, whose text is selected and replaced by typing.
  events.KeyDown(VK_TAB, true);
  // The first backward Tab goes from the Right button to the check box, this one on to the edit
  // field.
  events.KeyDown(VK_TAB, true);
  events.TypeText("new");
  // Return presses the default button OK, whose handler opens the message box.
  events.KeyDown(VK_RETURN);
  events.KeyDown(VK_RETURN);  // answers the message box
  // The events were queued before the dialog exists, so the click position is worked out from the
  // template beforehand.
  auto block = SmallDialog().Global();
  win16::InputDriverScope scope(events);
  EXPECT_EQ(DialogBoxIndirectParam(0, block->handle(), 0, FarProcOf(ReportingProc), 0), IDOK);
  ASSERT_FALSE(win16::MessageBoxLog().empty());
  EXPECT_EQ(win16::MessageBoxLog().back().text, "new shadow right");
  EXPECT_EQ(events.Pending(), 0u);
}

TEST_F(ScriptTest, TheEventQueueIgnoresClicksOutsideAndAsksForMore) {
  win16::EventQueue events;
  int refills = 0;
  // Called when the queue runs dry; true says that events were added. Neither click of the first
  // refill ends the dialog, which is why a second one is asked for.
  events.SetRefill([&](win16::EventQueue& q) {
    ++refills;
    if (refills == 1) {
      q.Click(600, 400);          // empty screen
      q.Click(35 + 15, 45 + 12);  // the label "Name"
      return true;
    }
    if (refills == 2) {
      q.Click(35 + 170, 45 + 130);  // Cancel
      return true;
    }
    if (refills == 3) {
      q.Click(35 - 4 + 5, 45 - 23 + 5);  // the system-menu box of the second run
      return true;
    }
    return false;
  });
  EXPECT_EQ(Run(events), IDCANCEL);
  // The count is read after each run, so the third refill belongs to the second dialog.
  EXPECT_EQ(refills, 2);
  EXPECT_EQ(Run(events), IDCANCEL);
  EXPECT_EQ(refills, 3);
}

}  // namespace
