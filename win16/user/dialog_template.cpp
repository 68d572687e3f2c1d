// Reader of Windows 3.1 dialog templates, in the 16-bit classic format (described publicly in
// "The evolution of dialog templates - 16-bit Classic Templates", The Old New Thing, 2004):
// DWORD style, BYTE item count, WORD x, y, cx, cy, menu (string or 0xFF + ordinal), class
// (string), caption, and with DS_SETFONT a WORD point size and the face; then per item WORD x,
// y, cx, cy, WORD id, DWORD style, the class (a byte from 0x80 or a string), the text (string or
// 0xFF + ordinal), a BYTE count of extra bytes and those bytes. Fields are packed, unaligned.
#include "win16/user/dialog_template.h"

#include "win16_user.h"

#include <utility>

namespace win16 {

namespace {

struct Cursor {
  const BYTE* data;
  size_t size;
  size_t pos;

  bool Byte(BYTE& v) {
    if (pos >= size) return false;
    v = data[pos++];
    return true;
  }
  bool Word(WORD& v) {
    if (size - pos < 2) return false;
    v = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return true;
  }
  bool Short(int16_t& v) {
    WORD w;
    if (!Word(w)) return false;
    v = static_cast<int16_t>(w);
    return true;
  }
  bool Dword(DWORD& v) {
    WORD low, high;
    if (!Word(low) || !Word(high)) return false;
    v = MAKELONG(low, high);
    return true;
  }
  bool String(std::string& v) {
    v.clear();
    for (;;) {
      BYTE c;
      if (!Byte(c)) return false;
      if (c == 0) return true;
      v.push_back(static_cast<char>(c));
    }
  }
  // A leading 0xFF marks an ordinal; anything else starts a string.
  bool Name(TemplateName& v) {
    if (pos < size && data[pos] == 0xFF) {
      ++pos;
      v.isOrdinal = true;
      v.text.clear();
      return Word(v.ordinal);
    }
    v.isOrdinal = false;
    v.ordinal = 0;
    return String(v.text);
  }
};

bool ReadItem(Cursor& in, DialogItemTemplate& item) {
  if (!in.Short(item.x) || !in.Short(item.y) || !in.Short(item.cx) || !in.Short(item.cy)) return false;
  if (!in.Word(item.id) || !in.Dword(item.style)) return false;
  if (in.pos >= in.size) return false;
  BYTE first = in.data[in.pos];
  if (first & 0x80) {
    if (first > DLGCLASS_COMBOBOX) return false;
    item.classByte = first;
    item.className.clear();
    ++in.pos;
  } else {
    item.classByte = 0;
    if (!in.String(item.className) || item.className.empty()) return false;
  }
  if (!in.Name(item.text)) return false;
  BYTE extraCount;
  if (!in.Byte(extraCount) || in.size - in.pos < extraCount) return false;
  item.extra.assign(in.data + in.pos, in.data + in.pos + extraCount);
  in.pos += extraCount;
  return true;
}

}  // namespace

bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplate& out) {
  if (data == nullptr) return false;
  Cursor in{data, size, 0};
  DialogTemplate t;
  BYTE count;
  if (!in.Dword(t.style) || !in.Byte(count)) return false;
  if (!in.Short(t.x) || !in.Short(t.y) || !in.Short(t.cx) || !in.Short(t.cy)) return false;
  if (!in.Name(t.menu) || !in.String(t.className) || !in.String(t.caption)) return false;
  if (t.style & DS_SETFONT) {
    if (!in.Word(t.pointSize) || !in.String(t.faceName)) return false;
  }
  t.items.resize(count);
  for (DialogItemTemplate& item : t.items) {
    if (!ReadItem(in, item)) return false;
  }
  out = std::move(t);
  return true;
}

}  // namespace win16
