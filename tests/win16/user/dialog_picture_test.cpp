// Screenshots of a dialog, a message box over it and the colour chooser, written to the folder
// that KDX_PICTURES names.
#include "tests/win16/user/template_builder.h"
#include "win16.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Writes the screen before the step it lets through when `before` steps remain, then drives.
class Snapshot : public win16::InputDriver {
 public:
  // The script is held by reference and must outlive the snapshot. `atRemaining` counts the steps
  // still to run, so 1 with a script of one step takes the picture before anything has happened.
  Snapshot(win16::ScriptDriver& script, std::string file, size_t atRemaining)
      : script_(script), file_(std::move(file)), at_(atRemaining) {}
  // The picture comes before the script's turn, since the next step may change or close what is on
  // the screen. If the count is never met no file is written, and the tests find that out through
  // written().
  void Drive(HWND modal) override {
    if (!written_ && script_.Remaining() == at_) {
      std::string error;
      EXPECT_TRUE(win16::WriteScreenPng(file_, &error)) << error;
      // This is set even when the write fails, so one failure is reported once and not repeated on
      // later calls.
      written_ = true;
    }
    script_.Drive(modal);
  }
  bool written() const { return written_; }

 private:
  win16::ScriptDriver& script_;
  std::string file_;
  size_t at_;
  bool written_ = false;
};

BOOL AskingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // A ticked box, a chosen radio button and a disabled one put these states into the picture.
    CheckDlgButton(dialog, 102, 1);
    CheckDlgButton(dialog, 112, 1);
    EnableWindow(GetDlgItem(dialog, 122), FALSE);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (wParam == IDOK) {
    // The box runs its own modal loop inside this call, so the dialog is still on the screen
    // beneath it. The answer does not matter; the dialog ends either way.
    MessageBox(dialog, "Save the changes to the chart?", "Chart", MB_YESNOCANCEL | MB_ICONQUESTION);
    EndDialog(dialog, IDOK);
  }
  return TRUE;
}

// Returns an empty string when the variable is not set, which the tests take as the sign to skip.
// Otherwise it creates the folder, parents included, before any picture is written.
std::string Folder() {
  const char* folder = std::getenv("KDX_PICTURES");
  if (!folder) return "";
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(DialogPicture, ADialogWithAMessageBoxOverIt) {
  std::string folder = Folder();
  if (folder.empty()) GTEST_SKIP() << "set KDX_PICTURES to a folder to write the dialog pictures";
  win16::SetDisplay(win16::DisplaySettings{});
  win16::ScriptDriver script;
  script.SetText(101, "Quarter").Click(121).Click(IDOK).ExpectCaption("Chart").Answer(IDYES);
  // The script has five steps. With 3 left, the text is set and 121 is clicked but OK is not, so
  // the dialog is shown without the box.
  Snapshot dialogShot(script, folder + "/user_dialog.png", 3);
  auto block = SmallDialog().Global();
  {
    // The inner block ends this scope before the second run installs its own driver. The template
    // block stays outside, as both runs use it.
    win16::InputDriverScope scope(dialogShot);
    EXPECT_EQ(DialogBoxIndirectParam(0, block->handle(), 0, FarProcOf(AskingProc), 0), IDOK);
  }
  EXPECT_TRUE(dialogShot.written());
  win16::ScriptDriver again;
  again.Click(IDOK).ExpectCaption("Chart").Answer(IDYES);
  // Of three steps, 2 are left once OK has been clicked, so the message box is already open.
  Snapshot boxShot(again, folder + "/user_messagebox.png", 2);
  win16::SetDisplay(win16::DisplaySettings{});
  win16::InputDriverScope scope(boxShot);
  EXPECT_EQ(DialogBoxIndirectParam(0, block->handle(), 0, FarProcOf(AskingProc), 0), IDOK);
  EXPECT_TRUE(boxShot.written());
}

TEST(DialogPicture, MessageBoxIcons) {
  std::string folder = Folder();
  if (folder.empty()) GTEST_SKIP() << "set KDX_PICTURES to a folder to write the dialog pictures";
  struct Case {
    const char* name;
    UINT type;
    const char* text;
  };
  const Case cases[] = {
      {"stop", MB_ICONSTOP | MB_OK, "Error Allocating Information Block"},
      {"question", MB_ICONQUESTION | MB_YESNO, "Save the current bar?"},
      {"exclamation", MB_ICONEXCLAMATION | MB_OKCANCEL | MB_DEFBUTTON2, "The legend has no entries.\nAdd one now?"},
      {"information", MB_ICONINFORMATION | MB_OK, "A value between 0 and 360 expected!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win16::SetDisplay(win16::DisplaySettings{});
    win16::ScriptDriver script;
    // Enter is the only step and closes the box through its default button, so the picture at 1
    // remaining shows the box untouched.
    script.Enter();
    Snapshot shot(script, folder + "/user_messagebox_" + c.name + ".png", 1);
    win16::InputDriverScope scope(shot);
    MessageBox(0, c.text, "KDX", c.type);
    EXPECT_TRUE(shot.written());
  }
}

TEST(DialogPicture, TheColourChooser) {
  std::string folder = Folder();
  if (folder.empty()) GTEST_SKIP() << "set KDX_PICTURES to a folder to write the dialog pictures";
  win16::SetDisplay(win16::DisplaySettings{});
  FarRecord<COLORREF> custom(16);
  // Sixteen greys from 15 to 255 in steps of 16; the -1 keeps the last one, 16 * 16 - 1, within a
  // byte.
  for (int k = 1; k <= 16; ++k) custom[k - 1] = RGB(16 * k - 1, 16 * k - 1, 16 * k - 1);
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(255, 0, 0);
  cc.lpCustColors = custom.far();
  // CC_RGBINIT starts the chooser at the colour in rgbResult, here red, and CC_PREVENTFULLOPEN
  // keeps the part for defining custom colours closed.
  cc.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
  win16::ScriptDriver script;
  script.CancelColor();
  Snapshot shot(script, folder + "/user_choosecolor.png", 1);
  win16::InputDriverScope scope(shot);
  // The script cancels the chooser, so the call must return FALSE.
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_TRUE(shot.written());
}

}  // namespace
