// Parser of the resource-script subset KDX uses: DIALOG (STYLE, CAPTION, FONT, MENU, CLASS and
// the control statements) and RCDATA, with integer expressions and NOT in styles.
#include "tools/rc/script.h"

#include "tools/rc/dialog_writer.h"
#include "tools/rc/lexer.h"
#include "win16_user.h"

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace rc {

// A line of 0 or less drops the line part, so a fault that concerns a whole file reads "a.rc:
// message" and not "a.rc:0: message".
RcError::RcError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(line > 0 ? file + ":" + std::to_string(line) + ": " + message
                                  : file + ": " + message) {}

// Opened in binary so line ends and bytes above 127 reach the lexer unchanged. When the open
// fails, text keeps its old contents.
bool ReadDiskFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

namespace {

// The # operator takes the name as spelled, before macro expansion, while the cast brings signed
// and unsigned constants to the map's one value type.
#define SYMBOL(name) {#name, static_cast<uint32_t>(name)}

// Unary looks symbols up by exact spelling, unlike keywords, which are compared in upper case:
// ws_child is unknown here. A name that is missing from this table must come from a #define, which
// the lexer has replaced by the time the parser runs.
const std::map<std::string, uint32_t> kSymbols = {
    SYMBOL(WS_OVERLAPPED), SYMBOL(WS_POPUP), SYMBOL(WS_CHILD), SYMBOL(WS_MINIMIZE),
    SYMBOL(WS_VISIBLE), SYMBOL(WS_DISABLED), SYMBOL(WS_CLIPSIBLINGS), SYMBOL(WS_CLIPCHILDREN),
    SYMBOL(WS_MAXIMIZE), SYMBOL(WS_CAPTION), SYMBOL(WS_BORDER), SYMBOL(WS_DLGFRAME),
    SYMBOL(WS_VSCROLL), SYMBOL(WS_HSCROLL), SYMBOL(WS_SYSMENU), SYMBOL(WS_THICKFRAME),
    SYMBOL(WS_GROUP), SYMBOL(WS_TABSTOP), SYMBOL(WS_MINIMIZEBOX), SYMBOL(WS_MAXIMIZEBOX),
    SYMBOL(WS_OVERLAPPEDWINDOW), SYMBOL(WS_POPUPWINDOW), SYMBOL(WS_CHILDWINDOW),
    SYMBOL(DS_ABSALIGN), SYMBOL(DS_SYSMODAL), SYMBOL(DS_LOCALEDIT), SYMBOL(DS_SETFONT),
    SYMBOL(DS_MODALFRAME), SYMBOL(DS_NOIDLEMSG),
    SYMBOL(ES_LEFT), SYMBOL(ES_CENTER), SYMBOL(ES_RIGHT), SYMBOL(ES_MULTILINE),
    SYMBOL(ES_UPPERCASE), SYMBOL(ES_LOWERCASE), SYMBOL(ES_PASSWORD), SYMBOL(ES_AUTOVSCROLL),
    SYMBOL(ES_AUTOHSCROLL), SYMBOL(ES_NOHIDESEL), SYMBOL(ES_OEMCONVERT), SYMBOL(ES_READONLY),
    SYMBOL(ES_WANTRETURN),
    SYMBOL(BS_PUSHBUTTON), SYMBOL(BS_DEFPUSHBUTTON), SYMBOL(BS_CHECKBOX), SYMBOL(BS_AUTOCHECKBOX),
    SYMBOL(BS_RADIOBUTTON), SYMBOL(BS_3STATE), SYMBOL(BS_AUTO3STATE), SYMBOL(BS_GROUPBOX),
    SYMBOL(BS_USERBUTTON), SYMBOL(BS_AUTORADIOBUTTON), SYMBOL(BS_OWNERDRAW), SYMBOL(BS_LEFTTEXT),
    SYMBOL(SS_LEFT), SYMBOL(SS_CENTER), SYMBOL(SS_RIGHT), SYMBOL(SS_ICON), SYMBOL(SS_BLACKRECT),
    SYMBOL(SS_GRAYRECT), SYMBOL(SS_WHITERECT), SYMBOL(SS_BLACKFRAME), SYMBOL(SS_GRAYFRAME),
    SYMBOL(SS_WHITEFRAME), SYMBOL(SS_SIMPLE), SYMBOL(SS_LEFTNOWORDWRAP), SYMBOL(SS_NOPREFIX),
    SYMBOL(IDOK), SYMBOL(IDCANCEL), SYMBOL(IDABORT), SYMBOL(IDRETRY), SYMBOL(IDIGNORE),
    SYMBOL(IDYES), SYMBOL(IDNO),
};

#undef SYMBOL

// Styles each control statement adds, from the resource compiler's statement reference (the
// LTEXT, EDITTEXT, PUSHBUTTON, ... control pages of the resource-definition statements): every
// control gets WS_CHILD | WS_VISIBLE; LTEXT adds SS_LEFT | WS_GROUP; EDITTEXT ES_LEFT |
// WS_BORDER | WS_TABSTOP; PUSHBUTTON BS_PUSHBUTTON | WS_TABSTOP; DEFPUSHBUTTON BS_DEFPUSHBUTTON |
// WS_TABSTOP; CHECKBOX BS_CHECKBOX | WS_TABSTOP; AUTOCHECKBOX BS_AUTOCHECKBOX | WS_TABSTOP;
// AUTORADIOBUTTON BS_AUTORADIOBUTTON | WS_TABSTOP; GROUPBOX BS_GROUPBOX; CONTROL nothing more.
// A style written in the statement is added to these, and NOT takes bits away.
struct ControlKind {
  const char* keyword;
  uint8_t classByte;
  uint32_t style;
  // False makes Control go straight to the id, so EDITTEXT takes no string and no comma before it.
  bool hasText;
};

const ControlKind kControlKinds[] = {
    {"LTEXT", kClassStatic, SS_LEFT | WS_GROUP, true},
    {"EDITTEXT", kClassEdit, ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"PUSHBUTTON", kClassButton, BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", kClassButton, BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"CHECKBOX", kClassButton, BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", kClassButton, BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"AUTORADIOBUTTON", kClassButton, BS_AUTORADIOBUTTON | WS_TABSTOP, true},
    {"GROUPBOX", kClassButton, BS_GROUPBOX, true},
};

// Passed to Style as the starting value, not added afterwards, so NOT WS_VISIBLE in a statement
// can still take the bit away.
constexpr uint32_t kControlBase = WS_CHILD | WS_VISIBLE;
// A DIALOG without STYLE.
constexpr uint32_t kDialogDefault = WS_POPUP | WS_BORDER | WS_SYSMENU;

const std::pair<const char*, uint8_t> kClassNames[] = {
    {"BUTTON", kClassButton},   {"EDIT", kClassEdit},           {"STATIC", kClassStatic},
    {"LISTBOX", kClassListBox}, {"SCROLLBAR", kClassScrollBar}, {"COMBOBOX", kClassComboBox},
};

// These words are accepted and dropped; nothing of them reaches the Resource.
const char* const kMemoryOptions[] = {"PRELOAD",     "LOADONCALL", "FIXED", "MOVEABLE",
                                      "DISCARDABLE", "PURE",       "IMPURE"};

// The cast to unsigned char matters: std::toupper is undefined for the negative values that bytes
// above 127 have where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Recursive descent over the finished token list with one token of lookahead. Each method consumes
// exactly the tokens of its own construct and leaves p_ on the next one. A fault throws RcError at
// once, so there is no recovery and no partial result.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  // Moves the results out, so a Parser serves for one run.
  std::vector<Resource> Run() {
    while (Peek().kind != TokenKind::End) ResourceStatement();
    return std::move(resources_);
  }

 private:
  // The index stays in range because the stream ends in an End token and Take does not step past
  // it.
  const Token& Peek() const { return t_[p_]; }
  // The reference points into t_, which does not change after construction. Callers rely on that
  // when they keep a token for a later error message, after many more calls of Take.
  const Token& Take() {
    const Token& t = t_[p_];
    if (t.kind != TokenKind::End) ++p_;
    return t;
  }
  // The word has to be given in upper case, since only the token's side is converted. A quoted
  // "BEGIN" is a String token and does not match.
  bool IsWord(const char* word) const {
    return Peek().kind == TokenKind::Identifier && Upper(Peek().text) == word;
  }
  bool IsPunct(char c) const { return Peek().kind == TokenKind::Punct && Peek().text[0] == c; }

  // Being noreturn, it lets Control and Unary end in a call of Fail without a return value.
  [[noreturn]] void Fail(const Token& at, const std::string& message) const {
    throw RcError(at.file, at.line, message);
  }

  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case TokenKind::End: return "end of file";
      case TokenKind::String: return "string \"" + t.text + "\"";
      case TokenKind::Number: return "number " + std::to_string(t.value);
      default: return "'" + t.text + "'";
    }
  }

  void Expect(char c, const std::string& after) {
    if (!IsPunct(c))
      Fail(Peek(), std::string("expected '") + c + "' after " + after + ", found " + Describe(Peek()));
    Take();
  }

  std::string ExpectString(const std::string& what) {
    if (Peek().kind != TokenKind::String)
      Fail(Peek(), "expected " + what + " in quotes, found " + Describe(Peek()));
    return Take().text;
  }

  // A string that becomes a NUL-terminated template field cannot hold a NUL itself.
  std::string ExpectTemplateString(const std::string& what) {
    // Kept before the string is consumed, so the error names the string's own line and not that of
    // the token after it.
    const Token& at = Peek();
    std::string s = ExpectString(what);
    if (s.find('\0') != std::string::npos) Fail(at, what + " holds a NUL character");
    return s;
  }

  // In a field that may hold an ordinal, a leading 0xFF byte would be read as one.
  std::string ExpectOrdinalFreeString(const std::string& what) {
    const Token& at = Peek();
    std::string s = ExpectTemplateString(what);
    if (!s.empty() && static_cast<unsigned char>(s[0]) == 0xFF) Fail(at, what + " begins with the byte 0xFF");
    return s;
  }

  // Takes the options in any order and number, repeats included, and stops at the first other
  // token.
  void SkipMemoryOptions() {
    for (;;) {
      bool found = false;
      for (const char* option : kMemoryOptions) found = found || IsWord(option);
      if (!found) return;
      Take();
    }
  }

  void ResourceStatement() {
    const Token& nameToken = Take();
    Resource r{0, 0, "", {}};
    if (nameToken.kind == TokenKind::Number) {
      // Id 0 is refused because a zero id in Resource means that the resource goes by its name.
      if (nameToken.value == 0 || nameToken.value > 0xFFFF)
        Fail(nameToken, "resource id " + std::to_string(nameToken.value) + " out of range 1 to 65535");
      r.id = static_cast<uint16_t>(nameToken.value);
    } else if (nameToken.kind == TokenKind::Identifier || nameToken.kind == TokenKind::String) {
      // Names are stored in upper case, so "about" and "About" count as the same resource in the
      // duplicate check below.
      r.name = Upper(nameToken.text);
      if (r.name.empty()) Fail(nameToken, "empty resource name");
    } else {
      Fail(nameToken, "expected a resource name or id, found " + Describe(nameToken));
    }
    if (IsWord("DIALOG")) {
      Take();
      r.type = kTypeDialog;
      r.data = Dialog();
    } else if (IsWord("RCDATA")) {
      Take();
      r.type = kTypeRcdata;
      r.data = Rcdata();
    } else {
      Fail(Peek(), "unsupported resource type " + Describe(Peek()));
    }
    // The type is part of the key: dialog 100 gives "5/100" and RCDATA 100 gives "10/100", so both
    // may exist in one script, while a second dialog 100 fails.
    std::string key = std::to_string(r.type) + "/" + (r.id ? std::to_string(r.id) : r.name);
    if (!keys_.insert(key).second)
      Fail(nameToken, "resource " + (r.id ? std::to_string(r.id) : r.name) + " defined twice");
    resources_.push_back(std::move(r));
  }

  // BEGIN and { are interchangeable, as are END and } in AtEnd, and the two ends of a block need
  // not be of the same form.
  void Begin(const std::string& after) {
    if (!IsWord("BEGIN") && !IsPunct('{'))
      Fail(Peek(), "expected BEGIN after " + after + ", found " + Describe(Peek()));
    Take();
  }
  bool AtEnd() const { return IsWord("END") || IsPunct('}'); }

  // Parses the position and size, then options in any order up to BEGIN, then controls up to END,
  // and hands the collected DialogDef to WriteDialogTemplate. When an option is repeated, the last
  // one wins.
  std::vector<uint8_t> Dialog() {
    SkipMemoryOptions();
    DialogDef d;
    d.x = Coordinate("the x coordinate");
    Expect(',', "the x coordinate");
    d.y = Coordinate("the y coordinate");
    Expect(',', "the y coordinate");
    d.cx = Coordinate("the width");
    Expect(',', "the width");
    d.cy = Coordinate("the height");
    d.style = kDialogDefault;
    bool hasFont = false;
    const Token* styleToken = nullptr;
    while (!IsWord("BEGIN") && !IsPunct('{')) {
      const Token& option = Peek();
      if (IsWord("STYLE")) {
        Take();
        styleToken = &option;
        // Starts from 0, so a STYLE statement replaces kDialogDefault entirely instead of adding
        // to it.
        d.style = Style(0);
      } else if (IsWord("CAPTION")) {
        Take();
        d.caption = ExpectTemplateString("the caption");
      } else if (IsWord("FONT")) {
        Take();
        d.pointSize = static_cast<uint16_t>(Ranged(0, 0xFFFF, "the point size"));
        Expect(',', "the point size");
        d.faceName = ExpectTemplateString("the face name");
        hasFont = true;
      } else if (IsWord("MENU")) {
        Take();
        d.menu = Menu();
      } else if (IsWord("CLASS")) {
        Take();
        d.className = ExpectTemplateString("the class name");
      } else {
        Fail(option, "expected a dialog option or BEGIN, found " + Describe(option));
      }
    }
    // FONT is what sets DS_SETFONT, which tells a reader that the font fields follow.
    if (hasFont) d.style |= DS_SETFONT;
    // styleToken cannot be null here: kDialogDefault does not contain DS_SETFONT, so without FONT
    // the bit can come only from a STYLE statement.
    if ((d.style & DS_SETFONT) && !hasFont) Fail(*styleToken, "DS_SETFONT in STYLE without a FONT statement");
    Begin("the dialog options");
    while (!AtEnd()) {
      // Checked on each pass, because AtEnd is false at the end of the file as well; this way the
      // message names the missing END.
      if (Peek().kind == TokenKind::End) Fail(Peek(), "missing END of the dialog");
      const Token& at = Peek();
      d.controls.push_back(Control());
      // Tested after the push, so 255 controls pass and the 256th fails, reported at its own
      // keyword.
      if (d.controls.size() > 255) Fail(at, "more than 255 controls in one dialog");
    }
    Take();
    return WriteDialogTemplate(d);
  }

  // An identifier is taken as a menu name and is not looked up in kSymbols: MENU IDOK means the
  // menu named "IDOK", not menu 1. A name from a #define has already become its number and takes
  // the last branch.
  MenuName Menu() {
    MenuName m;
    if (Peek().kind == TokenKind::Identifier) {
      m.text = Upper(Take().text);
    } else if (Peek().kind == TokenKind::String) {
      m.text = Upper(ExpectOrdinalFreeString("the menu name"));
    } else {
      m.isOrdinal = true;
      m.ordinal = static_cast<uint16_t>(Ranged(1, 0xFFFF, "the menu id"));
    }
    return m;
  }

  // Handles the keyword statements in the order text (if the kind has one), id, position and size,
  // optional style. CONTROL has a different order and goes to GenericControl.
  ControlDef Control() {
    const Token& keyword = Peek();
    if (keyword.kind != TokenKind::Identifier)
      Fail(keyword, "expected a control statement or END, found " + Describe(keyword));
    std::string word = Upper(keyword.text);
    Take();
    if (word == "CONTROL") return GenericControl();
    for (const ControlKind& kind : kControlKinds) {
      if (word != kind.keyword) continue;
      ControlDef c;
      c.classByte = kind.classByte;
      if (kind.hasText) {
        c.text = ExpectOrdinalFreeString("the text of " + word);
        Expect(',', "the text");
      }
      // Negative ids wrap to 16 bits, so -1 and 65535 both give 0xFFFF.
      c.id = static_cast<uint16_t>(Ranged(-32768, 0xFFFF, "the control id"));
      Expect(',', "the control id");
      Geometry(c);
      c.style = kControlBase | kind.style;
      if (IsPunct(',')) {
        Take();
        // The statement's style works on the defaults: PUSHBUTTON with NOT WS_TABSTOP keeps
        // WS_CHILD and WS_VISIBLE and loses just the tab stop.
        c.style = Style(c.style);
      }
      return c;
    }
    Fail(keyword, "unsupported control statement " + Describe(keyword));
  }

  // CONTROL text, id, class, style, x, y, cx, cy
  ControlDef GenericControl() {
    ControlDef c;
    c.text = ExpectOrdinalFreeString("the text of CONTROL");
    Expect(',', "the text");
    c.id = static_cast<uint16_t>(Ranged(-32768, 0xFFFF, "the control id"));
    Expect(',', "the control id");
    const Token& classToken = Peek();
    if (classToken.kind != TokenKind::String && classToken.kind != TokenKind::Identifier) {
      Fail(classToken, "expected the control class, found " + Describe(classToken));
    }
    std::string name = Take().text;
    // Predefined names match in any case, quoted or bare. If none matches, classByte stays 0,
    // which the next test takes to mean a class of the program's own.
    for (const auto& [known, byte] : kClassNames) {
      if (Upper(name) == known) c.classByte = byte;
    }
    if (c.classByte == 0) {
      // A class of the program's own has to be quoted; a bare word outside kClassNames is an
      // error.
      if (classToken.kind != TokenKind::String)
        Fail(classToken, "unknown control class " + Describe(classToken));
      // In the template a class field whose first byte has the high bit set stands for a
      // predefined class, so a name may not begin with such a byte.
      if (name.empty() || (static_cast<unsigned char>(name[0]) & 0x80))
        Fail(classToken, "malformed class name");
      c.className = name;
    }
    Expect(',', "the class");
    c.style = Style(kControlBase);
    Expect(',', "the style");
    // Here the style precedes the geometry and is required, while in the keyword statements it
    // comes last and may be left out.
    Geometry(c);
    return c;
  }

  void Geometry(ControlDef& c) {
    c.x = Coordinate("the x coordinate");
    Expect(',', "the x coordinate");
    c.y = Coordinate("the y coordinate");
    Expect(',', "the y coordinate");
    c.cx = Coordinate("the width");
    Expect(',', "the width");
    c.cy = Coordinate("the height");
  }

  // Appends the items with no padding and in little-endian order, and strings without a
  // terminating NUL. The items 1, "AB", 2L give the bytes 01 00 41 42 02 00 00 00. An empty block
  // gives empty data.
  std::vector<uint8_t> Rcdata() {
    SkipMemoryOptions();
    Begin("RCDATA");
    std::vector<uint8_t> data;
    bool first = true;
    while (!AtEnd()) {
      if (Peek().kind == TokenKind::End) Fail(Peek(), "missing END of RCDATA");
      if (!first) Expect(',', "an RCDATA item");
      first = false;
      if (Peek().kind == TokenKind::String) {
        const std::string& s = Take().text;
        data.insert(data.end(), s.begin(), s.end());
        continue;
      }
      // Reset for each item, since Unary sets it at any L in the expression and does not clear it:
      // 1 + 2L takes four bytes, and a following 3 must take two again.
      sawLong_ = false;
      const Token& at = Peek();
      int64_t v = Expr();
      // A number with L is a DWORD, any other a WORD.
      int bytes = sawLong_ ? 4 : 2;
      // Bounds cover signed and unsigned words, so -1 and 65535 both write FF FF. An item with L
      // skips this test and keeps the low 32 bits of its value.
      if (!sawLong_ && (v < -32768 || v > 0xFFFF))
        Fail(at, "RCDATA word " + std::to_string(v) + " out of range; write it with L for a DWORD");
      for (int k = 0; k < bytes; ++k)
        data.push_back(static_cast<uint8_t>((static_cast<uint64_t>(v) >> (8 * k)) & 0xFF));
    }
    Take();
    return data;
  }

  // Accepts signed and unsigned spellings of the same 16 bits: -5 and 65531 both become 0xFFFB.
  uint16_t Coordinate(const std::string& what) { return static_cast<uint16_t>(Ranged(-32768, 0xFFFF, what)); }

  int64_t Ranged(int64_t low, int64_t high, const std::string& what) {
    // The first token of the expression is kept, so a range error points there even if the
    // expression runs over several lines.
    const Token& at = Peek();
    int64_t v = Expr();
    if (v < low || v > high) {
      Fail(at, what + " " + std::to_string(v) + " out of range " + std::to_string(low) + " to " +
                   std::to_string(high));
    }
    return v;
  }

  // Terms joined by |: a plain term adds its bits to value, NOT term removes them.
  uint32_t Style(uint32_t value) {
    // Terms apply from left to right, so order counts: WS_BORDER | NOT WS_BORDER ends with the bit
    // clear, NOT WS_BORDER | WS_BORDER with it set.
    for (;;) {
      if (IsWord("NOT")) {
        Take();
        // Unary and not Expr, so NOT reaches just the next term; NOT (WS_BORDER | WS_GROUP) clears
        // both bits through the parentheses.
        value &= ~static_cast<uint32_t>(Unary());
      } else {
        value |= static_cast<uint32_t>(AndExpr());
      }
      if (!IsPunct('|')) return value;
      Take();
    }
  }

  // The lowest of three precedence levels: | binds weaker than &, and & weaker than + and -. So 1
  // | 6 & 3 + 1 is 1 | (6 & 4), which is 5.
  int64_t Expr() {
    int64_t v = AndExpr();
    while (IsPunct('|')) {
      Take();
      v |= AndExpr();
    }
    return v;
  }
  int64_t AndExpr() {
    int64_t v = AddExpr();
    while (IsPunct('&')) {
      Take();
      v &= AddExpr();
    }
    return v;
  }
  // Loops instead of recursing on the right, which makes it left-associative: 10 - 3 - 2 is 5.
  int64_t AddExpr() {
    int64_t v = Unary();
    for (;;) {
      if (IsPunct('+')) {
        Take();
        v += Unary();
      } else if (IsPunct('-')) {
        Take();
        v -= Unary();
      } else {
        return v;
      }
    }
  }
  // Nesting is bounded, so no script, however deep its parentheses and signs, exhausts the stack.
  static constexpr int kMaxNesting = 256;
  // Lowers the depth again on every way out of Unary, whether by return or by exception.
  struct Nesting {
    explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    int& depth_;
  };

  int64_t Unary() {
    const Token& t = Peek();
    Nesting nesting(depth_);
    // Each sign, ~ and parenthesis costs a level, and so does the operand: -(1) reaches depth 3.
    // Long sums cost nothing, as their terms are read one after another at the same depth.
    if (depth_ > kMaxNesting) Fail(t, "expression nested deeper than " + std::to_string(kMaxNesting) + " levels");
    if (IsPunct('-')) {
      Take();
      // The result stays a negative 64-bit value, which is what lets Ranged and Rcdata compare it
      // with their lower bounds.
      return -Unary();
    }
    if (IsPunct('~')) {
      Take();
      // Complements in 32 bits and widens without a sign: ~0 is 4294967295, not -1. That suits
      // styles, but it exceeds every 16-bit range unless masked, as in ~0 & 0xFFFF.
      return static_cast<int64_t>(~static_cast<uint32_t>(Unary()));
    }
    if (IsPunct('(')) {
      Take();
      int64_t v = Expr();
      Expect(')', "the expression");
      return v;
    }
    if (t.kind == TokenKind::Number) {
      sawLong_ = sawLong_ || t.isLong;
      return Take().value;
    }
    if (t.kind == TokenKind::Identifier) {
      // Tested before the lookup, which would otherwise report NOT as an unknown symbol.
      if (Upper(t.text) == "NOT") Fail(t, "NOT is allowed only in a style");
      auto it = kSymbols.find(t.text);
      if (it == kSymbols.end()) Fail(t, "unknown symbol '" + t.text + "'");
      Take();
      return it->second;
    }
    Fail(t, "expected a number, found " + Describe(t));
  }

  std::vector<Token> t_;
  size_t p_ = 0;
  int depth_ = 0;  // expressions open in Unary
  bool sawLong_ = false;
  // Type and id or name of each resource so far, for the duplicate check.
  std::set<std::string> keys_;
  std::vector<Resource> resources_;
};

}  // namespace

// Tokenizing finishes before parsing starts, so a fault that the lexer finds late in the script is
// thrown ahead of a parse error on an earlier line.
std::vector<Resource> CompileScript(const std::string& path, const FileReader& read) {
  return Parser(TokenizeScript(path, read)).Run();
}

}  // namespace rc
