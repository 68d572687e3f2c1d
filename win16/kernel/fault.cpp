// Protection faults, the task's name and the current module of far calls.
#include "win16_layer.h"

#include "win16/kernel/segments.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace win16 {
namespace {

[[noreturn]] void EndTask(const ProtectionFault& fault) {
  std::fprintf(stderr, "%s\n", fault.what());
  std::fflush(stderr);
  std::_Exit(1);  // the task ends here, as Windows 3.1 ended it; no destructor runs on bad state
}

[[noreturn]] void Rethrow(const ProtectionFault& fault) { throw fault; }

struct TaskState {
  FaultHandler handler = EndTask;
  std::string taskName = "TASK";
  std::vector<std::string> moduleStack;
};

TaskState& Task() {
  static TaskState& state = *new TaskState;
  return state;
}

std::string Hex4(WORD v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

}  // namespace

FaultHandler SetFaultHandler(FaultHandler handler) {
  FaultHandler previous = Task().handler;
  Task().handler = handler ? handler : EndTask;
  return previous;
}

void RaiseFault(FARPTR address, DWORD length, const char* what) {
  std::string message = "General protection fault in module " + std::string(CurrentModuleName()) + " at " +
                        Hex4(SELECTOROF(address)) + ":" + Hex4(OFFSETOF(address)) + " (" +
                        std::to_string(length) + " bytes: " + what + ")";
  Task().handler(ProtectionFault(message, address, length));
  std::abort();  // a handler that returns leaves nowhere to go
}

FaultTrap::FaultTrap() : previous_(SetFaultHandler(Rethrow)) {}
FaultTrap::~FaultTrap() { SetFaultHandler(previous_); }

void SetTaskName(const char* name) { Task().taskName = name ? name : "TASK"; }

const char* CurrentModuleName() {
  const TaskState& t = Task();
  return t.moduleStack.empty() ? t.taskName.c_str() : t.moduleStack.back().c_str();
}

void PushModuleName(const char* name) { Task().moduleStack.emplace_back(name); }
void PopModuleName() {
  if (!Task().moduleStack.empty()) Task().moduleStack.pop_back();
}

}  // namespace win16
