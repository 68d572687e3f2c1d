// Encoder of Windows 3.1 dialog templates (the binary RT_DIALOG form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

// Predefined control classes as one byte in an item template.
constexpr uint8_t kClassButton = 0x80;
constexpr uint8_t kClassEdit = 0x81;
constexpr uint8_t kClassStatic = 0x82;
constexpr uint8_t kClassListBox = 0x83;
constexpr uint8_t kClassScrollBar = 0x84;
constexpr uint8_t kClassComboBox = 0x85;

struct MenuName {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::string text;  // empty for no menu
};

struct ControlDef {
  uint16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units, as 16-bit words
  uint16_t id = 0;
  uint32_t style = 0;
  uint8_t classByte = 0;  // kClass*, or 0 with className
  std::string className;
  std::string text;
};

struct DialogDef {
  uint32_t style = 0;
  uint16_t x = 0, y = 0, cx = 0, cy = 0;
  MenuName menu;
  std::string className;
  std::string caption;
  uint16_t pointSize = 0;  // written only when style has DS_SETFONT
  std::string faceName;
  std::vector<ControlDef> controls;  // at most 255
};

std::vector<uint8_t> WriteDialogTemplate(const DialogDef& dialog);

}  // namespace rc
