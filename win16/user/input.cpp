// Input for modal loops: keyboard handling shared by the drivers, the script driver with its
// text form, the event queue, and the words that describe what a modal window shows.
#include "win16/user/window.h"

#include "win16_layer.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace win16::user {
namespace {

// Gives 0 unless the focus is on a direct child of the modal window, so keys do not reach controls
// of another window.
HWND FocusedChildOf(HWND modal) {
  HWND focus = GetFocus();
  Window* f = FindWindowData(focus);
  return f && (f->style & WS_CHILD) && f->parent == modal ? focus : 0;
}

void ClickIfUsable(HWND control) {
  if (control && IsReachable(control)) ClickControl(control);
}

// Works on copies of the text and caret and writes them back at the end. No length limit is
// needed, as these keys can move the caret or shorten the text but not add to it.
void EditKey(HWND edit, WORD key) {
  Window* w = FindWindowData(edit);
  // With everything selected, both keys empty the field. Any other key drops the selection and
  // then acts from the stored caret.
  if (w->selectAll && (key == VK_BACK || key == VK_DELETE)) {
    SetEditText(edit, "");
    return;
  }
  w->selectAll = false;
  std::string text = w->title;
  size_t caret = std::min(w->caret, text.size());
  switch (key) {
    case VK_LEFT: if (caret > 0) --caret; break;
    case VK_RIGHT: if (caret < text.size()) ++caret; break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = text.size(); break;
    case VK_BACK:
      // Returning here sends no EN_CHANGE, since nothing was deleted.
      if (caret == 0) return;
      text.erase(--caret, 1);
      break;
    case VK_DELETE:
      if (caret == text.size()) return;
      text.erase(caret, 1);
      break;
    default: return;
  }
  // A mere caret move must not send EN_CHANGE. SetEditText leaves the caret at the end, so it is
  // set again below: Backspace in "abcd" at 2 gives "acd", where the caret goes from 3 back to 1.
  if (text != w->title) {
    SetEditText(edit, text);
    w = FindWindowData(edit);
  }
  w->caret = caret;
}

}  // namespace

// Replaces the whole text without applying the limit. The text, caret and selection are final
// before EN_CHANGE goes out, so the parent's handler reads the new state; a caller wanting the
// caret elsewhere sets it afterwards.
void SetEditText(HWND control, const std::string& text) {
  Window* w = FindWindowData(control);
  w->title = text;
  w->caret = text.size();
  w->selectAll = false;
  HWND parent = w->parent;
  NotifyCommand(parent, w->id, control, EN_CHANGE);
}

// Replaces the characters from `from` up to but not including `to` with as much of the insertion
// as the limit admits. With limit 10 and a text of 8, replacing 2 to 4 keeps 6 and leaves room for
// 4: "abcdef" is cut to "abcd" and the caret ends at 6.
void EnterEditText(HWND control, size_t from, size_t to, std::string insertion) {
  Window* w = FindWindowData(control);
  // Clamping `to` first and then `from` against it gives from <= to <= size, so the unsigned
  // subtraction below cannot wrap and substr stays in range.
  to = std::min(to, w->title.size());
  from = std::min(from, to);
  size_t kept = w->title.size() - (to - from);
  // A text set by the program may already exceed the limit; room is then 0 instead of a wrapped,
  // huge number.
  size_t room = w->textLimit > kept ? w->textLimit - kept : 0;
  bool cut = insertion.size() > room;
  if (cut) {
    insertion.resize(room);
    NotifyCommand(w->parent, w->id, control, EN_MAXTEXT);
    // The EN_MAXTEXT handler belongs to the parent and may have destroyed the control, so it is
    // looked up again.
    w = FindWindowData(control);
    // When nothing fits and nothing is to be removed, the text stays as it is and no EN_CHANGE
    // follows. A nonempty range is still deleted even if no character of the insertion fits.
    if (!w || (insertion.empty() && from == to)) return;
  }
  std::string text = w->title.substr(0, from) + insertion + w->title.substr(to);
  size_t caret = from + insertion.size();
  SetEditText(control, text);
  if ((w = FindWindowData(control))) w->caret = caret;
}

// Dialog keys are taken here before the focused control sees them; just the keys without a case of
// their own reach EditKey. Characters come separately, through TypeChar.
void PressKey(HWND modal, WORD key, bool shift) {
  HWND focus = FocusedChildOf(modal);
  switch (key) {
    case VK_TAB: {
      HWND next = GetNextDlgTabItem(modal, focus, shift ? TRUE : FALSE);
      if (!next) return;
      SetFocus(next);
      // Tabbing into an edit field selects its text, so the next character typed replaces it all.
      if (Window* w = FindWindowData(next); w->kind == WindowKind::Edit) w->selectAll = true, w->caret = w->title.size();
      return;
    }
    case VK_RETURN: {
      Window* f = FindWindowData(focus);
      bool onPush = f && (IsButtonKind(*f, BS_PUSHBUTTON) || IsButtonKind(*f, BS_DEFPUSHBUTTON));
      // Return presses the focused push button, and the dialog's default button when the focus is
      // on anything else.
      WORD id = onPush ? f->id : DefaultButtonId(modal);
      HWND button = GetDlgItem(modal, static_cast<int16_t>(id));
      // A disabled or hidden button swallows the key. If no control has the id, the command is
      // still sent, with a control handle of 0.
      if (button && !IsReachable(button)) return;
      NotifyCommand(modal, id, button, BN_CLICKED);
      return;
    }
    case VK_ESCAPE:
      // IDCANCEL is sent even when the dialog has no such button, and without testing whether the
      // button is usable.
      NotifyCommand(modal, IDCANCEL, GetDlgItem(modal, IDCANCEL), BN_CLICKED);
      return;
    case VK_SPACE:
      // In an edit field the space arrives as a character through TypeChar, so the key itself does
      // nothing there.
      if (focus && FindWindowData(focus)->kind != WindowKind::Edit) ClickIfUsable(focus);
      return;
    case VK_UP:
    case VK_DOWN:
      if (focus && FindWindowData(focus)->kind == WindowKind::Button) {
        // An arrow key clicks the button it moves to, which is how an automatic radio button
        // becomes checked. A button alone in its group is not clicked again.
        HWND next = GetNextDlgGroupItem(modal, focus, key == VK_UP ? TRUE : FALSE);
        if (next && next != focus) ClickIfUsable(next);
      }
      return;
    default:
      if (focus && FindWindowData(focus)->kind == WindowKind::Edit) EditKey(focus, key);
      return;
  }
}

// Goes through EnterEditText, so the field's limit applies. The unsigned cast lets characters from
// 0x80 up pass; as a signed char, 0xE9 would be negative and be dropped with the control
// characters.
void TypeChar(HWND modal, char c) {
  HWND focus = FocusedChildOf(modal);
  Window* w = FindWindowData(focus);
  if (!w || w->kind != WindowKind::Edit || static_cast<unsigned char>(c) < 0x20) return;
  size_t caret = std::min(w->caret, w->title.size());
  if (w->selectAll) {
    EnterEditText(focus, 0, w->title.size(), std::string(1, c));
  } else {
    EnterEditText(focus, caret, caret, std::string(1, c));
  }
}

}  // namespace win16::user

namespace win16 {

using namespace user;

namespace {

// Returns a reference to the stored pointer so that SetInputDriver can assign through it. The
// driver is not owned: nothing here deletes it.
InputDriver*& Installed() {
  static InputDriver* driver = nullptr;
  return driver;
}

// Inner quotes and backslashes are not escaped, so the result suits messages but cannot always be
// read back by Parse.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string ControlKindName(const Window& w) {
  switch (w.kind) {
    case WindowKind::Edit: return "edit";
    case WindowKind::Static: return "static";
    case WindowKind::Swatch: return "swatch";
    case WindowKind::Host: return "window of class " + Quote(w.className);
    case WindowKind::Dialog: return "dialog";
    // Leaves the switch because a button's name depends on its style, which is examined next.
    case WindowKind::Button: break;
  }
  switch (ButtonStyle(w)) {
    case BS_PUSHBUTTON: return "push button";
    case BS_DEFPUSHBUTTON: return "default push button";
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: return "check box";
    case BS_3STATE: case BS_AUTO3STATE: return "three-state check box";
    case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return "radio button";
    case BS_GROUPBOX: return "group box";
    default: return "button";
  }
}

std::string ColorText(COLORREF c) {
  // The longest result, "RGB(255,255,255)", takes 17 bytes with its NUL. Red is the low byte, so
  // 0x0000FF prints as RGB(255,0,0).
  char text[24];
  std::snprintf(text, sizeof text, "RGB(%u,%u,%u)", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

// Gives id, kind, text and states in that order, such as 5 check box "Sound" checked focused. The
// id is shown signed, so 65535 appears as -1.
std::string DescribeControl(HWND control) {
  const Window& w = *FindWindowData(control);
  std::string out = std::to_string(static_cast<int16_t>(w.id)) + " " + ControlKindName(w);
  if (w.kind == WindowKind::Swatch) {
    out += " " + ColorText(w.color);
    if (w.selected) out += " selected";
  } else {
    out += " " + Quote(w.title);
  }
  // Push buttons and group boxes hold no check. For the rest any nonzero value, the third state
  // included, reads as checked.
  if (w.kind == WindowKind::Button && ButtonStyle(w) != BS_PUSHBUTTON && ButtonStyle(w) != BS_DEFPUSHBUTTON &&
      ButtonStyle(w) != BS_GROUPBOX)
    out += w.check ? " checked" : " clear";
  if (w.style & WS_DISABLED) out += " disabled";
  if (!(w.style & WS_VISIBLE)) out += " hidden";
  if (GetFocus() == control) out += " focused";
  return out;
}

const char* ModalName(const Window& w) {
  switch (w.modal) {
    case ModalKind::MessageBox: return "message box";
    case ModalKind::ColorDialog: return "colour dialog";
    default: return "dialog";
  }
}

// Indexed by the standard ids IDOK (1) to IDNO (7). Parse matches script words against the same
// names, so changing one changes the script language. A negative id becomes a large DWORD and
// gives "?".
const char* ButtonName(DWORD id) {
  static const char* const names[] = {"?", "ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  return id < 8 ? names[id] : "?";
}

}  // namespace

// Returns the former driver so that the caller can put it back; null means none was installed.
InputDriver* SetInputDriver(InputDriver* driver) {
  InputDriver* previous = Installed();
  Installed() = driver;
  return previous;
}

InputDriver* GetInputDriver() { return Installed(); }

// Unselected swatches are counted instead of listed, to keep failure messages short: 48 swatches
// with one selected give one description and "47 other colour swatches".
std::string DescribeWindow(HWND window) {
  Window* w = FindWindowData(window);
  if (!w) return "no window";
  std::string out = std::string(ModalName(*w)) + " " + Quote(w->title);
  std::string controls;
  size_t swatches = 0;
  for (HWND child : w->children) {
    if (FindWindowData(child)->kind == WindowKind::Swatch && !FindWindowData(child)->selected) {
      ++swatches;
      continue;
    }
    controls += (controls.empty() ? "" : ", ") + DescribeControl(child);
  }
  if (swatches) controls += ", and " + std::to_string(swatches) + " other colour swatches";
  return out + (controls.empty() ? " with no controls" : " with controls: " + controls);
}

// Steps run in the order added; returning the driver itself lets calls be chained.
ScriptDriver& ScriptDriver::Add(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

ScriptDriver& ScriptDriver::SetText(int16_t id, const std::string& text) { return Add({Kind::SetText, id, text, 0}); }
ScriptDriver& ScriptDriver::Click(int16_t id) { return Add({Kind::Click, id, "", 0}); }
ScriptDriver& ScriptDriver::Enter() { return Add({Kind::Enter, 0, "", 0}); }
ScriptDriver& ScriptDriver::Escape() { return Add({Kind::Escape, 0, "", 0}); }
ScriptDriver& ScriptDriver::Close() { return Add({Kind::Close, 0, "", 0}); }
ScriptDriver& ScriptDriver::Answer(int16_t button) { return Add({Kind::Answer, button, "", 0}); }
ScriptDriver& ScriptDriver::PickColor(COLORREF color) { return Add({Kind::PickColor, 0, "", color}); }
ScriptDriver& ScriptDriver::CancelColor() { return Add({Kind::CancelColor, 0, "", 0}); }
ScriptDriver& ScriptDriver::ExpectCaption(const std::string& caption) { return Add({Kind::Caption, 0, caption, 0}); }
ScriptDriver& ScriptDriver::ExpectText(int16_t id, const std::string& text) { return Add({Kind::Text, id, text, 0}); }
// The flag travels in the step's value field as 0 or 1, the same field that holds the colour for
// PickColor.
ScriptDriver& ScriptDriver::ExpectChecked(int16_t id, bool checked) { return Add({Kind::Checked, id, "", checked}); }
ScriptDriver& ScriptDriver::ExpectEnabled(int16_t id, bool enabled) { return Add({Kind::Enabled, id, "", enabled}); }
ScriptDriver& ScriptDriver::ExpectFocus(int16_t id) { return Add({Kind::Focus, id, "", 0}); }

// Uses the verbs that Parse reads, so a failure names the step much as the script wrote it; a
// colour appears as RGB(r,g,b) instead of three separate numbers.
std::string ScriptDriver::Name(const Step& s) const {
  std::string id = std::to_string(s.id);
  switch (s.kind) {
    case Kind::SetText: return "text " + id + " " + Quote(s.text);
    case Kind::Click: return "click " + id;
    case Kind::Enter: return "enter";
    case Kind::Escape: return "escape";
    case Kind::Close: return "close";
    case Kind::Answer: return std::string("answer ") + ButtonName(static_cast<DWORD>(s.id));
    case Kind::PickColor: return "color " + ColorText(s.value);
    case Kind::CancelColor: return "cancel-color";
    case Kind::Caption: return "expect-caption " + Quote(s.text);
    case Kind::Text: return "expect-text " + id + " " + Quote(s.text);
    case Kind::Checked: return "expect-checked " + id + (s.value ? " yes" : " no");
    case Kind::Enabled: return "expect-enabled " + id + (s.value ? " yes" : " no");
    case Kind::Focus: return "expect-focus " + id;
  }
  return "?";
}

// Carries out one step per call, including the expectations, which check the window and send it no
// input. A step leaves the queue before it runs, so one that fails with ScriptError is not tried
// again.
void ScriptDriver::Drive(HWND modal) {
  if (steps_.empty())
    throw ScriptError("the script has no steps left (" + std::to_string(taken_) + " taken); on screen: " +
                      DescribeWindow(modal));
  Step s = steps_.front();
  steps_.pop_front();
  ++taken_;
  // Throws in every case, so the code after a failed test may rely on the condition: a handle is
  // nonzero and the kind is right.
  auto fail = [&](const std::string& reason) {
    throw ScriptError("step " + std::to_string(taken_) + " (" + Name(s) + "): " + reason + "; on screen: " +
                      DescribeWindow(modal));
  };
  Window* m = FindWindowData(modal);
  ModalKind kind = m->modal;
  std::string idText = std::to_string(s.id);
  // Actions pass true, since a user could not operate a hidden or disabled control; expectations
  // pass false so that they can inspect one.
  auto control = [&](bool mustBeUsable) {
    HWND c = GetDlgItem(modal, s.id);
    if (!c) fail("there is no control " + idText);
    if (mustBeUsable && !IsReachable(c))
      fail("control " + idText + " is " + (IsWindowVisible(c) ? "disabled" : "hidden"));
    return c;
  };
  switch (s.kind) {
    case Kind::SetText: {
      HWND c = control(true);
      if (!IsKind(c, WindowKind::Edit)) fail("control " + idText + " is not an edit field");
      SetFocus(c);
      // As the user would: the whole text replaced by what is entered, up to the field's limit.
      EnterEditText(c, 0, FindWindowData(c)->title.size(), s.text);
      return;
    }
    case Kind::Click: {
      HWND c = control(true);
      Window* w = FindWindowData(c);
      // Edit fields, static texts and group boxes are refused, so a wrong id in a script shows up
      // instead of passing without effect.
      if (!(w->kind == WindowKind::Button && ButtonStyle(*w) != BS_GROUPBOX) && w->kind != WindowKind::Swatch)
        fail("control " + idText + " cannot be clicked");
      ClickControl(c);
      return;
    }
    case Kind::Enter: PressKey(modal, VK_RETURN, false); return;
    case Kind::Escape: PressKey(modal, VK_ESCAPE, false); return;
    case Kind::Close:
      // Closing stands for the system menu, so a window without one cannot be closed this way.
      if (!(m->style & WS_SYSMENU)) fail("the window has no system menu");
      SendMessage(modal, WM_CLOSE, 0, 0);
      return;
    case Kind::Answer: {
      if (kind != ModalKind::MessageBox) fail("this is not a message box");
      HWND button = GetDlgItem(modal, s.id);
      if (!button) fail("the message box has no such button");
      ClickControl(button);
      return;
    }
    case Kind::PickColor: {
      if (kind != ModalKind::ColorDialog) fail("this is not the colour dialog");
      // The first reachable swatch with exactly this colour wins.
      HWND swatch = 0;
      for (HWND child : m->children) {
        Window* w = FindWindowData(child);
        if (w->kind == WindowKind::Swatch && w->color == s.value && IsReachable(child)) swatch = child;
        if (swatch) break;
      }
      if (!swatch) {
        // Without a matching swatch, this control must be present and usable; the colour then goes
        // straight to the dialog in lParam.
        HWND define = GetDlgItem(modal, 0x2C8);
        if (!define || !IsReachable(define)) fail("the colour is not among the swatches offered");
        SendMessage(modal, WM_USER + 100, 0, static_cast<LPARAM>(s.value));
      } else {
        ClickControl(swatch);
      }
      // Choosing and confirming are one step, so the script needs no separate enter.
      NotifyCommand(modal, IDOK, GetDlgItem(modal, IDOK), BN_CLICKED);
      return;
    }
    case Kind::CancelColor:
      if (kind != ModalKind::ColorDialog) fail("this is not the colour dialog");
      NotifyCommand(modal, IDCANCEL, GetDlgItem(modal, IDCANCEL), BN_CLICKED);
      return;
    case Kind::Caption:
      if (m->title != s.text) fail("the caption is " + Quote(m->title));
      return;
    case Kind::Text: {
      HWND c = control(false);
      if (FindWindowData(c)->title != s.text) fail("control " + idText + " holds " + Quote(FindWindowData(c)->title));
      return;
    }
    case Kind::Checked: {
      HWND c = control(false);
      if (!IsKind(c, WindowKind::Button)) fail("control " + idText + " is not a button");
      // Both sides are reduced to true or false, so a three-state box with the value 2 satisfies
      // yes.
      if ((FindWindowData(c)->check != 0) != (s.value != 0))
        fail("control " + idText + " is " + (FindWindowData(c)->check ? "checked" : "clear"));
      return;
    }
    case Kind::Enabled: {
      HWND c = control(false);
      if ((IsWindowEnabled(c) != 0) != (s.value != 0))
        fail("control " + idText + " is " + (IsWindowEnabled(c) ? "enabled" : "disabled"));
      return;
    }
    case Kind::Focus: {
      HWND c = control(false);
      if (GetFocus() != c) {
        Window* f = FindWindowData(GetFocus());
        fail(f ? "the focus is on control " + std::to_string(static_cast<int16_t>(f->id)) : "no control has the focus");
      }
      return;
    }
  }
}

// Reads one step per line into a local list and appends it to the pending steps after the last
// line has passed. On a bad line it returns false, describes the line in error if that is not
// null, and leaves the pending steps unchanged.
bool ScriptDriver::Parse(const std::string& script, std::string* error) {
  std::istringstream lines(script);
  std::string line;
  int number = 0;
  std::deque<Step> parsed;
  auto bad = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why + ": " + line;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream in(line);
    std::string verb;
    // Blank lines and comments are skipped after being counted, so the number in an error matches
    // the script's own lines.
    if (!(in >> verb) || verb[0] == '#') continue;
    auto readId = [&](int16_t* id) {
      long v;
      // Accepts both the signed and the unsigned way of writing a 16-bit id: 65535 and -1 give the
      // same id.
      if (!(in >> v) || v < -32768 || v > 65535) return false;
      *id = static_cast<int16_t>(v);
      return true;
    };
    auto readQuoted = [&](std::string* text) {
      in >> std::ws;
      if (in.get() != '"') return false;
      text->clear();
      // c is an int so that the byte 0xFF stays distinct from EOF.
      for (int c; (c = in.get()) != EOF;) {
        if (c == '"') return true;
        // A backslash takes the next character as it is: \" gives a quote, and \n gives the letter
        // n, not a line break.
        if (c == '\\' && (c = in.get()) == EOF) return false;
        text->push_back(static_cast<char>(c));
      }
      return false;
    };
    auto readYesNo = [&](DWORD* v) {
      std::string word;
      if (!(in >> word) || (word != "yes" && word != "no")) return false;
      *v = word == "yes";
      return true;
    };
    Step s{Kind::Enter, 0, "", 0};
    bool ok = true;
    if (verb == "text") {
      s.kind = Kind::SetText, ok = readId(&s.id) && readQuoted(&s.text);
    } else if (verb == "click") {
      s.kind = Kind::Click, ok = readId(&s.id);
    } else if (verb == "enter") {
      s.kind = Kind::Enter;
    } else if (verb == "escape") {
      s.kind = Kind::Escape;
    } else if (verb == "close") {
      s.kind = Kind::Close;
    } else if (verb == "answer") {
      std::string word;
      s.kind = Kind::Answer;
      // Stays false until a name matches. The search starts at 1, so the "?" of entry 0 is not
      // accepted as an answer.
      ok = false;
      if (in >> word)
        for (int16_t id = 1; id < 8; ++id)
          if (word == ButtonName(static_cast<DWORD>(id))) s.id = id, ok = true;
    } else if (verb == "color") {
      int r, g, b;
      s.kind = Kind::PickColor;
      // Reading into int lets 256 be refused; the cast to BYTE below would turn it into 0.
      ok = (in >> r >> g >> b) && r >= 0 && r < 256 && g >= 0 && g < 256 && b >= 0 && b < 256;
      s.value = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    } else if (verb == "cancel-color") {
      s.kind = Kind::CancelColor;
    } else if (verb == "expect-caption") {
      s.kind = Kind::Caption, ok = readQuoted(&s.text);
    } else if (verb == "expect-text") {
      s.kind = Kind::Text, ok = readId(&s.id) && readQuoted(&s.text);
    } else if (verb == "expect-checked") {
      s.kind = Kind::Checked, ok = readId(&s.id) && readYesNo(&s.value);
    } else if (verb == "expect-enabled") {
      s.kind = Kind::Enabled, ok = readId(&s.id) && readYesNo(&s.value);
    } else if (verb == "expect-focus") {
      s.kind = Kind::Focus, ok = readId(&s.id);
    } else {
      return bad("unknown step");
    }
    std::string rest;
    if (!ok) return bad("bad arguments");
    // A comment may follow a step, as in: click 3 # press it. Anything else left on the line is an
    // error.
    if (in >> rest && rest[0] != '#') return bad("unexpected text after the step");
    parsed.push_back(s);
  }
  steps_.insert(steps_.end(), parsed.begin(), parsed.end());
  return true;
}

// Coordinates are screen pixels, as Drive compares them with the windows' screen boxes.
void EventQueue::MouseDown(int16_t x, int16_t y) { events_.push_back({EventType::MouseDown, x, y, 0, false}); }
void EventQueue::MouseUp(int16_t x, int16_t y) { events_.push_back({EventType::MouseUp, x, y, 0, false}); }
// Queues two events, so it takes two calls of Drive to complete the click.
void EventQueue::Click(int16_t x, int16_t y) {
  MouseDown(x, y);
  MouseUp(x, y);
}
void EventQueue::KeyDown(WORD virtualKey, bool shift) { events_.push_back({EventType::Key, 0, 0, virtualKey, shift}); }
void EventQueue::Char(char c) {
  // The step through BYTE prevents sign extension: 0xE9 is stored as 0x00E9, not 0xFFE9.
  events_.push_back({EventType::Char, 0, 0, static_cast<WORD>(static_cast<BYTE>(c)), false});
}
void EventQueue::TypeText(const std::string& text) {
  for (char c : text) Char(c);
}

namespace {

// The right and bottom edges are outside: a box from 0 to 10 contains 9 but not 10, so adjoining
// boxes share no point.
bool Inside(const gdi::Box& box, int16_t x, int16_t y) {
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// The control of the modal window under a screen point; 0 when the point is elsewhere, on a
// window the modal one disables, or on a disabled control.
HWND HitControl(HWND modal, int16_t x, int16_t y) {
  std::vector<HWND> top = TopLevelWindows();
  // Goes from the last window to the first, so later ones count as lying on top. The first visible
  // window under the point decides, and if it is not the modal one the click is lost.
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    if (!IsWindowVisible(*it) || !Inside(ScreenBox(*it), x, y)) continue;
    if (*it != modal) return 0;
    Window* m = FindWindowData(modal);
    // Group boxes let clicks through to the controls they frame.
    for (auto c = m->children.rbegin(); c != m->children.rend(); ++c) {
      Window* w = FindWindowData(*c);
      if (IsButtonKind(*w, BS_GROUPBOX) || !IsWindowVisible(*c) || !Inside(ScreenBox(*c), x, y)) continue;
      // A disabled control absorbs the point; the search does not go on to a control beneath it.
      return IsReachable(*c) ? *c : 0;
    }
    return 0;
  }
  return 0;
}

// The system-menu box at the left of the caption bar, 18 pixels square inside the frame.
bool OnSystemMenuBox(HWND modal, int16_t x, int16_t y) {
  Window* m = FindWindowData(modal);
  // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a mere
  // border would pass a nonzero test.
  if (!m || !(m->style & WS_SYSMENU) || (m->style & WS_CAPTION) != WS_CAPTION) return false;
  gdi::Box outer = ScreenBox(modal);
  gdi::Box client = ScreenClient(modal);
  // Measured at the left edge, because at the top the caption lies between frame and client area.
  // With the outer corner at 100,50 and the client's left at 104, the frame is 4 and the box
  // covers x 104 to 121 and y 54 to 71.
  int32_t frame = client.left - outer.left;
  return Inside(gdi::Box{outer.left + frame, outer.top + frame, outer.left + frame + 18, outer.top + frame + 18}, x, y);
}

}  // namespace

void EventQueue::Drive(HWND modal) {
  // refill_ is asked when the queue has run dry, and must both return true and have added an
  // event; otherwise the call throws, as there is no input to give.
  if (events_.empty() && !(refill_ && refill_(*this) && !events_.empty()))
    throw ScriptError("the event queue is empty; on screen: " + DescribeWindow(modal));
  Event e = events_.front();
  events_.pop_front();
  switch (e.type) {
    case EventType::MouseDown:
      if (OnSystemMenuBox(modal, e.x, e.y)) {
        // Forgets any earlier press, so the coming release does not click a control.
        pressed_ = 0;
        SendMessage(modal, WM_CLOSE, 0, 0);
        return;
      }
      pressed_ = HitControl(modal, e.x, e.y);
      // An edit field reacts to the press itself and is then forgotten, so the release does not
      // click it a second time.
      if (pressed_ && IsKind(pressed_, WindowKind::Edit)) ClickControl(pressed_), pressed_ = 0;
      if (Window* w = FindWindowData(pressed_)) w->pushed = true;
      return;
    case EventType::MouseUp: {
      HWND released = HitControl(modal, e.x, e.y);
      HWND pressed = pressed_;
      // Cleared before the click is carried out, so events taken while the parent handles it start
      // with no control pressed.
      pressed_ = 0;
      if (Window* w = FindWindowData(pressed)) w->pushed = false;
      // Releasing elsewhere cancels the click, though the pushed look is removed either way.
      if (pressed && released == pressed) ClickControl(pressed);
      return;
    }
    case EventType::Key: PressKey(modal, e.code, e.shift); return;
    case EventType::Char: TypeChar(modal, static_cast<char>(e.code)); return;
  }
}

}  // namespace win16
