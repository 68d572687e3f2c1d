// The compiled dialog templates, read back from the module's resources, against the editor's
// tables of every dialog: caption, position, size, style, font and each control in order.
#include "render/resources.h"
#include "win16/user/dialog_template.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ClassOf returns these same names for the class bytes it knows. The match test compares a
// std::string with them, so the spelling and the lower case count, not the pointer.
const char* const kButton = "button";
const char* const kEdit = "edit";
const char* const kStatic = "static";

// The styles of the control kinds as the editor's tables give them.
constexpr uint32_t kLabel = 0x50020000;
// A bordered, visible child that takes a tab stop. The low 0x80 is the edit control's automatic
// horizontal scroll, which lets a text longer than the field be typed.
constexpr uint32_t kEditField = 0x50810080;
// kPush, kDefPush and kCheck share the bits 0x50010000 and differ only in the low digit, where the
// button kind sits: 0 is a push button, 1 the default push button, 3 a check box that toggles by
// itself.
constexpr uint32_t kPush = 0x50010000;
constexpr uint32_t kDefPush = 0x50010001;
constexpr uint32_t kCheck = 0x50010003;
// Radio buttons carry no tab stop bit (0x00010000), unlike the other clickable buttons, so a
// template that gives one a tab stop fails the style comparison.
constexpr uint32_t kRadio = 0x50000009;
constexpr uint32_t kGroup = 0x50000007;
// Child without the visible bit: 0x50000000 less 0x10000000. The "Pointer" static, id 766, has
// this style in each of the dialogs.
constexpr uint32_t kHidden = 0x40000000;

// One style for all the dialogs: a visible popup with caption, system menu and modal frame. Its
// 0x40 bit says that the template carries a font, which is why the match test can also expect a
// point size and a face name.
constexpr uint32_t kDialogStyle = 0x90C800C0;

// One expected control. The id is signed: -1 marks labels and frames that no code needs to
// address, and it may repeat within a dialog. Position and size are in dialog units, as stored in
// the template, not in pixels. The text is compared exactly, so the double space in "Specified
// Location" and the trailing space in "Legend " must stay.
struct Ctl {
  int id;
  const char* cls;
  const char* text;
  int x, y, cx, cy;
  uint32_t style;
};

// One expected dialog. The controls stand in template order, which is also their creation and tab
// order; the match test pairs them with the template by index, so swapping two entries fails even
// when both are correct.
struct Dlg {
  int id;
  const char* caption;
  int x, y, cx, cy;
  std::vector<Ctl> controls;
};

// The order of the dialogs is free, since each is loaded by its id, but the order of controls
// inside one is not. Control ids are unique only within a dialog: 1, 2 and 766 come back in each.
// A dialog added here must also go into the id list of the resource test below, and a control
// added to a template needs its row at the same place in the table.
const Dlg kDialogs[] = {
    {691, "Edit High-Low Bar Chart Parameters", 71, 28, 218, 172,
     {
        {-1, kStatic, "Width", 85, 20, 22, 8, kLabel},
        {-1, kStatic, "Height", 84, 31, 23, 8, kLabel},
        {721, kEdit, "", 111, 18, 21, 11, kEditField},
        {722, kEdit, "", 111, 29, 21, 11, kEditField},
        {-1, kButton, "Chart Size (mm)", 79, 6, 59, 36, kGroup},
        {-1, kStatic, "Horizontal", 8, 19, 35, 8, kLabel},
        {-1, kStatic, "Vertical", 8, 29, 35, 8, kLabel},
        {727, kEdit, "", 47, 18, 21, 11, kEditField},
        {728, kEdit, "", 47, 28, 21, 11, kEditField},
        {-1, kButton, "View Angle", 5, 6, 67, 36, kGroup},
        {723, kButton, "Horizontal Axis", 8, 57, 62, 10, kRadio},
        {724, kButton, "Vertical Axis", 8, 68, 61, 10, kRadio},
        {-1, kButton, "Place Bars on ...", 5, 46, 68, 36, kGroup},
        {-1, kStatic, "Left", 85, 63, 25, 8, kLabel},
        {-1, kStatic, "Right", 84, 74, 25, 8, kLabel},
        {-1, kStatic, "Top", 84, 85, 25, 8, kLabel},
        {-1, kStatic, "Bottom", 84, 96, 25, 8, kLabel},
        {729, kEdit, "", 110, 62, 21, 11, kEditField},
        {730, kEdit, "", 110, 73, 21, 11, kEditField},
        {731, kEdit, "", 110, 84, 21, 11, kEditField},
        {732, kEdit, "", 110, 95, 21, 11, kEditField},
        {-1, kButton, "Margin (mm)", 80, 47, 58, 62, kGroup},
        {733, kButton, "Clear Background", 5, 138, 75, 10, kCheck},
        {760, kButton, "Main Title >>", 155, 9, 57, 14, kPush},
        {761, kButton, "Subtitle >>", 155, 23, 57, 14, kPush},
        {758, kButton, "X Axis >>", 155, 37, 57, 14, kPush},
        {759, kButton, "Y Axis >>", 155, 51, 57, 14, kPush},
        {763, kButton, "Legend >>", 155, 65, 57, 14, kPush},
        {764, kButton, "Bars >>", 155, 79, 57, 14, kPush},
        {1, kButton, "Ok", 157, 141, 57, 14, kDefPush},
        {2, kButton, "Cancel", 157, 156, 57, 14, kPush},
        {766, kStatic, "Pointer", 169, 130, 32, 8, kHidden},
        {-1, kStatic, "Label Point Size", 6, 153, 57, 8, kLabel},
        {771, kEdit, "", 63, 152, 15, 11, kEditField},
        {786, kButton, "Chart Background..", 7, 98, 64, 14, kPush},
        {787, kButton, "Bar Background...", 7, 114, 63, 14, kPush},
        {-1, kButton, "Edit Colors", 5, 84, 68, 46, kGroup},
     }},
    {693, "Edit Bar Axis Parameters", 61, 68, 202, 149,
     {
        {702, kButton, "Show Axis Line", 85, 56, 65, 10, kCheck},
        {-1, kStatic, "Origin", 8, 60, 29, 8, kLabel},
        {-1, kStatic, "Maximum", 8, 72, 32, 8, kLabel},
        {-1, kStatic, "Minimum", 8, 84, 32, 8, kLabel},
        {705, kEdit, "", 41, 83, 27, 11, kEditField},
        {704, kEdit, "", 41, 71, 27, 11, kEditField},
        {703, kEdit, "", 41, 59, 27, 11, kEditField},
        {-1, kButton, "Axis Limits", 3, 47, 69, 49, kGroup},
        {708, kEdit, "", 8, 16, 137, 11, kEditField},
        {709, kEdit, "", 70, 29, 21, 11, kEditField},
        {-1, kStatic, "X (mm)", 45, 30, 25, 8, kLabel},
        {-1, kStatic, "Y (mm)", 98, 30, 25, 8, kLabel},
        {710, kEdit, "", 123, 29, 21, 11, kEditField},
        {-1, kStatic, "Position->", 9, 30, 34, 8, kLabel},
        {-1, kButton, "Axis Description", 2, 4, 147, 38, kGroup},
        {-1, kStatic, "Axis Depth (Default=-1)", 86, 81, 80, 8, kLabel},
        {706, kEdit, "", 170, 80, 21, 11, kEditField},
        {707, kButton, "Print Division Values", 85, 69, 84, 10, kCheck},
        {-1, kButton, "", 80, 48, 118, 49, kGroup},
        {1, kButton, "Ok", 157, 10, 40, 14, kDefPush},
        {2, kButton, "Cancel", 157, 27, 40, 14, kPush},
        {766, kStatic, "Pointer", 165, 0, 27, 8, kHidden},
        {789, kButton, "Axis Line Color...", 24, 111, 71, 14, kPush},
        {792, kButton, "Axis Title Color...", 24, 129, 71, 14, kPush},
        {790, kButton, "Major Marker Color...", 103, 111, 76, 14, kPush},
        {791, kButton, "Minor Marker Color...", 103, 129, 76, 14, kPush},
        {-1, kButton, "Edit Colors", 3, 99, 197, 48, kGroup},
     }},
    {692, "Edit Bar Title", 42, 55, 141, 107,
     {
        {716, kEdit, "", 2, 13, 137, 11, kEditField},
        {714, kEdit, "", 32, 39, 21, 11, kEditField},
        {-1, kStatic, "X (mm)", 6, 40, 25, 8, kLabel},
        {-1, kStatic, "Y (mm)", 6, 55, 25, 8, kLabel},
        {715, kEdit, "", 32, 54, 21, 11, kEditField},
        {-1, kStatic, "Description", 3, 4, 48, 8, kLabel},
        {-1, kButton, "Title Position", 2, 26, 57, 44, kGroup},
        {1, kButton, "Ok", 27, 93, 40, 14, kDefPush},
        {2, kButton, "Cancel", 75, 93, 40, 14, kPush},
        {766, kStatic, "Pointer", 57, 81, 29, 8, kHidden},
        {770, kButton, "Background", 3, 73, 55, 10, kCheck},
        {793, kButton, "Title Text...", 67, 40, 68, 14, kPush},
        {794, kButton, "Title Background...", 67, 59, 68, 14, kPush},
        {-1, kButton, "Edit Colors", 63, 26, 75, 55, kGroup},
     }},
    {694, "Edit Legend Parameters", 9, 25, 204, 186,
     {
        {-1, kStatic, "X (mm)", 19, 127, 25, 8, kLabel},
        {736, kEdit, "", 46, 126, 22, 11, kEditField},
        {-1, kStatic, "Y (mm)", 18, 138, 25, 8, kLabel},
        {737, kEdit, "", 46, 137, 22, 11, kEditField},
        {1, kButton, "Ok", 160, 149, 39, 14, kDefPush},
        {2, kButton, "Cancel", 159, 166, 40, 14, kPush},
        {766, kStatic, "Pointer", 162, 138, 34, 8, kHidden},
        {773, kButton, "Hide Legend Box", 8, 15, 72, 10, kRadio},
        {774, kButton, "Top Margin", 8, 28, 72, 10, kRadio},
        {777, kButton, "Bottom Margin", 8, 38, 72, 10, kRadio},
        {775, kButton, "Left Margin", 8, 48, 72, 10, kRadio},
        {776, kButton, "Right Margin", 8, 58, 72, 10, kRadio},
        {778, kButton, "Top Left Corner", 8, 68, 72, 10, kRadio},
        {779, kButton, "Top Right Corner", 8, 78, 72, 10, kRadio},
        {780, kButton, "Bottom Left Corner", 8, 88, 72, 10, kRadio},
        {781, kButton, "Bottom Right Corner", 8, 98, 77, 10, kRadio},
        {783, kButton, "Specified  Location", 8, 111, 72, 10, kRadio},
        {-1, kButton, "Legend Box Location", 4, 3, 82, 179, kGroup},
        {795, kButton, "Box Color...", 22, 161, 42, 17, kPush},
        {-1, kStatic, "Description", 103, 17, 63, 8, kLabel},
        {753, kEdit, "", 103, 26, 89, 11, kEditField},
        {799, kButton, "Outline Color...", 103, 42, 90, 17, kPush},
        {840, kButton, "Filler Brush...", 103, 62, 90, 17, kPush},
        {-1, kStatic, "Legend ", 109, 106, 28, 8, kLabel},
        {-1, kStatic, "Of", 156, 106, 12, 8, kLabel},
        {752, kStatic, "Text", 138, 106, 14, 8, kLabel},
        {765, kStatic, "Text", 169, 106, 17, 8, kLabel},
        {-1, kButton, "", 103, 100, 89, 19, kGroup},
        {769, kButton, "Previous", 103, 88, 39, 14, kPush},
        {768, kButton, "Next", 153, 88, 39, 14, kPush},
        {698, kButton, "Edit One Legend", 94, 3, 105, 121, kGroup},
     }},
    {689, "Brush Parameters", 55, 66, 111, 125,
     {
        {830, kButton, "Solid Brush", 5, 6, 57, 10, kRadio},
        {834, kButton, "Hatch - Forward Diagonal", 5, 16, 98, 10, kRadio},
        {831, kButton, "Hatch - Backward Diagonal", 5, 26, 98, 10, kRadio},
        {832, kButton, "Hatch - Crossed", 5, 36, 98, 10, kRadio},
        {833, kButton, "Hatch - Cross Diagonal", 5, 46, 98, 10, kRadio},
        {835, kButton, "Hatch - Horizontal", 5, 56, 98, 10, kRadio},
        {836, kButton, "Hatch - Vertical", 5, 66, 98, 10, kRadio},
        {837, kButton, "Brush Color", 31, 82, 46, 14, kPush},
        {1, kButton, "Ok", 15, 109, 40, 14, kDefPush},
        {2, kButton, "Cancel", 59, 109, 40, 14, kPush},
        {766, kStatic, "Pointer", 16, 98, 35, 8, kHidden},
     }},
    {699, "Edit High-Low Bar Parameters", 4, 16, 311, 182,
     {
        {-1, kStatic, "Position", 18, 14, 29, 8, kLabel},
        {747, kButton, "Solid", 199, 94, 30, 10, kCheck},
        {748, kButton, "Shadow", 199, 106, 37, 10, kCheck},
        {-1, kStatic, "Width (mm)", 14, 89, 39, 8, kLabel},
        {749, kEdit, "", 55, 88, 21, 11, kEditField},
        {-1, kStatic, "Depth (mm)", 15, 100, 39, 8, kLabel},
        {750, kEdit, "", 55, 99, 21, 11, kEditField},
        {751, kEdit, "", 211, 14, 82, 11, kEditField},
        {734, kStatic, "Max", 247, 167, 15, 8, kLabel},
        {-1, kButton, "Bar Size", 4, 79, 81, 50, kGroup},
        {1, kButton, "Ok", 273, 100, 34, 14, kDefPush},
        {2, kButton, "Cancel", 273, 116, 34, 14, kPush},
        {766, kStatic, "Pointer", 272, 132, 35, 7, kHidden},
        {740, kStatic, "No", 223, 167, 12, 8, kLabel},
        {-1, kStatic, "Of", 236, 167, 9, 8, kLabel},
        {-1, kStatic, "Bar", 210, 167, 13, 8, kLabel},
        {-1, kButton, "", 207, 160, 57, 18, kGroup},
        {768, kButton, "Next", 268, 164, 40, 14, kPush},
        {769, kButton, "Previous", 163, 164, 40, 14, kPush},
        {767, kButton, "Save", 207, 146, 58, 14, kPush},
        {-1, kButton, "Value Label", 93, 3, 97, 76, kGroup},
        {782, kButton, "Use Description Box", 211, 74, 82, 10, kCheck},
        {-1, kButton, "Bar Description", 198, 3, 110, 86, kGroup},
        {797, kButton, "Text Color...", 211, 40, 82, 15, kPush},
        {798, kButton, "Background Color...", 211, 57, 82, 15, kPush},
        {796, kButton, "Bar Outline Color...", 4, 164, 82, 15, kPush},
        {838, kButton, "Front Surface Brush...", 4, 134, 82, 15, kPush},
        {839, kButton, "Side Surface Brush...", 4, 149, 82, 15, kPush},
        {-1, kStatic, "Z Position(mm)", 6, 111, 48, 8, kLabel},
        {738, kEdit, "", 55, 110, 21, 11, kEditField},
        {-1, kStatic, "High Value", 10, 40, 39, 8, kLabel},
        {741, kEdit, "", 52, 28, 21, 11, kEditField},
        {-1, kStatic, "Low Value", 10, 30, 39, 8, kLabel},
        {-1, kStatic, "Open Value", 10, 51, 39, 8, kLabel},
        {-1, kStatic, "Close Value", 10, 62, 39, 8, kLabel},
        {742, kEdit, "", 52, 39, 21, 11, kEditField},
        {743, kEdit, "", 52, 50, 21, 11, kEditField},
        {744, kEdit, "", 52, 61, 21, 11, kEditField},
        {-1, kButton, "Bar Values", 4, 3, 81, 73, kGroup},
        {745, kEdit, "", 52, 13, 21, 11, kEditField},
        {814, kButton, "Low Label", 99, 15, 49, 10, kCheck},
        {815, kButton, "High Label", 99, 26, 51, 10, kCheck},
        {816, kButton, "Open Label", 99, 37, 52, 10, kCheck},
        {817, kButton, "Close Label", 99, 48, 53, 10, kCheck},
        {818, kEdit, "", 153, 15, 29, 11, kEditField},
        {819, kEdit, "", 153, 26, 29, 11, kEditField},
        {820, kEdit, "", 153, 37, 29, 11, kEditField},
        {821, kEdit, "", 153, 48, 29, 11, kEditField},
        {822, kButton, "Top", 222, 26, 27, 10, kRadio},
        {823, kButton, "Bottom", 248, 26, 41, 10, kRadio},
        {-1, kStatic, "Length (mm)", 110, 93, 45, 8, kLabel},
        {810, kEdit, "", 155, 92, 19, 11, kEditField},
        {-1, kStatic, "Width (mm)", 111, 104, 45, 8, kLabel},
        {812, kEdit, "", 155, 103, 19, 11, kEditField},
        {-1, kButton, "Open Marker Dimensions", 93, 80, 97, 40, kGroup},
        {-1, kStatic, "Length (mm)", 107, 135, 45, 8, kLabel},
        {-1, kStatic, "Width (mm)", 107, 146, 45, 8, kLabel},
        {811, kEdit, "", 154, 134, 19, 11, kEditField},
        {813, kEdit, "", 154, 145, 19, 11, kEditField},
        {-1, kButton, "Close Marker Dimensions", 93, 120, 97, 41, kGroup},
        {800, kButton, "Label Text Color...", 99, 61, 85, 15, kPush},
     }},
};

// Brings the two ways a template can name a control class to one string. A predefined class is
// stored as a single byte and mapped to the table's name; any other class is stored by name and
// returned as it stands.
std::string ClassOf(const win16::DialogItemTemplate& item) {
  switch (item.classByte) {
    case DLGCLASS_BUTTON: return kButton;
    case DLGCLASS_EDIT: return kEdit;
    case DLGCLASS_STATIC: return kStatic;
    // A zero byte means that the class is spelled out. The name is not folded to lower case, so a
    // template that spells "Button" in full would not equal the table's "button".
    case 0: return item.className;
    // No table entry has such a text, so an unexpected class fails the comparison and the failure
    // message shows the byte.
    default: return "class byte " + std::to_string(item.classByte);
  }
}

// Loads a template the way the dialog manager will: through the module's resource calls.
bool LoadTemplate(int id, win16::DialogTemplate& out) {
  // Looks up the module that is already loaded and takes no reference to it, so nothing has to be
  // released for this handle.
  HINSTANCE kdx = GetModuleHandle("KDX");
  // The dialogs are stored under numbers, so the id is passed through MAKEINTRESOURCE rather than
  // as a text.
  HRSRC found = FindResource(kdx, MAKEINTRESOURCE(id), RT_DIALOG);
  // Leaves before anything is loaded, so there is no block to free, and out stays as the caller
  // passed it.
  if (!found) return false;
  // The same size bounds the far range and the reader below, which keeps a damaged template from
  // being read beyond its resource.
  DWORD size = SizeofResource(kdx, found);
  HGLOBAL block = LoadResource(kdx, found);
  // The lock gives a 16-bit far pointer, which host code can't dereference. ResolveFarRange turns
  // it into a host pointer for the whole span of size bytes.
  FARPTR p = LockResource(block);
  // The result is kept in a variable so that the block stays loaded until the reader is done and
  // is freed whether or not the template parsed.
  bool ok = win16::ReadDialogTemplate(static_cast<const BYTE*>(win16::ResolveFarRange(p, size)), size, out);
  FreeResource(block);
  return ok;
}

// Goes through the table and loads each dialog by id. ASSERT is used where going on would make no
// sense and ends the whole test, leaving the later dialogs unchecked; EXPECT records a difference
// and continues, so one run lists all the differing fields of a dialog.
TEST(DialogTemplates, EveryTemplateMatchesItsTable) {
  for (const Dlg& want : kDialogs) {
    SCOPED_TRACE("template " + std::to_string(want.id));
    // A new object for each dialog, so no items or texts of the previous one can stay behind and
    // satisfy a check.
    win16::DialogTemplate got;
    ASSERT_TRUE(LoadTemplate(want.id, got));
    EXPECT_EQ(got.caption, want.caption);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_EQ(got.style, kDialogStyle);
    // The font is part of the layout: dialog units are scaled from its character size, so another
    // size or face would change the pixel size of the dialog even with equal coordinates.
    EXPECT_EQ(got.pointSize, 8);
    EXPECT_EQ(got.faceName, "MS Sans Serif");
    // A template can give its menu as a number, as a name or not at all. Not an ordinal together
    // with an empty name means no menu.
    EXPECT_FALSE(got.menu.isOrdinal);
    EXPECT_EQ(got.menu.text, "");
    // An empty class name selects the system's standard dialog class.
    EXPECT_EQ(got.className, "");
    // Must be an ASSERT: the loop below indexes got.items by the length of the table, and a
    // template with fewer controls would be read past its end.
    ASSERT_EQ(got.items.size(), want.controls.size());
    for (size_t k = 0; k < want.controls.size(); ++k) {
      const Ctl& c = want.controls[k];
      const win16::DialogItemTemplate& item = got.items[k];
      // Counts from 1 and adds the text, because many controls share the id -1. The third control
      // of dialog 691, an edit field without text, is reported as control #3 "".
      SCOPED_TRACE("control #" + std::to_string(k + 1) + " \"" + c.text + "\"");
      // The cast makes the 16-bit id signed: the 0xFFFF of an unaddressed control becomes -1, as
      // in the table, instead of 65535.
      EXPECT_EQ(static_cast<int16_t>(item.id), c.id);
      EXPECT_EQ(ClassOf(item), c.cls);
      // A control's text can also be a resource number, as for an icon. Here it has to be a real
      // string, even where that string is empty.
      EXPECT_FALSE(item.text.isOrdinal);
      EXPECT_EQ(item.text.text, c.text);
      EXPECT_EQ(item.x, c.x);
      EXPECT_EQ(item.y, c.y);
      EXPECT_EQ(item.cx, c.cx);
      EXPECT_EQ(item.cy, c.cy);
      // The mismatch is printed in decimal by default, where kRadio would read 1342177289. The
      // added hexadecimal form can be compared with the constants above.
      EXPECT_EQ(item.style, c.style) << std::hex << "0x" << item.style;
      // Creation data after an item would be handed to the control's window procedure. None of
      // these controls has any.
      EXPECT_TRUE(item.extra.empty());
    }
  }
}

// Walks the module's resource table directly instead of asking for known ids, so a dialog that is
// missing from the editor's tables above shows up too.
TEST(DialogTemplates, ResourcesHoldTheSixDialogsAndTheIncludeRecordOnly) {
  std::vector<int> dialogs;
  int rcdata = 0;
  for (size_t k = 0; k < kKdxResourceCount; ++k) {
    const win16::ResourceEntry& r = kKdxResources[k];
    // 5 is the resource type number of RT_DIALOG and 10 that of RT_RCDATA.
    if (r.type == 5) dialogs.push_back(r.id);
    if (r.type == 10) ++rcdata;
  }
  // Vector equality checks the ids, their number and their order at once. The table must hold the
  // dialogs by ascending id, unlike kDialogs, and a duplicate entry would fail as well.
  EXPECT_EQ(dialogs, (std::vector<int>{689, 691, 692, 693, 694, 699}));
  // The single raw record is the one that the next test finds by name.
  EXPECT_EQ(rcdata, 1);
}

// The record names the id header with its extension, as a NUL-terminated text.
TEST(DialogTemplates, DlgincludeNamesTheIdHeader) {
  HINSTANCE kdx = GetModuleHandle("KDX");
  // This resource is stored under a name, so the text is passed directly, without MAKEINTRESOURCE.
  HRSRC found = FindResource(kdx, "DLGINCLUDE", RT_RCDATA);
  // Stops here on a failed lookup, since the calls below all need a valid resource handle.
  ASSERT_NE(found, 0);
  DWORD size = SizeofResource(kdx, found);
  HGLOBAL block = LoadResource(kdx, found);
  const char* text = static_cast<const char*>(win16::ResolveFarRange(LockResource(block), size));
  // Both strings are built with an explicit length so that the NUL takes part in the comparison.
  // "KDX_DLG.h" has 9 characters and 10 bytes with its NUL, so a resource of 9 or 11 bytes fails
  // although its visible text is the same.
  EXPECT_EQ(std::string(text, size), std::string("KDX_DLG.h", 10));
  FreeResource(block);
}

}  // namespace
