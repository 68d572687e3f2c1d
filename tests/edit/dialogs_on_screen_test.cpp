// The six dialog templates of the module run as dialogs on the screen (with a plain procedure
// until the editor's own exist): every control made, in template order, the hidden pointer
// control invisible, the dialog sized in its font's base units. Screenshots go to the folder
// that KDX_PICTURES names.
#include "win16.h"
#include "win16/user/dialog_template.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Shown {
  bool pointerVisible = true;
  RECT client{};
  RECT units{};
};
Shown shown;

BOOL PlainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    shown = Shown{};
    GetClientRect(dialog, &shown.client);
    shown.units = RECT{0, 0, 4, 8};
    MapDialogRect(dialog, &shown.units);
    shown.pointerVisible = IsWindowVisible(GetDlgItem(dialog, 766)) != 0;
    return TRUE;
  }
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(dialog, static_cast<int16_t>(wParam));
    return TRUE;
  }
  return FALSE;
}

bool LoadTemplate(int id, win16::DialogTemplate& out) {
  HINSTANCE kdx = GetModuleHandle("KDX");
  HRSRC found = FindResource(kdx, MAKEINTRESOURCE(id), RT_DIALOG);
  if (!found) return false;
  DWORD size = SizeofResource(kdx, found);
  HGLOBAL block = LoadResource(kdx, found);
  FARPTR p = LockResource(block);
  bool ok = win16::ReadDialogTemplate(static_cast<const BYTE*>(win16::ResolveFarRange(p, size)), size, out);
  FreeResource(block);
  return ok;
}

// Reads every control of the modal dialog before letting the script go on.
class Inspector : public win16::InputDriver {
 public:
  Inspector(win16::ScriptDriver& script, std::string picture) : script_(script), picture_(std::move(picture)) {}
  void Drive(HWND modal) override {
    if (!seen_) {
      seen_ = true;
      description = win16::DescribeWindow(modal);
      if (!picture_.empty()) {
        std::string error;
        EXPECT_TRUE(win16::WriteScreenPng(picture_, &error)) << error;
      }
      windows = win16::GetLiveCounts().windows;
    }
    script_.Drive(modal);
  }
  std::string description;
  int windows = 0;

 private:
  win16::ScriptDriver& script_;
  std::string picture_;
  bool seen_ = false;
};

TEST(DialogsOnScreen, EveryTemplateBuildsItsControls) {
  const char* folder = std::getenv("KDX_PICTURES");
  if (folder) std::filesystem::create_directories(folder);
  for (int id : {689, 691, 692, 693, 694, 699}) {
    SCOPED_TRACE("template " + std::to_string(id));
    win16::SetDisplay(win16::DisplaySettings{});
    win16::DialogTemplate t;
    ASSERT_TRUE(LoadTemplate(id, t));
    int before = win16::GetLiveCounts().windows;
    win16::ScriptDriver script;
    script.ExpectCaption(t.caption).Escape();
    std::string picture = folder ? std::string(folder) + "/kdx_dialog_" + std::to_string(id) + ".png" : "";
    Inspector inspector(script, picture);
    win16::InputDriverScope scope(inspector);
    EXPECT_EQ(DialogBoxParam(GetModuleHandle("KDX"), MAKEINTRESOURCE(id), 0, FarProcOf(PlainProc), 0), IDCANCEL);
    EXPECT_EQ(win16::GetLiveCounts().windows, before);
    EXPECT_EQ(inspector.windows, before + 1 + static_cast<int>(t.items.size()));
    EXPECT_FALSE(shown.pointerVisible);
    EXPECT_EQ(+shown.client.right, t.cx * shown.units.right / 4 + (t.cx * shown.units.right % 4 >= 2 ? 1 : 0));
    // The description lists the controls in template order with their texts.
    size_t at = 0;
    for (const win16::DialogItemTemplate& item : t.items) {
      std::string entry = std::to_string(static_cast<int16_t>(item.id)) + " ";
      size_t found = inspector.description.find(entry, at);
      ASSERT_NE(found, std::string::npos) << item.text.text << " in " << inspector.description;
      size_t text = inspector.description.find("\"" + item.text.text + "\"", found);
      EXPECT_NE(text, std::string::npos) << item.text.text;
      at = text;
    }
  }
}

}  // namespace
