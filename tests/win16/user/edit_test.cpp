// The edit field: the limit on what the user enters, EM_LIMITTEXT and EN_MAXTEXT, and a field
// scrolled to its caret painted as the visible part of its text.
#include "tests/win16/user/template_builder.h"
#include "win16.h"
#include "win16/user/window.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int16_t kField = 101;

// What the field told its dialog, in order.
std::vector<WORD> notices;

BOOL RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  if (wParam == kField) notices.push_back(HIWORD(static_cast<DWORD>(lParam)));
  if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, static_cast<int16_t>(wParam));
  return TRUE;
}

// Digits that tell one position from another, so a cut shows where it fell.
std::string Digits(size_t n) {
  std::string s(n, '0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('0' + (i * 7 + i / 10) % 10);
  return s;
}

// Runs `act` inside the small dialog's modal loop, then ends it.
class Inside : public win16::InputDriver {
 public:
  explicit Inside(std::function<void(HWND)> act) : act_(std::move(act)) {}
  void Drive(HWND modal) override {
    act_(modal);
    EndDialog(modal, IDCANCEL);
  }

 private:
  std::function<void(HWND)> act_;
};

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win16::SetDisplay(win16::DisplaySettings{});
    notices.clear();
    before_ = win16::GetLiveCounts();
  }
  void TearDown() override { EXPECT_EQ(win16::GetLiveCounts(), before_) << win16::DescribeLiveCounts(win16::GetLiveCounts()); }
  void Run(win16::InputDriver& driver) {
    auto block = SmallDialog().Global();
    win16::InputDriverScope scope(driver);
    DialogBoxIndirectParam(0, block->handle(), 0, FarProcOf(RecordingProc), 0);
  }
  // The field's whole text, past what a 16-bit count or one segment holds.
  static std::string FieldText(HWND dialog) { return win16::user::FindWindowData(GetDlgItem(dialog, kField))->title; }
  static int Count(WORD code) { return static_cast<int>(std::count(notices.begin(), notices.end(), code)); }
  win16::LiveCounts before_{};
};

TEST_F(EditTest, AScriptEntryIsCutAtTheFieldsLimit) {
  struct Case {
    const char* name;
    size_t length, kept;
  };
  const Case cases[] = {
      {"one short of the limit", 29999, 29999},
      {"at the limit", 30000, 30000},
      {"one past it", 30001, 30000},
      {"a million digits", 1000000, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    const std::string digits = Digits(c.length);
    // Through the script's text form, as kdx edit reads it.
    win16::ScriptDriver script;
    std::string error;
    ASSERT_TRUE(script.Parse("text 101 \"" + digits + "\"\n", &error)) << error;
    std::string seen;
    Inside inspect([&](HWND dialog) {
      script.Drive(dialog);
      seen = FieldText(dialog);
    });
    Run(inspect);
    EXPECT_EQ(seen.size(), c.kept);
    EXPECT_EQ(seen, digits.substr(0, c.kept));
    EXPECT_EQ(Count(EN_MAXTEXT), c.length > c.kept ? 1 : 0);
    EXPECT_EQ(Count(EN_CHANGE), 1);
  }
}

TEST_F(EditTest, EmLimitTextSetsTheLimitAndZeroTheMostThereIs) {
  struct Case {
    const char* name;
    WPARAM limit;
    size_t kept;
  };
  const Case cases[] = {{"five", 5, 5}, {"above the default", 40000, 40000}, {"zero", 0, 65535}, {"the most", 0xFFFF, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    const std::string digits = Digits(70000);
    std::string seen;
    win16::ScriptDriver script;
    script.SetText(kField, digits);
    Inside inspect([&](HWND dialog) {
      SendDlgItemMessage(dialog, kField, EM_LIMITTEXT, c.limit, 0);
      script.Drive(dialog);
      seen = FieldText(dialog);
    });
    Run(inspect);
    EXPECT_EQ(seen, digits.substr(0, c.kept));
    EXPECT_EQ(Count(EN_MAXTEXT), 1);
  }
}

TEST_F(EditTest, TypingAtTheLimitIsRefusedAndTypingOverASelectionIsNot) {
  win16::EventQueue keys;
  keys.TypeText("abcd");      // the d is refused
  keys.KeyDown(VK_BACK);      // "ab"
  keys.TypeText("z");         // "abz"
  keys.KeyDown(VK_TAB);
  keys.KeyDown(VK_TAB, true);  // back on the field, all of it selected
  keys.TypeText("x");         // replaces the selection
  std::string afterD, last;
  std::vector<WORD> atD;
  Inside type([&](HWND dialog) {
    SetFocus(GetDlgItem(dialog, kField));
    SetDlgItemText(dialog, kField, "");
    SendDlgItemMessage(dialog, kField, EM_LIMITTEXT, 3, 0);
    for (int i = 0; i < 4; ++i) keys.Drive(dialog);
    afterD = FieldText(dialog);
    atD = notices;
    while (keys.Pending()) keys.Drive(dialog);
    last = FieldText(dialog);
  });
  Run(type);
  EXPECT_EQ(afterD, "abc");
  EXPECT_EQ(atD, (std::vector<WORD>{EN_CHANGE, EN_CHANGE, EN_CHANGE, EN_MAXTEXT}));
  EXPECT_EQ(last, "x");
  EXPECT_EQ(Count(EN_MAXTEXT), 1);
}

TEST_F(EditTest, TextSetByTheProgramStaysWholeAndTheUserCanOnlyShortenIt) {
  const std::string digits = Digits(40000);
  std::string set, typed, deleted;
  win16::EventQueue keys;
  keys.KeyDown(VK_END);
  keys.TypeText("9");
  keys.KeyDown(VK_BACK);
  Inside act([&](HWND dialog) {
    SetDlgItemText(dialog, kField, digits.c_str());
    set = FieldText(dialog);
    SetFocus(GetDlgItem(dialog, kField));
    keys.Drive(dialog), keys.Drive(dialog);
    typed = FieldText(dialog);
    keys.Drive(dialog);
    deleted = FieldText(dialog);
  });
  Run(act);
  EXPECT_EQ(set, digits);
  EXPECT_EQ(typed, digits);
  EXPECT_EQ(deleted, digits.substr(0, digits.size() - 1));
  EXPECT_EQ(notices, (std::vector<WORD>{EN_MAXTEXT, EN_CHANGE}));
}

// The field's pixels on the screen.
win16::Pixels FieldPixels(HWND dialog) {
  RECT box{};
  GetWindowRect(GetDlgItem(dialog, kField), &box);
  win16::Pixels screen = win16::GetScreenPixels();
  win16::Pixels field{static_cast<int16_t>(box.right - box.left), static_cast<int16_t>(box.bottom - box.top), {}};
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) field.data.push_back(screen.at(x, y));
  return field;
}

// The plain rule: the first character shown is the leftmost from which the text up to the caret
// fits between the field's margins of three pixels, each run measured on its own.
size_t ReferenceFirst(const std::string& text, size_t caret, int width) {
  HFONT font = win16::user::CreateDialogFont("MS Sans Serif", 8);
  HDC screen = GetDC(0);
  HGDIOBJ old = SelectObject(screen, font);
  size_t first = 0;
  while (first < caret &&
         3 + LOWORD(GetTextExtent(screen, text.c_str() + first, static_cast<int16_t>(caret - first))) > width - 3)
    ++first;
  SelectObject(screen, old);
  ReleaseDC(0, screen);
  DeleteObject(font);
  return first;
}

TEST_F(EditTest, AScrolledFieldShowsWhatAFieldHoldingItsVisiblePartShows) {
  const std::string mixed = "Wide W, narrow il; MMMM iiii 0123456789 .,;:!| WWWWWWWW lllllllllll mmmmm -- end";
  struct Case {
    std::string text;
    size_t caret;
  };
  const Case cases[] = {
      {mixed, mixed.size()}, {mixed, mixed.size() - 1}, {mixed, 40}, {mixed, 24},
      {mixed + mixed + mixed, 150}, {std::string(200, 'W'), 200}, {std::string(200, 'i'), 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + "... caret " + std::to_string(c.caret));
    win16::Pixels whole, part;
    size_t first = 0;
    int shown = 0;
    // Each state is set up in one turn of the modal loop and read after the loop paints it.
    auto show = [&](HWND dialog, const std::string& text, size_t caret) {
      HWND field = GetDlgItem(dialog, kField);
      SetDlgItemText(dialog, kField, text.c_str());
      SetFocus(field);
      SendMessage(field, EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(caret, caret)));
    };
    class Steps : public win16::InputDriver {
     public:
      explicit Steps(std::function<bool(HWND)> step) : step_(std::move(step)) {}
      void Drive(HWND modal) override {
        if (!step_(modal)) EndDialog(modal, IDCANCEL);
      }

     private:
      std::function<bool(HWND)> step_;
    } steps([&](HWND dialog) {
      switch (shown++) {
        case 0:
          show(dialog, c.text, c.caret);
          return true;
        case 1: {
          whole = FieldPixels(dialog);
          RECT box{};
          GetWindowRect(GetDlgItem(dialog, kField), &box);
          first = ReferenceFirst(c.text, c.caret, box.right - box.left);
          show(dialog, c.text.substr(first), c.caret - first);
          return true;
        }
        default:
          part = FieldPixels(dialog);
          return false;
      }
    });
    Run(steps);
    EXPECT_GT(first, 0u) << "the case does not scroll";
    EXPECT_TRUE(whole.data == part.data);
  }
}

}  // namespace
