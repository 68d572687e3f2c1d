// The resource compiler on small scripts: statement defaults, directives, expressions, RCDATA
// and its error messages. Templates are read back with the platform's own reader.
#include "tools/rc/dialog_writer.h"
#include "tools/rc/emit.h"
#include "tools/rc/script.h"
#include "win16/user/dialog_template.h"
#include "win16_user.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Files = std::map<std::string, std::string>;

// The map stands in for the disk: the compiler asks the lambda for a file by its path, the main
// script included, and false makes it report a file it cannot open. Paths are looked up exactly,
// so a script in dir/ that includes "ids.h" needs the key dir/ids.h.
std::vector<rc::Resource> Compile(const Files& files, const std::string& main = "main.rc") {
  return rc::CompileScript(main, [&files](const std::string& path, std::string& text) {
    auto it = files.find(path);
    if (it == files.end()) return false;
    text = it->second;
    return true;
  });
}

// Turns the outcome into text that one EXPECT_EQ can compare. A script that compiles when it
// should not gives "no error" and so fails the comparison; an exception of another type is not
// caught here and fails the test by itself.
std::string ErrorOf(const Files& files) {
  try {
    Compile(files);
  } catch (const rc::RcError& e) {
    return e.what();
  }
  return "no error";
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. A failed read is
// recorded and the caller still gets d, with whatever the reader put into it.
win16::DialogTemplate ReadDialog(const rc::Resource& r) {
  win16::DialogTemplate d;
  EXPECT_EQ(r.type, rc::kTypeDialog);
  EXPECT_TRUE(win16::ReadDialogTemplate(r.data.data(), r.data.size(), d));
  return d;
}

// One control line inside a minimal dialog.
win16::DialogItemTemplate CompileControl(const std::string& line) {
  std::vector<rc::Resource> r = Compile({{"main.rc", "1 DIALOG 0, 0, 100, 50\nBEGIN\n" + line + "\nEND\n"}});
  // With at(), a script that yields no resource ends in an exception instead of a read past the
  // end of the vector.
  win16::DialogTemplate d = ReadDialog(r.at(0));
  EXPECT_EQ(d.items.size(), 1u);
  // The count above is a non-fatal check, so an empty list can get here; a default item then lets
  // the caller's comparisons go on without an index out of range.
  return d.items.empty() ? win16::DialogItemTemplate{} : d.items[0];
}

TEST(ResourceCompiler, EachStatementAddsItsDefaultStyles) {
  struct Case {
    const char* line;
    BYTE classByte;
    DWORD style;
  };
  // The expected styles build on these two bits, except where NOT WS_VISIBLE takes one away. The
  // LTEXT row with two NOTs loses WS_GROUP as well, and since SS_LEFT is zero, WS_CHILD is all
  // that remains.
  const DWORD base = WS_CHILD | WS_VISIBLE;
  const Case cases[] = {
      {"LTEXT \"t\", 5, 1, 2, 3, 4", DLGCLASS_STATIC, base | SS_LEFT | WS_GROUP},
      {"EDITTEXT 5, 1, 2, 3, 4", DLGCLASS_EDIT, base | ES_LEFT | WS_BORDER | WS_TABSTOP},
      {"PUSHBUTTON \"t\", 5, 1, 2, 3, 4", DLGCLASS_BUTTON, base | BS_PUSHBUTTON | WS_TABSTOP},
      {"DEFPUSHBUTTON \"t\", 5, 1, 2, 3, 4", DLGCLASS_BUTTON, base | BS_DEFPUSHBUTTON | WS_TABSTOP},
      {"CHECKBOX \"t\", 5, 1, 2, 3, 4", DLGCLASS_BUTTON, base | BS_CHECKBOX | WS_TABSTOP},
      {"AUTOCHECKBOX \"t\", 5, 1, 2, 3, 4", DLGCLASS_BUTTON, base | BS_AUTOCHECKBOX | WS_TABSTOP},
      {"AUTORADIOBUTTON \"t\", 5, 1, 2, 3, 4", DLGCLASS_BUTTON, base | BS_AUTORADIOBUTTON | WS_TABSTOP},
      {"GROUPBOX \"t\", 5, 1, 2, 3, 4", DLGCLASS_BUTTON, base | BS_GROUPBOX},
      {"CONTROL \"t\", 5, \"Static\", SS_RIGHT, 1, 2, 3, 4", DLGCLASS_STATIC, base | SS_RIGHT},
      // A written style adds to the defaults; NOT takes bits away, defaults included.
      {"EDITTEXT 5, 1, 2, 3, 4, ES_AUTOHSCROLL | WS_DISABLED", DLGCLASS_EDIT,
       base | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_DISABLED},
      {"AUTORADIOBUTTON \"t\", 5, 1, 2, 3, 4, NOT WS_TABSTOP", DLGCLASS_BUTTON, base | BS_AUTORADIOBUTTON},
      {"LTEXT \"t\", 5, 1, 2, 3, 4, NOT WS_GROUP | NOT WS_VISIBLE", DLGCLASS_STATIC, WS_CHILD},
      {"CONTROL \"t\", 5, button, BS_AUTORADIOBUTTON | NOT WS_VISIBLE, 1, 2, 3, 4", DLGCLASS_BUTTON,
       WS_CHILD | BS_AUTORADIOBUTTON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    win16::DialogItemTemplate item = CompileControl(c.line);
    EXPECT_EQ(item.classByte, c.classByte);
    // Compares the whole style, so a bit too many fails just as a missing one does; the
    // hexadecimal output shows which.
    EXPECT_EQ(item.style, c.style) << std::hex << item.style;
    // The rows share the id 5 and the rectangle 1, 2, 3, 4. The five values differ, so a statement
    // that mixed up its arguments would show: CONTROL has class and style between the id and the
    // rectangle, and EDITTEXT has no text.
    EXPECT_EQ(item.id, 5);
    EXPECT_EQ(item.x, 1);
    EXPECT_EQ(item.y, 2);
    EXPECT_EQ(item.cx, 3);
    EXPECT_EQ(item.cy, 4);
  }
}

TEST(ResourceCompiler, ControlWithAnUnknownClassNamesIt) {
  win16::DialogItemTemplate item = CompileControl("CONTROL \"Go\", -1, \"MyGauge\", 0x12, 1, 2, 3, 4");
  // A class byte of zero says that the class is given by name, in className.
  EXPECT_EQ(item.classByte, 0);
  EXPECT_EQ(item.className, "MyGauge");
  // The id is 16 bits wide, so -1 in the script is read back as 0xFFFF.
  EXPECT_EQ(item.id, 0xFFFF);
  EXPECT_EQ(item.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | 0x12));
  EXPECT_EQ(item.text.text, "Go");
}

TEST(ResourceCompiler, DialogHeaderFromItsOptions) {
  // The whole dialog stands on one line, so this also shows that statements need no line ends
  // between them.
  std::vector<rc::Resource> plain = Compile({{"main.rc", "7 DIALOG 1, 2, 3, 4 BEGIN END"}});
  win16::DialogTemplate d = ReadDialog(plain.at(0));
  EXPECT_EQ(d.style, static_cast<DWORD>(WS_POPUP | WS_BORDER | WS_SYSMENU));  // no STYLE
  EXPECT_EQ(d.caption, "");
  EXPECT_TRUE(d.items.empty());

  // Here { } takes the place of BEGIN and END. A doubled quote inside a string stands for a single
  // one, so the caption reads Say "hi".
  std::vector<rc::Resource> full = Compile({{"main.rc",
                                             "7 DIALOG DISCARDABLE 10, 20, 300, 400\n"
                                             "STYLE WS_POPUP | WS_CAPTION\n"
                                             "CAPTION \"Say \"\"hi\"\"\"\n"
                                             "FONT 10, \"Arial\"\n"
                                             "MENU 3\n"
                                             "{\n}\n"}});
  d = ReadDialog(full.at(0));
  EXPECT_EQ(full[0].id, 7);
  EXPECT_EQ(d.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_SETFONT));  // FONT sets DS_SETFONT
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.cy, 400);
  EXPECT_EQ(d.caption, "Say \"hi\"");
  EXPECT_EQ(d.pointSize, 10);
  EXPECT_EQ(d.faceName, "Arial");
  // A bare number after MENU is stored as an ordinal, not as the text "3".
  EXPECT_TRUE(d.menu.isOrdinal);
  EXPECT_EQ(d.menu.ordinal, 3);
}

TEST(ResourceCompiler, IncludedDefinesNameIdsAndValues) {
  // The defines serve as a resource id, as parts of sums and as a whole style expression.
  // EDIT_STYLE carries operators and a NOT with it, so it has to act on the defaults of the
  // statement that uses it.
  const Files files = {
      {"dir/main.rc",
       "/* the ids\n   come from the header */\n"
       "#include \"ids.h\"\n"
       "#include \"ids.h\"  // a second include of a #pragma once file is skipped\n"
       "IDD_MAIN DIALOG 0, 0, 10, 10\n"
       "BEGIN\n"
       "  LTEXT \"a//b\", ID_BASE + 2, LEFT, (LEFT - 1), 3, 4\n"
       "  EDITTEXT ID_EDIT, 0, 0, 1, 1, EDIT_STYLE\n"
       "END\n"},
      {"dir/ids.h",
       "#pragma once\n"
       "#define IDD_MAIN 691\n"
       "#define ID_BASE 700\n"
       "#define ID_EDIT (ID_BASE + \\\n  10)\n"
       "#define LEFT 8\n"
       "#define EDIT_STYLE ES_AUTOHSCROLL | NOT WS_BORDER\n"},
  };
  std::vector<rc::Resource> r = Compile(files, "dir/main.rc");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].id, 691);
  win16::DialogTemplate d = ReadDialog(r[0]);
  ASSERT_EQ(d.items.size(), 2u);
  // Two slashes inside quotes are text and do not start a comment.
  EXPECT_EQ(d.items[0].text.text, "a//b");
  // ID_BASE + 2 is 700 + 2. Below, LEFT gives x = 8 and (LEFT - 1) gives y = 7, and ID_EDIT is 700
  // + 10 = 710, its define being continued past a line end by the backslash.
  EXPECT_EQ(d.items[0].id, 702);
  EXPECT_EQ(d.items[0].x, 8);
  EXPECT_EQ(d.items[0].y, 7);
  EXPECT_EQ(d.items[1].id, 710);
  // WS_BORDER, a default of EDITTEXT, is gone through the NOT in EDIT_STYLE, while the default
  // WS_TABSTOP stays.
  EXPECT_EQ(d.items[1].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL));
}

TEST(ResourceCompiler, RcdataWritesStringsWordsAndDwords) {
  std::vector<rc::Resource> r = Compile(
      {{"main.rc", "DlgInclude RCDATA DISCARDABLE\nBEGIN\n  \"ab\\0\", 0x1234, -1, 0x10000L\nEND\n"}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].type, rc::kTypeRcdata);
  // A resource known by name has the id 0.
  EXPECT_EQ(r[0].id, 0);
  EXPECT_EQ(r[0].name, "DLGINCLUDE");  // names are upper case
  // The string gives three bytes, its written \0 included and no terminator added. 0x1234 and -1
  // are words, low byte first: 34 12 and FF FF. The L makes 0x10000 a DWORD: 00 00 01 00. Nothing
  // pads the odd length of the string.
  EXPECT_EQ(r[0].data, (std::vector<uint8_t>{'a', 'b', 0, 0x34, 0x12, 0xFF, 0xFF, 0, 0, 1, 0}));
}

// Expressions of any depth end in an error, not in a stack overflow.
TEST(ResourceCompiler, DeepExpressionsAreRefused) {
  struct Case {
    const char* name;
    std::string expression;
  };
  const Case cases[] = {
      {"parentheses", std::string(10000, '(') + "1" + std::string(10000, ')')},
      {"minus signs", std::string(10000, '-') + "1"},
      {"complements", std::string(10000, '~') + "1"},
      {"signs and parentheses mixed, after NOT", "WS_CHILD | NOT " + [] {
         // Each round nests a sign, a parenthesis and a complement, so a limit kept separately for
         // one kind of nesting would not be enough to pass. Only the parentheses need closing,
         // hence 4000 of them at the end.
         std::string s;
         for (int i = 0; i < 4000; ++i) s += "-(~";
         return s + "1" + std::string(4000, ')');
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expression stands on the second line, which is the line the message has to name.
    Files files{{"main.rc", "1 DIALOG 0, 0, 10, 10\nSTYLE " + c.expression + "\nBEGIN\nEND\n"}};
    EXPECT_EQ(ErrorOf(files), "main.rc:2: expression nested deeper than 256 levels");
  }
  // The counterpart of the refusals: 200 levels are below the limit of 256 and must still compile.
  Files shallow{{"main.rc", "1 DIALOG 0, 0, 10, 10\nSTYLE " + std::string(200, '(') + "1" + std::string(200, ')') +
                                "\nBEGIN\nEND\n"}};
  EXPECT_EQ(Compile(shallow).size(), 1u);
}

TEST(ResourceCompiler, ErrorsNameFileAndLine) {
  struct Case {
    // Each case brings its own set of files, so that an error inside an include can be told from
    // one in the main script, and an empty set can test a main script that does not exist.
    Files files;
    const char* message;
  };
  const std::string head = "1 DIALOG 0, 0, 10, 10\nBEGIN\n";
  const Case cases[] = {
      {{{"main.rc", head + "  LTEXT \"a\", 1, 0, 0, 1, 1, WS_FOO\nEND\n"}},
       "main.rc:3: unknown symbol 'WS_FOO'"},
      {{{"main.rc", head + "  LTEXT \"a\" 1, 0, 0, 1, 1\nEND\n"}},
       "main.rc:3: expected ',' after the text, found number 1"},
      {{{"main.rc", head + "  LTEXT \"a\", 1, 0, 70000, 1, 1\nEND\n"}},
       "main.rc:3: the y coordinate 70000 out of range -32768 to 65535"},
      {{{"main.rc", head + "  LISTBOX 1, 0, 0, 1, 1\nEND\n"}},
       "main.rc:3: unsupported control statement 'LISTBOX'"},
      {{{"main.rc", head + "  LTEXT \"open, 1, 0, 0, 1, 1\nEND\n"}}, "main.rc:3: unterminated string"},
      {{{"main.rc", head + "  LTEXT \"a\", NOT 1, 0, 0, 1, 1\nEND\n"}},
       "main.rc:3: NOT is allowed only in a style"},
      {{{"main.rc", head + "  LTEXT \"a\", 1, 0, 0, 1, 1\n"}}, "main.rc:4: missing END of the dialog"},
      {{{"main.rc", "#include \"missing.h\"\n"}}, "main.rc:1: cannot open include file 'missing.h'"},
      {{{"main.rc", "\n#include \"ids.h\"\n"}, {"ids.h", "#define A 1\n\n#define A 2\n"}},
       "ids.h:3: 'A' redefined with another value"},
      {{{"main.rc", "#if 1\n"}}, "main.rc:1: unsupported directive #if"},
      {{{"main.rc", "1 DIALOG 0, 0, 1, 1 BEGIN END\n\n1 DIALOG 0, 0, 1, 1 BEGIN END\n"}},
       "main.rc:3: resource 1 defined twice"},
      {{{"main.rc", "1 MENU BEGIN END\n"}}, "main.rc:1: unsupported resource type 'MENU'"},
      {{{"main.rc", "1 DIALOG 0, 0, 1, 1\nSTYLE DS_SETFONT\nBEGIN END\n"}},
       "main.rc:2: DS_SETFONT in STYLE without a FONT statement"},
      {{{"main.rc", "1 DIALOG 0, 0, 1, 1\n/* never\nclosed\n"}}, "main.rc:2: unterminated comment"},
      {{{"main.rc", "X RCDATA BEGIN 70000 END\n"}},
       "main.rc:1: RCDATA word 70000 out of range; write it with L for a DWORD"},
      {{{"main.rc", "0 DIALOG 0, 0, 1, 1 BEGIN END\n"}}, "main.rc:1: resource id 0 out of range 1 to 65535"},
      {{{"main.rc", head + "  PUSHBUTTON \"\\xFFx\", 1, 0, 0, 1, 1\nEND\n"}},
       "main.rc:3: the text of PUSHBUTTON begins with the byte 0xFF"},
      {{}, "main.rc: cannot open file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ErrorOf(c.files), c.message);
  }
}

TEST(ResourceCompiler, MoreThan255ControlsAreRefusedAtTheFirstExtraOne) {
  std::string script = "1 DIALOG 0, 0, 10, 10\nBEGIN\n";
  for (int k = 0; k < 256; ++k) script += "  LTEXT \"a\", 1, 0, 0, 1, 1\n";
  script += "END\n";
  EXPECT_EQ(ErrorOf({{"main.rc", script}}), "main.rc:258: more than 255 controls in one dialog");
}

// Whatever the writer is given, the platform's reader gives back: random headers and controls,
// strings of any byte but NUL (and no leading 0xFF where an ordinal may stand).
TEST(ResourceCompiler, WriterAndReaderAgreeOnRandomTemplates) {
  // The fixed seed makes the sequence the same on each run, so the round named in a failure can be
  // repeated.
  std::mt19937 random(8);
  auto word = [&random] { return static_cast<uint16_t>(random() & 0xFFFF); };
  auto text = [&random](bool ordinalField) {
    std::string s(random() % 12, ' ');
    // Values run from 1 to 255: a NUL would end the string early in the template and the rest
    // would be lost to the reader.
    for (char& c : s) c = static_cast<char>(1 + random() % 255);
    if (ordinalField && !s.empty() && static_cast<unsigned char>(s[0]) == 0xFF) s[0] = 'x';
    return s;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    rc::DialogDef d;
    // The style is random in all its bits, DS_SETFONT among them. Point size and face name are
    // filled in regardless, so rounds without that bit check that the writer leaves the font out.
    d.style = static_cast<uint32_t>(random());
    d.x = word(), d.y = word(), d.cx = word(), d.cy = word();
    d.menu.isOrdinal = random() % 2;
    d.menu.ordinal = word();
    // The text may come out empty, which covers a dialog without a menu.
    if (!d.menu.isOrdinal) d.menu.text = text(true);
    d.className = text(false);
    d.caption = text(false);
    d.pointSize = word();
    d.faceName = text(false);
    d.controls.resize(random() % 6);
    for (rc::ControlDef& c : d.controls) {
      c.x = word(), c.y = word(), c.cx = word(), c.cy = word(), c.id = word();
      c.style = static_cast<uint32_t>(random());
      // Half of the controls get a class byte from 0x80 to 0x85; the others get 0 and a class
      // name.
      c.classByte = static_cast<uint8_t>(random() % 2 ? 0x80 + random() % 6 : 0);
      // The leading C keeps the name from being empty and its first byte below 0x80, so it cannot
      // be taken for a class byte.
      if (c.classByte == 0) c.className = "C" + text(false);
      c.text = text(true);
    }
    std::vector<uint8_t> bytes = rc::WriteDialogTemplate(d);
    win16::DialogTemplate t;
    // Stops the test here, since comparing a template that was not read would only add noise.
    ASSERT_TRUE(win16::ReadDialogTemplate(bytes.data(), bytes.size(), t));
    EXPECT_EQ(t.style, d.style);
    // The reader's coordinates are signed and the writer's are not, so the cast brings them back
    // to the same 16 bits: 0xFFFF is read as -1 and compares as 0xFFFF again.
    EXPECT_EQ(static_cast<uint16_t>(t.x), d.x);
    EXPECT_EQ(static_cast<uint16_t>(t.cy), d.cy);
    EXPECT_EQ(t.menu.isOrdinal, d.menu.isOrdinal);
    // The ordinal was filled in even for a menu given by text, where it is not written; such
    // rounds compare 0 with 0.
    EXPECT_EQ(t.menu.isOrdinal ? t.menu.ordinal : 0, d.menu.isOrdinal ? d.menu.ordinal : 0);
    EXPECT_EQ(t.menu.text, d.menu.text);
    EXPECT_EQ(t.className, d.className);
    EXPECT_EQ(t.caption, d.caption);
    const bool font = d.style & DS_SETFONT;
    EXPECT_EQ(t.pointSize, font ? d.pointSize : 0);
    EXPECT_EQ(t.faceName, font ? d.faceName : "");
    // Must stop on a mismatch, because the loop indexes t.items by the number of controls written.
    ASSERT_EQ(t.items.size(), d.controls.size());
    for (size_t k = 0; k < d.controls.size(); ++k) {
      const rc::ControlDef& c = d.controls[k];
      const win16::DialogItemTemplate& item = t.items[k];
      EXPECT_EQ(static_cast<uint16_t>(item.x), c.x);
      EXPECT_EQ(static_cast<uint16_t>(item.y), c.y);
      EXPECT_EQ(static_cast<uint16_t>(item.cx), c.cx);
      EXPECT_EQ(static_cast<uint16_t>(item.cy), c.cy);
      EXPECT_EQ(item.id, c.id);
      EXPECT_EQ(item.style, c.style);
      EXPECT_EQ(item.classByte, c.classByte);
      EXPECT_EQ(item.className, c.className);
      // Holds because text(true) lets no string begin with 0xFF, the byte that marks an ordinal.
      EXPECT_FALSE(item.text.isOrdinal);
      EXPECT_EQ(item.text.text, c.text);
    }
  }
}

TEST(ResourceCompiler, EmittedTableListsEveryResource) {
  std::vector<rc::Resource> r = {{rc::kTypeDialog, 691, "", {1, 2}},
                                 {rc::kTypeRcdata, 0, "DLGINCLUDE", {0xAB}}};
  std::string source = rc::EmitResourceTable(r, "kdx.rc");
  // A row holds type, id, name, array and byte count. The empty name turns into nullptr, and the
  // arrays are numbered in the order of the resources.
  EXPECT_NE(source.find("{5, 691, nullptr, kResource0, 2},"), std::string::npos) << source;
  EXPECT_NE(source.find("{10, 0, \"DLGINCLUDE\", kResource1, 1},"), std::string::npos) << source;
  EXPECT_NE(source.find("0x01, 0x02,"), std::string::npos) << source;
  // The same prefix appears for "x.rc" below, so the names in the table do not follow the script's
  // name.
  EXPECT_NE(source.find("kKdxResourceCount = 2;"), std::string::npos) << source;
  // An empty table still declares an array, which C++ needs at least one element for.
  EXPECT_NE(rc::EmitResourceTable({}, "x.rc").find("kKdxResources[1] = {\n};"), std::string::npos);
}

}  // namespace
