// MessageBox: logged, optionally echoed to standard error, and answered by the current handler.
#include "win16_layer.h"
#include "win16_user.h"

#include <cstdio>

namespace win16 {
namespace {

struct MessageBoxState {
  MessageBoxHandler handler = nullptr;
  std::vector<MessageBoxRecord> log;
  bool echo = true;
};

MessageBoxState& State() {
  static MessageBoxState& state = *new MessageBoxState;
  return state;
}

const char* ButtonsName(UINT type) {
  static const char* const names[] = {"OK", "OK Cancel", "Abort Retry Ignore", "Yes No Cancel", "Yes No", "Retry Cancel"};
  UINT buttons = type & MB_TYPEMASK;
  return buttons < 6 ? names[buttons] : "OK";
}

const char* IconName(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return "stop";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "exclamation";
    case MB_ICONASTERISK: return "information";
    default: return "no";
  }
}

}  // namespace

int16_t DefaultMessageBoxAnswer(UINT type) {
  static const int16_t buttons[6][3] = {{IDOK, 0, 0},       {IDOK, IDCANCEL, 0},    {IDABORT, IDRETRY, IDIGNORE},
                                        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0}};
  UINT kind = (type & MB_TYPEMASK) < 6 ? (type & MB_TYPEMASK) : 0;
  UINT index = (type & MB_DEFMASK) >> 8;
  while (index > 0 && (index > 2 || buttons[kind][index] == 0)) --index;
  return buttons[kind][index];
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler previous = State().handler;
  State().handler = handler;
  return previous;
}

const std::vector<MessageBoxRecord>& MessageBoxLog() { return State().log; }
void ClearMessageBoxLog() { State().log.clear(); }
void SetMessageBoxEcho(bool toStandardError) { State().echo = toStandardError; }

}  // namespace win16

int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  win16::MessageBoxRecord box{owner, text ? text : "", caption ? caption : "Error", type, 0};
  auto& state = win16::State();
  box.answer = state.handler ? state.handler(box) : win16::DefaultMessageBoxAnswer(type);
  if (state.echo)
    std::fprintf(stderr, "[%s] %s (%s icon, %s)\n", box.caption.c_str(), box.text.c_str(), win16::IconName(type),
                 win16::ButtonsName(type));
  state.log.push_back(box);
  return box.answer;
}
