// MessageBox: logged, optionally echoed to standard error, and answered by the input driver on
// the screen when one is installed, else by the current handler.
#include "win16/user/window.h"

#include "win16_gdi_layer.h"
#include "win16_layer.h"
#include "win16_user.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace win16 {
namespace {

// Shared by the functions below: MessageBox reads handler and echo and appends to log, and the
// setters at the end of the file change them. A null handler means that a box without an input
// driver gets its default answer.
struct MessageBoxState {
  MessageBoxHandler handler = nullptr;
  std::vector<MessageBoxRecord> log;
  bool echo = true;
};

// Built on first use and never deleted, so no destructor takes the log away while the program is
// still exiting.
MessageBoxState& State() {
  static MessageBoxState& state = *new MessageBoxState;
  return state;
}

// Words for the echoed line. A button type above 5 reads as OK, the same fallback that the box
// itself uses for its buttons.
const char* ButtonsName(UINT type) {
  static const char* const names[] = {"OK", "OK Cancel", "Abort Retry Ignore", "Yes No Cancel", "Yes No", "Retry Cancel"};
  UINT buttons = type & MB_TYPEMASK;
  return buttons < 6 ? names[buttons] : "OK";
}

// The default is the word "no", so that the echoed line reads "(no icon, OK)".
const char* IconName(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return "stop";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "exclamation";
    case MB_ICONASTERISK: return "information";
    default: return "no";
  }
}

// Indexed by the low type bits, 0 to 5. The order in a row is both the left-to-right order on
// screen and the numbering of default buttons, and a zero marks a place without a button.
const int16_t kButtons[6][3] = {{IDOK, 0, 0},           {IDOK, IDCANCEL, 0},  {IDABORT, IDRETRY, IDIGNORE},
                                {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},     {IDRETRY, IDCANCEL, 0}};

// The position in the table is the button id, IDOK = 1 to IDNO = 7, so the texts must stay in that
// order. An id outside that range gives an empty text.
const char* ButtonText(int16_t id) {
  static const char* const texts[] = {"", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No"};
  return id > 0 && id < 8 ? texts[id] : "";
}

BOOL MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  // The focus goes to the default button here, and FALSE tells the dialog code that the procedure
  // has set the focus itself.
  if (message == WM_INITDIALOG) {
    UINT type = user::FindWindowData(box)->boxType;
    SetFocus(GetDlgItem(box, DefaultMessageBoxAnswer(type)));
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  int16_t id = static_cast<int16_t>(wParam);
  // The text control is created with id 0xFFFF, which is -1 as an int16_t, so it must not count as
  // a button. An id with no control in the box does not end it.
  if (GetDlgItem(box, id) && id != -1) {
    EndDialog(box, id);
  } else if (id == IDCANCEL && (user::FindWindowData(box)->boxType & MB_TYPEMASK) == MB_OK) {
    // Escape closes a box that has only OK.
    EndDialog(box, IDOK);
  }
  return TRUE;
}

// A box sized to its text, centred on the screen: icon, text, then the buttons in a row.
int16_t RunMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  using namespace user;
  // Without an icon its width is 0, and the text then starts at the margin.
  const int32_t margin = 16, icon = (type & MB_ICONMASK) ? 32 : 0;
  // Message boxes speak in the system font.
  Window metrics;
  // This scratch Window carries font and base units to LabelWidth, because the text must be
  // measured before the real box exists.
  metrics.font = CreateDialogFont("System", 10);
  int16_t baseX = 8, baseY = 16;
  MeasureBaseUnits(metrics.font, &baseX, &baseY);
  metrics.baseX = baseX, metrics.baseY = baseY;
  // Lines break at newlines. An empty text yields no line at all, so the count is raised to 1
  // below.
  std::istringstream lines(text);
  int32_t textWidth = 0, lineCount = 0;
  for (std::string line; std::getline(lines, line); ++lineCount)
    textWidth = std::max<int32_t>(textWidth, LabelWidth(metrics, line, false));
  lineCount = std::max<int32_t>(lineCount, 1);
  UINT kind = (type & MB_TYPEMASK) < 6 ? (type & MB_TYPEMASK) : 0;
  // Counts entries up to the first zero: IDYES, IDNO, 0 gives 2.
  int32_t buttons = 0;
  while (buttons < 3 && kButtons[kind][buttons]) ++buttons;
  const int32_t buttonW = 64, buttonH = 24, gap = 12;
  int32_t textLeft = margin + (icon ? icon + margin : 0);
  int32_t textHeight = lineCount * baseY;
  int32_t contentH = std::max<int32_t>(icon, textHeight);
  // Three buttons take 3 * 64 + 2 * 12 = 216 pixels, so with both margins the client area is at
  // least 248 wide.
  int32_t rowW = buttons * buttonW + (buttons - 1) * gap;
  int32_t clientW = std::max<int32_t>({textLeft + textWidth + margin, rowW + 2 * margin, 160});
  int32_t clientH = margin + contentH + margin + buttonH + 12;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // A box of 1000 by 1000 is passed through ClientOfBox to learn how much the frame and caption
  // take. If the client ran from 4 to 996 across, 8 would be added to the width.
  Window probe;
  probe.style = style;
  probe.dialogFrame = true;
  gdi::Box inner = ClientOfBox(probe, gdi::Box{0, 0, 1000, 1000});
  int32_t outerW = clientW + inner.left + (1000 - inner.right), outerH = clientH + inner.top + (1000 - inner.bottom);
  DisplaySettings display = GetDisplay();
  // A box larger than the display is held at 0, so its top left corner stays on screen.
  int32_t x = std::max<int32_t>((display.width - outerW) / 2, 0), y = std::max<int32_t>((display.height - outerH) / 2, 0);
  HWND box = CreateWindowWith("#32770", caption.c_str(), style, gdi::Box{x, y, x + outerW, y + outerH}, owner, 0);
  // The window has not taken over the font yet, so it is deleted here. MessageBox then returns 0.
  if (!box) {
    DeleteObject(metrics.font);
    return 0;
  }
  Window* w = FindWindowData(box);
  w->font = metrics.font;
  w->kind = WindowKind::Dialog;
  w->modal = ModalKind::MessageBox;
  w->dialogFrame = true;
  w->internalProc = MessageBoxProc;
  w->baseX = baseX, w->baseY = baseY;
  // Read again later: by MessageBoxProc for the default button and the Escape rule, and by
  // PaintTopLevel for the icon.
  w->boxType = type;
  w->faceName = "System", w->pointSize = 10;
  // Centres the text against the icon: one line of 16 beside an icon of 32 starts at 16 + 8 = 24.
  int32_t textTop = margin + (contentH - textHeight) / 2;
  // SS_NOPREFIX keeps an ampersand in the message as a plain character, in step with the false
  // passed to LabelWidth above.
  CreateWindowWith("STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                   gdi::Box{textLeft, textTop, textLeft + textWidth + 1, textTop + textHeight}, box, 0xFFFF);
  int16_t defaultId = DefaultMessageBoxAnswer(type);
  int32_t bx = (clientW - rowW) / 2, by = margin + contentH + margin;
  for (int32_t i = 0; i < buttons; ++i, bx += buttonW + gap) {
    int16_t id = kButtons[kind][i];
    DWORD bs = id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    CreateWindowWith("BUTTON", ButtonText(id), WS_CHILD | WS_VISIBLE | WS_TABSTOP | bs,
                     gdi::Box{bx, by, bx + buttonW, by + buttonH}, box, static_cast<WORD>(id));
  }
  return RunModal(box, owner, 0);
}

}  // namespace

// The default-button bits give an index that steps back until it meets a real button. The third
// button of a Yes No box starts at 2, finds 0, and settles on 1, IDNO. The test for index > 2
// comes first, so the row is not read past its end.
int16_t DefaultMessageBoxAnswer(UINT type) {
  UINT kind = (type & MB_TYPEMASK) < 6 ? (type & MB_TYPEMASK) : 0;
  UINT index = (type & MB_DEFMASK) >> 8;
  while (index > 0 && (index > 2 || kButtons[kind][index] == 0)) --index;
  return kButtons[kind][index];
}

// Returns the handler it replaces, so a caller can put it back afterwards. Passing null goes back
// to default answers.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler previous = State().handler;
  State().handler = handler;
  return previous;
}

// A reference to the live log, not a copy: later boxes and ClearMessageBoxLog change what the
// caller sees.
const std::vector<MessageBoxRecord>& MessageBoxLog() { return State().log; }
void ClearMessageBoxLog() { State().log.clear(); }
void SetMessageBoxEcho(bool toStandardError) { State().echo = toStandardError; }

}  // namespace win16

int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  win16::MessageBoxRecord box{owner, text ? text : "", caption ? caption : "Error", type, 0};
  auto& state = win16::State();
  // Only the local owner is cleared, so the record keeps the handle that the caller passed.
  if (owner && !IsWindow(owner)) owner = 0;
  if (state.echo)
    std::fprintf(stderr, "[%s] %s (%s icon, %s)\n", box.caption.c_str(), box.text.c_str(), win16::IconName(type),
                 win16::ButtonsName(type));
  // Logged before it is answered, so a script that fails at the box still finds it in the log.
  size_t entry = state.log.size();
  state.log.push_back(box);
  // An input driver takes precedence over a handler, and the default answer is used when neither
  // is set.
  int16_t answer = win16::GetInputDriver() ? win16::RunMessageBox(owner, box.text, box.caption, type)
                   : state.handler          ? state.handler(box)
                                            : win16::DefaultMessageBoxAnswer(type);
  // The entry is found by index because the log may have grown and moved while the box was up. It
  // may also have been cleared, hence the size test.
  if (entry < state.log.size()) state.log[entry].answer = answer;
  return answer;
}
