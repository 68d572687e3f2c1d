// What the layer offers beyond the Windows 3.1 API: far-pointer resolution, protection faults,
// live counts for tests, and the hooks hosts and tests set.
#pragma once

#include "win16_types.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Everything declared here is the layer's API, exported from its library.
#pragma GCC visibility push(default)

namespace win16 {

// A general protection fault: a far range that is null, freed or past its segment's limit.
class ProtectionFault : public std::runtime_error {
 public:
  ProtectionFault(const std::string& message, FARPTR address, DWORD length)
      : std::runtime_error(message), address(address), length(length) {}
  FARPTR address;
  DWORD length;
};

// The handler must not return. The default one prints the fault and ends the task, as
// Windows 3.1 did; FaultTrap makes faults throw ProtectionFault instead.
using FaultHandler = void (*)(const ProtectionFault& fault);
FaultHandler SetFaultHandler(FaultHandler handler);
[[noreturn]] void RaiseFault(FARPTR address, DWORD length, const char* what);

class FaultTrap {
 public:
  FaultTrap();
  ~FaultTrap();
  FaultTrap(const FaultTrap&) = delete;
  FaultTrap& operator=(const FaultTrap&) = delete;

 private:
  FaultHandler previous_;
};

// The host address of a far range of `bytes` bytes, checked against its segment; faults when the
// range is null, freed or beyond the limit.
void* ResolveFarRange(FARPTR address, DWORD bytes);

template <class T>
T* ResolveFar(FARPTR address, DWORD count = 1) {
  return static_cast<T*>(ResolveFarRange(address, static_cast<DWORD>(sizeof(T)) * count));
}

// Changes whenever a segment's memory is freed, replaced, shrunk or discarded.
extern uint32_t segmentGeneration;

// A far range resolved once and then reused while it and every segment stay as they were: for
// records a call reads at every step. A range that has gone bad faults as ResolveFarRange does.
class CachedRange {
 public:
  void* Resolve(FARPTR address, DWORD bytes) {
    if (!host_ || address != address_ || bytes != bytes_ || generation_ != segmentGeneration) {
      host_ = nullptr;
      void* host = ResolveFarRange(address, bytes);
      address_ = address;
      bytes_ = bytes;
      generation_ = segmentGeneration;
      host_ = host;
    }
    return host_;
  }

 private:
  void* host_ = nullptr;
  FARPTR address_ = 0;
  DWORD bytes_ = 0;
  uint32_t generation_ = 0;
};

// Blocks GlobalAlloc may still give before it fails, as a full memory fails it, and how many
// allocations then fail before it works again (-1: all); blocks -1 lifts the limit. For tests.
void SetGlobalAllocBudget(int blocks, int failures = -1);

// Bytes from `address` to the end of its segment (0 for a bad pointer, without faulting).
DWORD FarBytesAvailable(FARPTR address);

// Objects alive in the layer, for tests that check nothing was left behind.
struct LiveCounts {
  int globalBlocks;
  int gdiObjects;
  int deviceContexts;
  int windows;
  int procInstances;
  bool operator==(const LiveCounts&) const = default;
};
LiveCounts GetLiveCounts();
std::string DescribeLiveCounts(const LiveCounts& counts);

// Each layer part reports its own count.
void RegisterLiveCounter(int LiveCounts::*field, int (*counter)());

// A call into a module, opened by its export as the prologue Windows compilers gave every
// exported function. While it runs, the layer notes what is made (global blocks, DCs, GDI
// objects, saved DC states, procedure instances) and what is released. Windows frees what a task
// made when the task ends; a host that catches a fault or a stopped script goes on, so when
// the call ends by an exception the layer releases what the call made and left, newest first.
// Blocks allocated with GMEM_SHARE are handed to the host and stay.
class ModuleCall {
 public:
  ModuleCall();
  ~ModuleCall();
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;

 private:
  int uncaught_;
};

template <class R, class... A>
R CallModule(R (*body)(A...), A... args) {
  ModuleCall call;
  return body(args...);
}

// The layer's parts report what they make and release; each registers how to release its kind.
enum class MadeKind : uint8_t { SavedState, DeviceContext, GdiObject, ProcInstance, GlobalBlock };
void NoteMade(MadeKind kind, DWORD value, WORD extra = 0);
// For a saved state, every level from `extra` up goes.
void NoteGone(MadeKind kind, DWORD value, WORD extra = 0);
void RegisterReleaser(MadeKind kind, void (*release)(DWORD value, WORD extra));

// The task's module name, named by protection faults outside any module call.
void SetTaskName(const char* name);
const char* CurrentModuleName();

// Message boxes are logged. With an input driver installed a box is modal on the screen and
// the driver answers it; without one the handler answers (by default the default button).
struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  int16_t answer;
};
using MessageBoxHandler = int16_t (*)(const MessageBoxRecord& box);
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
int16_t DefaultMessageBoxAnswer(UINT type);
const std::vector<MessageBoxRecord>& MessageBoxLog();
void ClearMessageBoxLog();
void SetMessageBoxEcho(bool toStandardError);

// Input for modal loops (dialogs, message boxes, the colour chooser). The innermost loop running
// asks the installed driver to act once on its window, until the window ends. A driver that
// cannot act (no steps left, a step that does not fit what is on screen) throws ScriptError;
// the loops unwind, destroying their windows. With no driver a dialog fails at once.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InputDriver {
 public:
  virtual ~InputDriver() = default;
  virtual void Drive(HWND modalWindow) = 0;
};
InputDriver* SetInputDriver(InputDriver* driver);  // the previous one
InputDriver* GetInputDriver();

class InputDriverScope {
 public:
  explicit InputDriverScope(InputDriver& driver) : previous_(SetInputDriver(&driver)) {}
  ~InputDriverScope() { SetInputDriver(previous_); }
  InputDriverScope(const InputDriverScope&) = delete;
  InputDriverScope& operator=(const InputDriverScope&) = delete;

 private:
  InputDriver* previous_;
};

// What a modal window shows, in words: its caption and every control with id, kind, text and
// state. Script failures quote it.
std::string DescribeWindow(HWND window);

// Steps a user would take, consumed in order by whichever modal loop is innermost.
class ScriptDriver : public InputDriver {
 public:
  ScriptDriver& SetText(int16_t id, const std::string& text);
  ScriptDriver& Click(int16_t id);  // push button, check box or radio button
  ScriptDriver& Enter();
  ScriptDriver& Escape();
  ScriptDriver& Close();  // the system menu's Close
  ScriptDriver& Answer(int16_t button);  // a message box: IDOK, IDYES, IDNO, IDCANCEL...
  ScriptDriver& PickColor(COLORREF color);  // the colour chooser: select the colour, then OK
  ScriptDriver& CancelColor();
  ScriptDriver& ExpectCaption(const std::string& caption);
  ScriptDriver& ExpectText(int16_t id, const std::string& text);
  ScriptDriver& ExpectChecked(int16_t id, bool checked);
  ScriptDriver& ExpectEnabled(int16_t id, bool enabled);
  ScriptDriver& ExpectFocus(int16_t id);

  // One step a line: text ID "TEXT", click ID, enter, escape, close, answer yes|no|ok|cancel|abort|retry|
  // ignore, color R G B, cancel-color, expect-caption "TEXT", expect-text ID "TEXT",
  // expect-checked ID yes|no, expect-enabled ID yes|no, expect-focus ID; '#' starts a comment.
  // False with the line and the reason in `error`.
  bool Parse(const std::string& script, std::string* error);

  size_t Remaining() const { return steps_.size(); }
  void Drive(HWND modalWindow) override;

 private:
  enum class Kind { SetText, Click, Enter, Escape, Close, Answer, PickColor, CancelColor, Caption, Text, Checked,
                    Enabled, Focus };
  struct Step {
    Kind kind;
    int16_t id;
    std::string text;
    DWORD value;
  };
  ScriptDriver& Add(Step step);
  std::string Name(const Step& step) const;
  std::deque<Step> steps_;
  size_t taken_ = 0;
};

// Mouse and keyboard events at screen positions, as an interactive viewer feeds them; a click on
// the modal window's system-menu box closes it as the menu's Close would. When the
// queue runs dry the refill function is called; without one, or when it returns false, the
// loop fails with ScriptError.
class EventQueue : public InputDriver {
 public:
  void MouseDown(int16_t x, int16_t y);
  void MouseUp(int16_t x, int16_t y);
  void Click(int16_t x, int16_t y);
  void KeyDown(WORD virtualKey, bool shift = false);
  void Char(char c);
  void TypeText(const std::string& text);
  void SetRefill(std::function<bool(EventQueue&)> refill) { refill_ = std::move(refill); }
  size_t Pending() const { return events_.size(); }
  void Drive(HWND modalWindow) override;

 private:
  enum class EventType { MouseDown, MouseUp, Key, Char };
  struct Event {
    EventType type;
    int16_t x, y;
    WORD code;
    bool shift;
  };
  std::deque<Event> events_;
  std::function<bool(EventQueue&)> refill_;
  HWND pressed_ = 0;
};

}  // namespace win16

#pragma GCC visibility pop
