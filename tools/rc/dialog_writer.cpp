// Layout written, all fields packed little-endian without alignment: DWORD style, BYTE item
// count, WORD x, y, cx, cy, menu (string, or 0xFF and a WORD ordinal), class, caption, and with
// DS_SETFONT a WORD point size and the face name; then per item WORD x, y, cx, cy, WORD id,
// DWORD style, a class byte (0x80 button to 0x85 combo box) or class name, the text, and a BYTE
// count of creation data (always 0 here). Strings end in NUL.
#include "tools/rc/dialog_writer.h"

#include "win16_user.h"

namespace rc {

namespace {

class Bytes {
 public:
  void Byte(uint8_t v) { out_.push_back(v); }
  void Word(uint16_t v) {
    Byte(static_cast<uint8_t>(v & 0xFF));
    Byte(static_cast<uint8_t>(v >> 8));
  }
  void Dword(uint32_t v) {
    Word(static_cast<uint16_t>(v & 0xFFFF));
    Word(static_cast<uint16_t>(v >> 16));
  }
  void String(const std::string& s) {
    out_.insert(out_.end(), s.begin(), s.end());
    Byte(0);
  }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> WriteDialogTemplate(const DialogDef& dialog) {
  Bytes out;
  out.Dword(dialog.style);
  out.Byte(static_cast<uint8_t>(dialog.controls.size()));
  out.Word(dialog.x);
  out.Word(dialog.y);
  out.Word(dialog.cx);
  out.Word(dialog.cy);
  if (dialog.menu.isOrdinal) {
    out.Byte(0xFF);
    out.Word(dialog.menu.ordinal);
  } else {
    out.String(dialog.menu.text);
  }
  out.String(dialog.className);
  out.String(dialog.caption);
  if (dialog.style & DS_SETFONT) {
    out.Word(dialog.pointSize);
    out.String(dialog.faceName);
  }
  for (const ControlDef& c : dialog.controls) {
    out.Word(c.x);
    out.Word(c.y);
    out.Word(c.cx);
    out.Word(c.cy);
    out.Word(c.id);
    out.Dword(c.style);
    if (c.classByte != 0) {
      out.Byte(c.classByte);
    } else {
      out.String(c.className);
    }
    out.String(c.text);
    out.Byte(0);
  }
  return out.Take();
}

}  // namespace rc
