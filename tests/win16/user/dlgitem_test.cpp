// Dialog item access on controls of a plain parent window: texts with their count, numbers
// read and written as Windows 3.1 does, button checks.
#include "tests/support/far_block.h"
#include "win16.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Tests the dialog item functions on an ordinary popup window, which shows that they need a parent
// and child ids but no real dialog. Each test gets a new parent with an edit field, id 5, and a
// check box, id 6, and reaches them by id through the parent or by handle through messages.
// Afterwards destroying the parent must remove the children too, and the count of live windows
// must return to its starting value.
class DlgItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = win16::GetLiveCounts().windows;
    parent_ = CreateWindow("HOSTFRAME", "Parent", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, 0);
    edit_ = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 60, 20, parent_, 5, 0, 0);
    // The lower-case class name works because class names are matched without regard to case.
    check_ = CreateWindow("button", "Box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 5, 30, 60, 20, parent_, 6, 0, 0);
  }
  void TearDown() override {
    EXPECT_TRUE(DestroyWindow(parent_));
    EXPECT_FALSE(IsWindow(edit_));
    EXPECT_EQ(win16::GetLiveCounts().windows, before_);
  }
  int before_ = 0;
  HWND parent_ = 0, edit_ = 0, check_ = 0;
};

TEST_F(DlgItemTest, GetDlgItemIntReadsAsWindows31Does) {
  struct Case {
    const char* text;
    BOOL isSigned;
    UINT want;
    BOOL translated;
  };
  // Leading spaces are skipped but a tab is not, a plus sign is refused, and reading stops at the
  // first character that is no digit. Signed values run from -32768 to 32767 and unsigned ones
  // from 0 to 65535; anything outside gives 0 and FALSE rather than a wrapped number. A negative
  // result comes back as its 16-bit pattern, so -32768 is 0x8000.
  const Case cases[] = {
      {"12", TRUE, 12, TRUE},
      {"  -12", TRUE, static_cast<UINT>(-12), TRUE},
      {"12abc", TRUE, 12, TRUE},
      {"007", FALSE, 7, TRUE},
      {"", TRUE, 0, FALSE},
      {"abc", TRUE, 0, FALSE},
      {"-", TRUE, 0, FALSE},
      {"+5", TRUE, 0, FALSE},
      {"\t7", TRUE, 0, FALSE},
      {"32767", TRUE, 32767, TRUE},
      {"32768", TRUE, 0, FALSE},
      {"-32768", TRUE, 0x8000, TRUE},
      {"-32769", TRUE, 0, FALSE},
      {"99999999999", TRUE, 0, FALSE},
      {"65535", FALSE, 65535, TRUE},
      {" 40000", FALSE, 40000, TRUE},
      {"65536", FALSE, 0, FALSE},
      {"-1", FALSE, 0, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + (c.isSigned ? "\" signed" : "\" unsigned"));
    SetDlgItemText(parent_, 5, c.text);
    // 99 is neither TRUE nor FALSE, so a flag that was not written would show.
    BOOL translated = 99;
    EXPECT_EQ(GetDlgItemInt(parent_, 5, &translated, c.isSigned), c.want);
    EXPECT_EQ(translated, c.translated);
    // The flag is optional, and a null pointer must not change the value returned.
    EXPECT_EQ(GetDlgItemInt(parent_, 5, nullptr, c.isSigned), c.want);
  }
  BOOL translated = 99;
  // No control has id 77, and that is reported like text without a number.
  EXPECT_EQ(GetDlgItemInt(parent_, 77, &translated, TRUE), 0u);
  EXPECT_EQ(translated, FALSE);
}

TEST_F(DlgItemTest, SetDlgItemIntWritesSignedOrUnsigned) {
  struct Case {
    UINT value;
    BOOL isSigned;
    const char* want;
  };
  // The same 16 bits read both ways: -5 is 65531 unsigned, and 0x8000 is -32768 or 32768.
  const Case cases[] = {{static_cast<UINT>(-5), TRUE, "-5"}, {65531, FALSE, "65531"}, {0, TRUE, "0"},
                        {0x8000, TRUE, "-32768"}, {0x8000, FALSE, "32768"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    SetDlgItemInt(parent_, 5, c.value, c.isSigned);
    char text[16];
    GetDlgItemText(parent_, 5, text, sizeof text);
    EXPECT_STREQ(text, c.want);
  }
}

TEST_F(DlgItemTest, GetDlgItemTextCutsToItsCountAndAlwaysEndsTheText) {
  SetDlgItemText(parent_, 5, "Hello");
  struct Case {
    int16_t count;
    int16_t length;
    const char* want;
  };
  // The count includes the NUL, so 5 leaves room for "Hell" and the result is 4. A count of 1
  // gives just the NUL.
  const Case cases[] = {{20, 5, "Hello"}, {6, 5, "Hello"}, {5, 4, "Hell"}, {3, 2, "He"}, {1, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    char buffer[24];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetDlgItemText(parent_, 5, buffer, c.count), c.length);
    EXPECT_STREQ(buffer, c.want);
    // This is the first byte past the count and must keep its filling. The largest count, 20,
    // still falls inside the 24-byte buffer.
    EXPECT_EQ(buffer[c.count], 'x');
  }
  char untouched[2] = {'x', 'x'};
  // With a count of 0 there is no room even for the NUL, so nothing is written.
  EXPECT_EQ(GetDlgItemText(parent_, 5, untouched, 0), 0);
  EXPECT_EQ(untouched[0], 'x');
  EXPECT_EQ(GetWindowTextLength(edit_), 5);
}

TEST_F(DlgItemTest, TextMessagesCarryFarPointers) {
  FarBlock text(16);
  std::strcpy(text.as<char>(16), "far text");
  EXPECT_EQ(SendMessage(edit_, WM_SETTEXT, 0, static_cast<LPARAM>(text.far())), TRUE);
  EXPECT_EQ(SendMessage(edit_, WM_GETTEXTLENGTH, 0, 0), 8);
  FarBlock out(16);
  // wParam is the size of the buffer with the NUL, so 4 brings back three characters.
  EXPECT_EQ(SendMessage(edit_, WM_GETTEXT, 4, static_cast<LPARAM>(out.far())), 3);
  EXPECT_STREQ(out.as<char>(16), "far");
  win16::FaultTrap trap;
  // The text would fit in the 16 bytes, but the message claims 40, and it is the claimed size that
  // is checked.
  EXPECT_THROW(SendMessage(edit_, WM_GETTEXT, 40, static_cast<LPARAM>(out.far())), win16::ProtectionFault);
}

TEST_F(DlgItemTest, ButtonChecksThroughMessagesAndDialogCalls) {
  EXPECT_EQ(IsDlgButtonChecked(parent_, 6), 0u);
  CheckDlgButton(parent_, 6, BST_CHECKED);
  // The dialog call and the button message act on the same state, so a check set through one is
  // seen through the other.
  EXPECT_EQ(SendMessage(check_, BM_GETCHECK, 0, 0), 1);
  SendDlgItemMessage(parent_, 6, BM_SETCHECK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 6), 0u);
  // Not a button: never checked.
  SendMessage(edit_, BM_SETCHECK, 1, 0);
  EXPECT_EQ(IsDlgButtonChecked(parent_, 5), 0u);
}

TEST_F(DlgItemTest, EnablingAndFocus) {
  // EnableWindow returns whether the window was disabled before the call: FALSE here, nonzero when
  // it is enabled again below.
  EXPECT_EQ(EnableWindow(check_, FALSE), FALSE);
  EXPECT_FALSE(IsWindowEnabled(check_));
  EXPECT_NE(EnableWindow(check_, TRUE), FALSE);
  EXPECT_TRUE(IsWindowEnabled(check_));
  // SetFocus returns the window that had the focus, kept here so that it can be given back at the
  // end.
  HWND before = SetFocus(edit_);
  EXPECT_EQ(GetFocus(), edit_);
  EXPECT_EQ(SetFocus(check_), edit_);
  // Destroying the window that has the focus leaves no window with it, and its id is no longer
  // found in the parent.
  DestroyWindow(check_);
  EXPECT_EQ(GetFocus(), 0);
  SetFocus(before);
  EXPECT_EQ(GetDlgItem(parent_, 6), 0);
  EXPECT_EQ(GetDlgCtrlID(edit_), 5);
}

}  // namespace
