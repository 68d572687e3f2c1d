// The dialog template reader on hand-made templates, well formed and malformed.
#include "win16/user/dialog_template.h"

#include "win16_user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds dialog templates byte by byte and checks what ReadDialogTemplate makes of them. Builder
// appends fields in the order of the calls, so a chain of calls has to follow the layout of the
// binary format exactly. FullTemplate gives one valid template, which is read back field by field
// and then cut at every length. The remaining tests build small templates that leave out the font
// or break one rule, and a refusal must leave the caller's result as it was.
class Builder {
 public:
  Builder& Byte(BYTE v) {
    bytes.push_back(v);
    return *this;
  }
  // The low byte goes first, so 0x1234 is stored as 34 12; Dword keeps the same order by sending
  // its low word first.
  Builder& Word(WORD v) { return Byte(LOBYTE(v)).Byte(HIBYTE(v)); }
  Builder& Dword(DWORD v) { return Word(LOWORD(v)).Word(HIWORD(v)); }
  // The NUL is always added, so an empty string is a single zero byte. In the menu and class
  // fields that byte means none.
  Builder& Str(const std::string& s) {
    for (char c : s) Byte(static_cast<BYTE>(c));
    return Byte(0);
  }
  std::vector<BYTE> bytes;
};

// A dialog with a font, a menu ordinal, a predefined and a named class, an ordinal text and
// creation data: every field distinct, so a swap or shift shows.
std::vector<BYTE> FullTemplate() {
  Builder b;
  // The header starts with the style, the item count and then x, y, width and height. The count of
  // 2 must match the items added below.
  b.Dword(WS_POPUP | WS_CAPTION | DS_SETFONT).Byte(2).Word(11).Word(12).Word(130).Word(140);
  // 0xFF says that a number follows instead of text, here for the menu. Then come the empty class
  // name and the caption.
  b.Byte(0xFF).Word(0x1234).Str("").Str("Caption");
  // The point size and the face name are present because the style has DS_SETFONT.
  b.Word(9).Str("Face");
  // An item starts with x, y, width, height, id and style; its class, text and creation data
  // follow.
  b.Word(1).Word(2).Word(30).Word(40).Word(0xFFFF).Dword(WS_CHILD | WS_VISIBLE | BS_GROUPBOX);
  b.Byte(DLGCLASS_BUTTON).Str("Frame").Byte(0);
  b.Word(0xFFFE).Word(6).Word(70).Word(8).Word(501).Dword(WS_CHILD | SS_ICON);
  // A class given as text takes the place of the class byte. The text is number 77, and the last
  // count, 2, covers the two bytes after it.
  b.Str("MyClass").Byte(0xFF).Word(77).Byte(2).Byte(0xAB).Byte(0xCD);
  return b.bytes;
}

TEST(DialogTemplate, ReadsEveryFieldOfHeaderAndItems) {
  std::vector<BYTE> t = FullTemplate();
  win16::DialogTemplate d;
  ASSERT_TRUE(win16::ReadDialogTemplate(t.data(), t.size(), d));
  EXPECT_EQ(d.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_SETFONT));
  EXPECT_EQ(d.x, 11);
  EXPECT_EQ(d.y, 12);
  EXPECT_EQ(d.cx, 130);
  EXPECT_EQ(d.cy, 140);
  EXPECT_TRUE(d.menu.isOrdinal);
  EXPECT_EQ(d.menu.ordinal, 0x1234);
  EXPECT_EQ(d.className, "");
  EXPECT_EQ(d.caption, "Caption");
  EXPECT_EQ(d.pointSize, 9);
  EXPECT_EQ(d.faceName, "Face");
  ASSERT_EQ(d.items.size(), 2u);

  const win16::DialogItemTemplate& a = d.items[0];
  EXPECT_EQ(a.x, 1);
  EXPECT_EQ(a.y, 2);
  EXPECT_EQ(a.cx, 30);
  EXPECT_EQ(a.cy, 40);
  // The id is an unsigned word, so 0xFFFF stays 65535, unlike the coordinates.
  EXPECT_EQ(a.id, 0xFFFF);
  EXPECT_EQ(a.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | BS_GROUPBOX));
  EXPECT_EQ(a.classByte, DLGCLASS_BUTTON);
  EXPECT_EQ(a.className, "");
  EXPECT_FALSE(a.text.isOrdinal);
  EXPECT_EQ(a.text.text, "Frame");
  EXPECT_TRUE(a.extra.empty());

  const win16::DialogItemTemplate& b = d.items[1];
  EXPECT_EQ(b.x, -2);  // coordinates are signed words
  EXPECT_EQ(b.id, 501);
  // An item has either a class byte or a class name, and the other one stays zero or empty.
  EXPECT_EQ(b.classByte, 0);
  EXPECT_EQ(b.className, "MyClass");
  EXPECT_TRUE(b.text.isOrdinal);
  EXPECT_EQ(b.text.ordinal, 77);
  EXPECT_EQ(b.extra, (std::vector<BYTE>{0xAB, 0xCD}));
}

// Without DS_SETFONT no font fields exist: the next bytes are the first item already.
TEST(DialogTemplate, NoFontFieldsWithoutSetFont) {
  Builder b;
  b.Dword(WS_POPUP).Byte(1).Word(0).Word(0).Word(50).Word(20).Str("MENU").Str("Cls").Str("");
  b.Word(3).Word(4).Word(5).Word(6).Word(7).Dword(WS_CHILD).Byte(DLGCLASS_EDIT).Str("").Byte(0);
  win16::DialogTemplate d;
  ASSERT_TRUE(win16::ReadDialogTemplate(b.bytes.data(), b.bytes.size(), d));
  EXPECT_FALSE(d.menu.isOrdinal);
  EXPECT_EQ(d.menu.text, "MENU");
  EXPECT_EQ(d.className, "Cls");
  EXPECT_EQ(d.pointSize, 0);
  EXPECT_EQ(d.faceName, "");
  ASSERT_EQ(d.items.size(), 1u);
  // This shows where the item began: had font fields been read, the word 3 would have been taken
  // as the point size.
  EXPECT_EQ(d.items[0].x, 3);
  EXPECT_EQ(d.items[0].id, 7);
  EXPECT_EQ(d.items[0].classByte, DLGCLASS_EDIT);
}

// Every cut of a valid template ends inside some field; each copy is exactly as large as the
// cut, so a read past it would show under the address sanitizer.
TEST(DialogTemplate, EveryTruncationIsRefused) {
  std::vector<BYTE> full = FullTemplate();
  for (size_t size = 0; size < full.size(); ++size) {
    SCOPED_TRACE("size " + std::to_string(size));
    std::vector<BYTE> cut(full.begin(), full.begin() + size);
    win16::DialogTemplate d;
    // The data of an empty vector may be null, which would test the null check instead. Size 0
    // therefore gets a real pointer.
    EXPECT_FALSE(win16::ReadDialogTemplate(size ? cut.data() : full.data(), size, d));
  }
}

TEST(DialogTemplate, MalformedTemplatesAreRefused) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  // Makes a valid header without menu, class or caption, so that what each case appends is the
  // sole cause of its refusal.
  auto header = [](BYTE count) {
    Builder b;
    b.Dword(WS_POPUP).Byte(count).Word(0).Word(0).Word(10).Word(10).Str("").Str("").Str("");
    return b;
  };
  Builder unknownClass = header(1);
  unknownClass.Word(0).Word(0).Word(1).Word(1).Word(1).Dword(0).Byte(0x86).Str("").Byte(0);
  Builder emptyClassName = header(1);
  // The first empty string stands where the class belongs, the second is the text.
  emptyClassName.Word(0).Word(0).Word(1).Word(1).Word(1).Dword(0).Str("").Str("").Byte(0);
  Builder shortExtra = header(1);
  shortExtra.Word(0).Word(0).Word(1).Word(1).Word(1).Dword(0).Byte(DLGCLASS_STATIC).Str("");
  // The count promises 3 bytes and 2 follow.
  shortExtra.Byte(3).Byte(1).Byte(2);
  // The one item is complete, but the header announces two.
  Builder missingItem = header(2);
  missingItem.Word(0).Word(0).Word(1).Word(1).Word(1).Dword(0).Byte(DLGCLASS_STATIC).Str("").Byte(0);
  Builder fontWithoutFace = header(0);
  // The style is stored low byte first, so byte 0 can take DS_SETFONT while WS_POPUP in the top
  // byte stays. The reader then expects font fields.
  fontWithoutFace.bytes[0] = DS_SETFONT;
  fontWithoutFace.Word(8).Byte('M').Byte('S');
  const Case cases[] = {
      {"class byte beyond the combo box", unknownClass.bytes},
      {"empty class name", emptyClassName.bytes},
      {"extra bytes shorter than their count", shortExtra.bytes},
      {"fewer items than the count", missingItem.bytes},
      {"face name without its NUL", fontWithoutFace.bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win16::DialogTemplate d;
    // A marker in the result shows whether a refused template has changed it.
    d.caption = "untouched";
    EXPECT_FALSE(win16::ReadDialogTemplate(c.bytes.data(), c.bytes.size(), d));
    EXPECT_EQ(d.caption, "untouched");
  }
}

TEST(DialogTemplate, NullDataIsRefused) {
  win16::DialogTemplate d;
  // The size is not zero, so the refusal must come from the pointer.
  EXPECT_FALSE(win16::ReadDialogTemplate(nullptr, 40, d));
}

}  // namespace
