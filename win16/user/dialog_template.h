// Windows 3.1 dialog templates (the binary RT_DIALOG form) read into plain structs.
#pragma once

#include "win16_types.h"

#include <cstddef>
#include <string>
#include <vector>

// Predefined control classes, stored as one byte in an item template.
#define DLGCLASS_BUTTON 0x80
#define DLGCLASS_EDIT 0x81
#define DLGCLASS_STATIC 0x82
#define DLGCLASS_LISTBOX 0x83
#define DLGCLASS_SCROLLBAR 0x84
#define DLGCLASS_COMBOBOX 0x85

namespace win16 {

// A field that holds either a string or, after the byte 0xFF, a 16-bit ordinal.
struct TemplateName {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::string text;
};

struct DialogItemTemplate {
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  WORD id = 0;
  DWORD style = 0;
  BYTE classByte = 0;     // one of DLGCLASS_*, or 0 when the class is named
  std::string className;  // the name when classByte is 0
  TemplateName text;
  std::vector<BYTE> extra;  // creation data handed to the control
};

struct DialogTemplate {
  DWORD style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  TemplateName menu;
  std::string className;  // empty for the dialog manager's own class
  std::string caption;
  WORD pointSize = 0;  // present only with DS_SETFONT
  std::string faceName;
  std::vector<DialogItemTemplate> items;
};

// Reads a template of size bytes. False when a field runs past the end or is malformed (an
// unknown class byte, a string without its NUL); no byte at or beyond data + size is read.
bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplate& out);

}  // namespace win16
