// ChooseColor: the structure, OK and Cancel, CC_RGBINIT, CC_PREVENTFULLOPEN and the custom
// colours read and written through their far pointer.
#include "tests/support/far_block.h"
#include "win16.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fixture owns the structure and its custom colours. A test adjusts cc_, fills a script with
// steps and runs the dialog; TearDown then checks that the dialog left no live objects behind.
class ChooseColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // custom_ is built before this count and destroyed after TearDown, so its memory does not
    // upset the comparison.
    before_ = win16::GetLiveCounts();
    for (int k = 1; k <= 16; ++k) {
      // Sixteen different greys from 15 to 255 in steps of 16: index 0 holds 15, index 1 holds 31
      // and index 2 holds 47. The tests recognise a slot by its grey.
      BYTE grey = static_cast<BYTE>(16 * k - 1);
      custom_[k - 1] = RGB(grey, grey, grey);
    }
    cc_.lStructSize = sizeof(CHOOSECOLOR);
    cc_.rgbResult = RGB(0, 0, 255);
    cc_.lpCustColors = custom_.far();
    cc_.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
  }
  void TearDown() override { EXPECT_EQ(win16::GetLiveCounts(), before_) << win16::DescribeLiveCounts(win16::GetLiveCounts()); }
  // The steps must be in the script before the call, because ChooseColor returns only when the
  // dialog has closed. The scope takes the driver away again even if a step throws.
  BOOL Run(win16::ScriptDriver& script) {
    win16::InputDriverScope scope(script);
    return ChooseColor(&cc_);
  }
  win16::LiveCounts before_{};
  FarRecord<COLORREF> custom_{16};
  CHOOSECOLOR cc_{};
};

TEST_F(ChooseColorTest, OkGivesThePickedColourAndCancelLeavesTheStructure) {
  struct Case {
    const char* name;
    void (*steps)(win16::ScriptDriver&);
    DWORD flags;
    BOOL result;
    COLORREF colour;
  };
  const Case cases[] = {
      {"basic colour", [](win16::ScriptDriver& s) { s.PickColor(RGB(255, 0, 0)); }, CC_RGBINIT, TRUE, RGB(255, 0, 0)},
      {"custom grey", [](win16::ScriptDriver& s) { s.PickColor(RGB(47, 47, 47)); }, CC_RGBINIT | CC_PREVENTFULLOPEN,
       TRUE, RGB(47, 47, 47)},
      {"cancel", [](win16::ScriptDriver& s) { s.CancelColor(); }, CC_RGBINIT, FALSE, RGB(0, 0, 255)},
      {"escape", [](win16::ScriptDriver& s) { s.Escape(); }, CC_RGBINIT, FALSE, RGB(0, 0, 255)},
      {"enter keeps the initial colour", [](win16::ScriptDriver& s) { s.Enter(); }, CC_RGBINIT, TRUE, RGB(0, 0, 255)},
      {"enter without CC_RGBINIT gives black", [](win16::ScriptDriver& s) { s.Enter(); }, 0, TRUE, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share cc_, and a confirmed dialog writes its colour there, so both fields are set
    // anew each time.
    cc_.rgbResult = RGB(0, 0, 255);
    cc_.Flags = c.flags;
    win16::ScriptDriver script;
    c.steps(script);
    EXPECT_EQ(Run(script), c.result);
    // The unary plus makes a temporary value, so that the macro does not bind a reference to the
    // structure's own field.
    EXPECT_EQ(+cc_.rgbResult, c.colour);
    // The same greys as in SetUp, counted from 0: picking an offered colour changes none of the
    // custom ones, and neither does cancelling.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(custom_[k], RGB(16 * k + 15, 16 * k + 15, 16 * k + 15));
  }
}

TEST_F(ChooseColorTest, TheDialogShowsTheInitialColourSelectedAndTheCustomColoursOffered) {
  cc_.rgbResult = RGB(31, 31, 31);
  win16::ScriptDriver script;
  script.ExpectCaption("Color").ExpectEnabled(0x2C8, false).CancelColor();
  // The description of the screen lists the selected swatch: the second custom one.
  struct Probe : win16::InputDriver {
    std::string seen;
    win16::ScriptDriver* next;
    void Drive(HWND modal) override {
      // Only the first call takes the description, before the script has acted on the dialog; each
      // call is then passed on so that the script can do its steps.
      if (seen.empty()) seen = win16::DescribeWindow(modal);
      next->Drive(modal);
    }
  } probe;
  probe.next = &script;
  win16::InputDriverScope probeScope(probe);
  EXPECT_FALSE(ChooseColor(&cc_));
  EXPECT_NE(probe.seen.find("769 swatch RGB(31,31,31) selected"), std::string::npos) << probe.seen;
  // With the selected one that makes 64 swatches: the 16 custom colours and 48 basic ones.
  EXPECT_NE(probe.seen.find("and 63 other colour swatches"), std::string::npos) << probe.seen;
}

TEST_F(ChooseColorTest, PreventFullOpenRefusesAColourNotOffered) {
  win16::ScriptDriver script;
  // This colour is neither a basic one nor one of the greys, and CC_PREVENTFULLOPEN from SetUp
  // leaves no way to mix it.
  script.PickColor(RGB(1, 2, 3));
  try {
    Run(script);
    ADD_FAILURE() << "no failure";
  } catch (const win16::ScriptError& e) {
    // Searching backwards from position 0 can match only at the start, so this tests a prefix; the
    // list of controls that follows is left open.
    EXPECT_EQ(std::string(e.what()).rfind("step 1 (color RGB(1,2,3)): the colour is not among the swatches offered; "
                                          "on screen: colour dialog \"Color\" with controls:",
                                          0),
              0u)
        << e.what();
  }
  EXPECT_EQ(+cc_.rgbResult, RGB(0, 0, 255));
}

TEST_F(ChooseColorTest, WithoutPreventFullOpenANewColourGoesToTheCustomColours) {
  cc_.Flags = CC_RGBINIT;
  win16::ScriptDriver script;
  script.PickColor(RGB(1, 2, 3));
  EXPECT_TRUE(Run(script));
  EXPECT_EQ(+cc_.rgbResult, RGB(1, 2, 3));
  // The new colour takes the first slot and replaces the grey 15 there, while the second slot
  // keeps its 31.
  EXPECT_EQ(custom_[0], RGB(1, 2, 3));
  EXPECT_EQ(custom_[1], RGB(31, 31, 31));
}

TEST_F(ChooseColorTest, ABadStructureIsRefusedAndABadFarPointerFaults) {
  win16::ScriptDriver script;
  // Each bad structure is a copy of the good one with one thing changed, so the refusal can have
  // no other cause.
  CHOOSECOLOR wrongSize = cc_;
  wrongSize.lStructSize = 40;
  EXPECT_FALSE(ChooseColor(&wrongSize));
  EXPECT_FALSE(ChooseColor(nullptr));
  CHOOSECOLOR hook = cc_;
  hook.Flags |= CC_ENABLEHOOK;
  EXPECT_FALSE(ChooseColor(&hook));
  // Eight bytes hold two colours of four bytes, while the dialog needs sixteen, or 64 bytes.
  FarBlock small(8);
  CHOOSECOLOR shortArray = cc_;
  shortArray.lpCustColors = small.far();
  win16::FaultTrap trap;
  win16::InputDriverScope scope(script);
  EXPECT_THROW(ChooseColor(&shortArray), win16::ProtectionFault);
}

}  // namespace
