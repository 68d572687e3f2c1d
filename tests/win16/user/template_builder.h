// Hand-made binary dialog templates for tests, in a host global block.
#pragma once

#include "tests/support/far_block.h"
#include "win16/user/dialog_template.h"
#include "win16.h"

#include <memory>
#include <string>
#include <vector>

// One control in dialog units, its fields as the constructor writes them. An id of 0xFFFF is the
// usual -1 of a control nobody addresses.
struct TemplateItem {
  int16_t x, y, cx, cy;
  WORD id;
  DWORD style;
  BYTE classByte;
  std::string text;
};

// Packs a 16-bit dialog template byte by byte, since that format has no padding and its strings
// vary in length.
class TemplateBytes {
 public:
  TemplateBytes(DWORD style, int16_t x, int16_t y, int16_t cx, int16_t cy, const std::string& caption,
                const std::vector<TemplateItem>& items) {
    // DS_SETFONT is forced because a point size and a face name are written below; without the
    // flag a reader would take them for the first control.
    Dword(style | DS_SETFONT);
    // The count has one byte, so a template holds at most 255 controls.
    bytes_.push_back(static_cast<BYTE>(items.size()));
    Word(x), Word(y), Word(cx), Word(cy);
    // Menu and class name are empty, one NUL each; the caption follows.
    String(""), String(""), String(caption);
    Word(8), String("MS Sans Serif");
    for (const TemplateItem& item : items) {
      Word(item.x), Word(item.y), Word(item.cx), Word(item.cy), Word(item.id);
      Dword(item.style);
      // A predefined window class is one byte in place of a class name string.
      bytes_.push_back(item.classByte);
      String(item.text);
      // The length of the creation data: none.
      bytes_.push_back(0);
    }
  }
  // The template copied into a global block that lives as long as the returned object.
  std::unique_ptr<FarBlock> Global() const {
    auto block = std::make_unique<FarBlock>(static_cast<DWORD>(bytes_.size()));
    std::memcpy(block->bytes(), bytes_.data(), bytes_.size());
    return block;
  }
  const std::vector<BYTE>& bytes() const { return bytes_; }

 private:
  // Low byte first. Masking keeps the two's complement of negative values: -1 becomes FF FF.
  void Word(int v) {
    bytes_.push_back(static_cast<BYTE>(v & 0xFF));
    bytes_.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
  }
  void Dword(DWORD v) {
    Word(static_cast<int>(v & 0xFFFF));
    Word(static_cast<int>(v >> 16));
  }
  // An empty string still adds its NUL, which is how the template marks an absent name.
  void String(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
  }
  std::vector<BYTE> bytes_;
};

// Styles of the control kinds a dialog script uses.
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kPushStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefPushStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kCheckStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// Has no WS_GROUP of its own. The label "Side" has it and so ends the first radio group: checking
// Top leaves Left and Right alone.
constexpr DWORD kRadioStyle = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
constexpr DWORD kGroupStyle = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;

// A small dialog: a label, an edit field, a check box, two radio groups split by a label, a
// group box, OK and Cancel.
inline TemplateBytes SmallDialog() {
  // The group box comes after the buttons it surrounds, and clicks inside it must still reach
  // them. Positions are dialog units, not pixels.
  return TemplateBytes(kDialogStyle, 20, 30, 160, 100, "Test Dialog",
                       {{6, 6, 40, 8, 0xFFFF, kLabelStyle, DLGCLASS_STATIC, "Name"},
                        {50, 5, 60, 12, 101, kEditStyle, DLGCLASS_EDIT, "start"},
                        {6, 18, 70, 10, 102, kCheckStyle, DLGCLASS_BUTTON, "Shadow"},
                        {6, 40, 60, 10, 111, kRadioStyle, DLGCLASS_BUTTON, "Left"},
                        {6, 50, 60, 10, 112, kRadioStyle, DLGCLASS_BUTTON, "Right"},
                        {80, 38, 40, 8, 0xFFFF, kLabelStyle, DLGCLASS_STATIC, "Side"},
                        {80, 48, 60, 10, 121, kRadioStyle, DLGCLASS_BUTTON, "Top"},
                        {80, 58, 60, 10, 122, kRadioStyle, DLGCLASS_BUTTON, "Bottom"},
                        {2, 30, 150, 42, 0xFFFF, kGroupStyle, DLGCLASS_BUTTON, "Placement"},
                        {30, 80, 40, 14, IDOK, kDefPushStyle, DLGCLASS_BUTTON, "OK"},
                        {90, 80, 40, 14, IDCANCEL, kPushStyle, DLGCLASS_BUTTON, "Cancel"}});
}
