// Control names come from two places: a table of the record field each control edits, and the
// dialog templates in KDX's resources, whose static texts label the edit fields beside them.
#include "frontend/controls.h"

#include "kdx/kdx.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <sstream>
#include <vector>

namespace kdxfront {
namespace {

// The ids of the editor's resources by name, part of KDX's interface, from its resource header.
struct IdName {
  const char* name;
  int id;
};
constexpr IdName kIds[] = {
#include "dialog_ids.inc"  // generated at build time
    {"IDOK", IDOK},
    {"IDCANCEL", IDCANCEL},
};

constexpr int IdOf(std::string_view name) {
  for (const IdName& i : kIds)
    if (name == i.name) return i.id;
  throw "a control name the resource header does not define";  // refused at compile time
}

struct Known {
  int id;
  const char* idName;
  const char* field;
};

#define C(id, field) Known{IdOf(#id), #id, field}

constexpr Known kKnown[] = {
    C(IDOK, "ok"), C(IDCANCEL, "cancel"), C(IDC_NEXT, "next"), C(IDC_PREVIOUS, "previous"),
    // Main chart dialog.
    C(IDC_HEADER_WIDTH, "widthMM"), C(IDC_HEADER_HEIGHT, "heightMM"), C(IDC_HEADER_BARS_H, "barAxis.horizontal"),
    C(IDC_HEADER_BARS_V, "barAxis.vertical"), C(IDC_HEADER_VIEW_H, "viewAngleH"), C(IDC_HEADER_VIEW_V, "viewAngleV"),
    C(IDC_HEADER_MARGIN_LEFT, "marginLeft"), C(IDC_HEADER_MARGIN_RIGHT, "marginRight"),
    C(IDC_HEADER_MARGIN_TOP, "marginTop"), C(IDC_HEADER_MARGIN_BOTTOM, "marginBottom"),
    C(IDC_HEADER_CLEAR_BACK, "clearBackground"), C(IDC_HEADER_X_AXIS, "axisH"), C(IDC_HEADER_Y_AXIS, "axisV"),
    C(IDC_HEADER_MAIN_TITLE, "mainTitle"), C(IDC_HEADER_SUBTITLE, "subTitle"), C(IDC_HEADER_LEGEND, "legends"),
    C(IDC_HEADER_BARS, "bars"), C(IDC_HEADER_POINT_SIZE, "labelPointSize"),
    C(IDC_HEADER_CHART_BACK, "chartBackColor"), C(IDC_HEADER_BAR_BACK, "barBackColor"),
    // Axis dialog.
    C(IDC_AXIS_SHOW_LINE, "showLine"), C(IDC_AXIS_ORIGIN, "origin"), C(IDC_AXIS_MAXIMUM, "maximum"),
    C(IDC_AXIS_MINIMUM, "minimum"), C(IDC_AXIS_DEPTH, "depth"), C(IDC_AXIS_PRINT_VALUES, "printValues"),
    C(IDC_AXIS_TITLE, "title"), C(IDC_AXIS_TITLE_X, "titleX"), C(IDC_AXIS_TITLE_Y, "titleY"),
    C(IDC_AXIS_LINE_COLOR, "lineColor"), C(IDC_AXIS_MAJOR_COLOR, "majorMarkerColor"),
    C(IDC_AXIS_MINOR_COLOR, "minorMarkerColor"), C(IDC_AXIS_TITLE_COLOR, "titleColor"),
    // Title dialog.
    C(IDC_TITLE_X, "x"), C(IDC_TITLE_Y, "y"), C(IDC_TITLE_TEXT, "text"), C(IDC_TITLE_BACKGROUND, "hasBackground"),
    C(IDC_TITLE_TEXT_COLOR, "textColor"), C(IDC_TITLE_BACK_COLOR, "backColor"),
    // Legend dialog.
    C(IDC_LEGEND_X, "legendX"), C(IDC_LEGEND_Y, "legendY"), C(IDC_LEGEND_NUMBER, "entry"),
    C(IDC_LEGEND_TEXT, "text"), C(IDC_LEGEND_COUNT, "legendCount"), C(IDC_LEGEND_HIDE, "legendPlace.hidden"),
    C(IDC_LEGEND_TOP, "legendPlace.top"), C(IDC_LEGEND_LEFT, "legendPlace.left"),
    C(IDC_LEGEND_RIGHT, "legendPlace.right"), C(IDC_LEGEND_BOTTOM, "legendPlace.bottom"),
    C(IDC_LEGEND_TOP_LEFT, "legendPlace.topLeft"), C(IDC_LEGEND_TOP_RIGHT, "legendPlace.topRight"),
    C(IDC_LEGEND_BOTTOM_LEFT, "legendPlace.bottomLeft"), C(IDC_LEGEND_BOTTOM_RIGHT, "legendPlace.bottomRight"),
    C(IDC_LEGEND_SPECIFIED, "legendPlace.specified"), C(IDC_LEGEND_BOX_COLOR, "legendBoxColor"),
    C(IDC_LEGEND_OUTLINE_COLOR, "outlineColor"), C(IDC_LEGEND_FILL_BRUSH, "fillBrush"),
    // Brush dialog.
    C(IDC_BRUSH_SOLID, "style.solid"), C(IDC_BRUSH_BDIAGONAL, "hatch.bdiagonal"), C(IDC_BRUSH_CROSS, "hatch.cross"),
    C(IDC_BRUSH_DIAGCROSS, "hatch.diagcross"), C(IDC_BRUSH_FDIAGONAL, "hatch.fdiagonal"),
    C(IDC_BRUSH_HORIZONTAL, "hatch.horizontal"), C(IDC_BRUSH_VERTICAL, "hatch.vertical"),
    C(IDC_BRUSH_COLOR, "color"),
    // Bar dialog.
    C(IDC_BAR_COUNT, "barCount"), C(IDC_BAR_Z, "z"), C(IDC_BAR_NUMBER, "bar"), C(IDC_BAR_LOW, "low"),
    C(IDC_BAR_HIGH, "high"), C(IDC_BAR_OPEN, "open"), C(IDC_BAR_CLOSE, "close"), C(IDC_BAR_POSITION, "position"),
    C(IDC_BAR_SAVE, "save"), C(IDC_BAR_SOLID, "solid"), C(IDC_BAR_SHADOW, "shadow"), C(IDC_BAR_WIDTH, "width"),
    C(IDC_BAR_DEPTH, "depth"), C(IDC_BAR_DESCRIPTION, "description"), C(IDC_BAR_USE_DESC_BOX, "useDescBox"),
    C(IDC_BAR_OUTLINE_COLOR, "outlineColor"), C(IDC_BAR_DESC_TEXT_COLOR, "descTextColor"),
    C(IDC_BAR_DESC_BACK_COLOR, "descBackColor"), C(IDC_BAR_LABEL_TEXT_COLOR, "labelTextColor"),
    C(IDC_BAR_OPEN_LENGTH, "openLength"), C(IDC_BAR_CLOSE_LENGTH, "closeLength"),
    C(IDC_BAR_OPEN_WIDTH, "openWidth"), C(IDC_BAR_CLOSE_WIDTH, "closeWidth"),
    C(IDC_BAR_LOW_LABEL_ON, "labelFlags.low"), C(IDC_BAR_HIGH_LABEL_ON, "labelFlags.high"),
    C(IDC_BAR_OPEN_LABEL_ON, "labelFlags.open"), C(IDC_BAR_CLOSE_LABEL_ON, "labelFlags.close"),
    C(IDC_BAR_LOW_LABEL, "lowLabel"), C(IDC_BAR_HIGH_LABEL, "highLabel"), C(IDC_BAR_OPEN_LABEL, "openLabel"),
    C(IDC_BAR_CLOSE_LABEL, "closeLabel"), C(IDC_BAR_DESC_TOP, "descPlace.high"),
    C(IDC_BAR_DESC_BOTTOM, "descPlace.low"), C(IDC_BAR_FRONT_BRUSH, "frontBrush"),
    C(IDC_BAR_SIDE_BRUSH, "sideBrush"),
};

#undef C

struct DialogName {
  int id;
  const char* name;
};
constexpr DialogName kDialogs[] = {{IdOf("IDD_HEADER"), "header"}, {IdOf("IDD_AXIS"), "axis"},
                                   {IdOf("IDD_TITLE"), "title"},   {IdOf("IDD_LEGEND"), "legend"},
                                   {IdOf("IDD_BRUSH"), "brush"},   {IdOf("IDD_KDX"), "bar"}};
constexpr int kPointerId = IdOf("IDC_POINTER");

// What a name needs of a dialog template in its 16-bit binary form: per item its rectangle,
// id, style, class byte and text.
struct Item {
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  DWORD style = 0;
  BYTE classByte = 0;  // 0x80 button, 0x81 edit, 0x82 static; 0 for a named class
  std::string text;
};

constexpr BYTE kButton = 0x80, kEdit = 0x81, kStatic = 0x82;

class TemplateReader {
 public:
  TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Read(std::vector<Item>* items) {
    DWORD style;
    BYTE count;
    int16_t skip;
    std::string text;
    if (!Dword(style) || !Byte(count) || !Short(skip) || !Short(skip) || !Short(skip) || !Short(skip)) return false;
    if (!Name(text) || !String(text) || !String(text)) return false;  // menu, class, caption
    WORD points;
    if ((style & DS_SETFONT) && (!Word(points) || !String(text))) return false;
    for (BYTE i = 0; i < count; ++i) {
      Item item;
      if (!Short(item.x) || !Short(item.y) || !Short(item.cx) || !Short(item.cy) || !Word(item.id) || !Dword(item.style))
        return false;
      if (pos_ >= size_) return false;
      if (data_[pos_] & 0x80) item.classByte = data_[pos_++];
      else if (!String(text)) return false;
      BYTE extra;
      if (!Name(item.text) || !Byte(extra) || size_ - pos_ < extra) return false;
      pos_ += extra;
      items->push_back(item);
    }
    return true;
  }

 private:
  bool Byte(BYTE& v) {
    if (pos_ >= size_) return false;
    v = data_[pos_++];
    return true;
  }
  bool Word(WORD& v) {
    if (size_ - pos_ < 2) return false;
    v = static_cast<WORD>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool Short(int16_t& v) {
    WORD w;
    return Word(w) && ((v = static_cast<int16_t>(w)), true);
  }
  bool Dword(DWORD& v) {
    WORD lo, hi;
    return Word(lo) && Word(hi) && ((v = MAKELONG(lo, hi)), true);
  }
  bool String(std::string& v) {
    v.clear();
    for (BYTE c; Byte(c);) {
      if (!c) return true;
      v += static_cast<char>(c);
    }
    return false;
  }
  // 0xFF and an ordinal, or a string; an ordinal reads as no text.
  bool Name(std::string& v) {
    WORD ordinal;
    if (pos_ < size_ && data_[pos_] == 0xFF) return ++pos_, v.clear(), Word(ordinal);
    return String(v);
  }

  const BYTE* data_;
  size_t size_, pos_ = 0;
};

struct Control {
  std::string dialog;
  int id;
  std::string idName, field, kind, label;
};

std::string Normal(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (c == ' ' && !out.empty() && out.back() != ' ') out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

const char* Kind(const Item& item) {
  if (item.classByte == kEdit) return "edit";
  if (item.classByte != kButton) return "static";
  switch (item.style & 0x0F) {
    case BS_AUTOCHECKBOX: case BS_CHECKBOX: return "check";
    case BS_AUTORADIOBUTTON: case BS_RADIOBUTTON: return "radio";
    case BS_GROUPBOX: return "group";
    default: return "button";
  }
}

// A field's label: the static text on its row to its left, else the one right above it.
std::string LabelOf(const std::vector<Item>& items, const Item& item) {
  if (item.classByte != kEdit) return item.text;
  const Item* best = nullptr;
  for (const auto& s : items) {
    if (s.classByte != kStatic || s.text.empty() || s.id == kPointerId) continue;
    bool row = s.y < item.y + item.cy && item.y < s.y + s.cy;
    if (!row || s.x >= item.x || (best && s.x <= best->x)) continue;
    // Another control between the text and the field takes the text as its own.
    bool between = false;
    for (const auto& o : items)
      if (&o != &item && o.classByte == kEdit && o.x > s.x && o.x < item.x && o.y < item.y + item.cy &&
          item.y < o.y + o.cy)
        between = true;
    if (!between) best = &s;
  }
  if (best) return best->text;
  for (const auto& s : items) {
    if (s.classByte != kStatic || s.text.empty() || s.id == kPointerId) continue;
    bool above = s.y + s.cy <= item.y + 1 && s.x < item.x + item.cx && item.x < s.x + s.cx;
    if (above && (!best || s.y > best->y)) best = &s;
  }
  return best ? best->text : "";
}

const std::vector<Control>& Controls() {
  static const std::vector<Control> controls = [] {
    std::vector<Control> out;
    HINSTANCE kdx = GetModuleHandle("KDX");
    for (const DialogName& d : kDialogs) {
      HRSRC r = kdx ? FindResource(kdx, MAKEINTRESOURCE(d.id), RT_DIALOG) : 0;
      HGLOBAL g = r ? LoadResource(kdx, r) : 0;
      FARPTR p = g ? LockResource(g) : 0;
      DWORD size = r ? SizeofResource(kdx, r) : 0;
      std::vector<Item> items;
      if (!p || !TemplateReader(win16::ResolveFar<BYTE>(p, size), size).Read(&items)) continue;
      for (const auto& item : items) {
        if (item.id == 0xFFFF || item.id == kPointerId) continue;
        Control c{d.name, item.id, "", "", Kind(item), LabelOf(items, item)};
        for (const Known& k : kKnown)
          if (k.id == item.id) c.idName = k.idName, c.field = k.field;
        out.push_back(c);
      }
      if (g) FreeResource(g);
    }
    return out;
  }();
  return controls;
}

// The ids a name may mean; several when the name does not say its dialog.
std::set<int> Matches(const std::string& name, bool quoted, std::vector<const Control*>* which) {
  std::string dialog, rest = name;
  for (const DialogName& d : kDialogs) {
    std::string prefix = std::string(d.name) + ".";
    if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size()) dialog = d.name, rest = name.substr(prefix.size());
  }
  // Labels match as shown, else without their parenthesised units ("Z Position(mm)").
  std::set<int> ids;
  for (int pass = 0; pass < 2 && ids.empty(); ++pass) {
    for (const Control& c : Controls()) {
      if (!dialog.empty() && c.dialog != dialog) continue;
      std::string label = c.label;
      if (pass == 1) label = label.substr(0, label.find('('));
      bool hit = quoted ? !label.empty() && Normal(rest) == Normal(label)
                        : pass == 0 && (rest == c.idName || Normal(rest) == Normal(c.field));
      if (hit) ids.insert(c.id), which->push_back(&c);
    }
  }
  return ids;
}

bool IsNumber(const std::string& s) {
  size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
  return i < s.size() && s.find_first_not_of("0123456789", i) == std::string::npos;
}

}  // namespace

bool ResolveControlNames(const std::string& script, std::string* out, std::string* error) {
  static const std::set<std::string> takesId = {"text", "click", "expect-text", "expect-checked", "expect-enabled",
                                                "expect-focus"};
  std::istringstream in(script);
  std::string line;
  out->clear();
  for (int number = 1; std::getline(in, line); ++number) {
    // A person's steps are few and short: bounds that keep a hostile script's steps in memory small.
    if (number > kMaxScriptSteps) {
      *error = "more than " + std::to_string(kMaxScriptSteps) + " steps";
      return false;
    }
    if (line.size() > kMaxScriptLine) {
      *error = "line " + std::to_string(number) + " is longer than " + std::to_string(kMaxScriptLine) + " characters";
      return false;
    }
    size_t a = line.find_first_not_of(" \t");
    size_t b = a == std::string::npos ? a : line.find_first_of(" \t", a);
    std::string command = a == std::string::npos ? "" : line.substr(a, b == std::string::npos ? std::string::npos : b - a);
    size_t t = b == std::string::npos ? b : line.find_first_not_of(" \t", b);
    if (!takesId.count(command) || t == std::string::npos) {
      *out += line + "\n";
      continue;
    }
    std::string name;
    size_t end;
    if (line[t] == '"') {
      end = t + 1;
      for (; end < line.size() && line[end] != '"'; ++end) {
        if (line[end] == '\\' && end + 1 < line.size()) ++end;
        name += line[end];
      }
      if (end >= line.size()) {
        *error = "line " + std::to_string(number) + ": the control's name has no closing quote";
        return false;
      }
      ++end;
    } else {
      end = line.find_first_of(" \t", t);
      name = line.substr(t, end == std::string::npos ? std::string::npos : end - t);
    }
    if (line[t] != '"' && IsNumber(name)) {
      *out += line + "\n";
      continue;
    }
    std::vector<const Control*> which;
    // A quoted name is a label as the dialog shows it; a bare one a field or an id's name.
    std::set<int> ids = Matches(name, line[t] == '"', &which);
    if (ids.empty()) {
      *error = "line " + std::to_string(number) + ": no control is named '" + name + "' ('kdx edit --controls' lists them)";
      return false;
    }
    if (ids.size() > 1) {
      std::string options;
      for (const Control* c : which) options += (options.empty() ? "" : ", ") + c->dialog + "." + c->field + " (" + std::to_string(c->id) + ")";
      *error = "line " + std::to_string(number) + ": '" + name + "' names several controls: " + options;
      return false;
    }
    *out += line.substr(0, t) + std::to_string(*ids.begin()) + (end == std::string::npos ? "" : line.substr(end)) + "\n";
  }
  return true;
}

std::string DescribeControls() {
  std::string out, dialog;
  char buf[256];
  for (const Control& c : Controls()) {
    if (c.dialog != dialog) {
      dialog = c.dialog;
      out += (out.empty() ? "" : "\n") + dialog + ":\n";
      std::snprintf(buf, sizeof buf, "  %-4s %-26s %-22s %-7s %s\n", "id", "id name", "field", "kind", "label");
      out += buf;
    }
    std::snprintf(buf, sizeof buf, "  %-4d %-26s %-22s %-7s \"%s\"\n", c.id, c.idName.c_str(), c.field.c_str(),
                  c.kind.c_str(), c.label.c_str());
    out += buf;
  }
  return out;
}

}  // namespace kdxfront
