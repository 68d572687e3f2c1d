// Protection faults, the task's name and the current module of far calls.
#include "win16_layer.h"

#include "win16/kernel/segments.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <sys/auxv.h>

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

// The module whose code made the access: the first frame outside the layer, whether the host
// linked the module or called it through a far pointer. In the program itself, modules and the
// task share one object, so the far call being made names it.
std::string FaultingModuleName() {
  void* frames[64];
  int n = backtrace(frames, 64);
  Dl_info layer{}, program{};
  if (n <= 0 || !dladdr(reinterpret_cast<void*>(&EndTask), &layer) ||
      !dladdr(reinterpret_cast<void*>(getauxval(AT_PHDR)), &program))
    return CurrentModuleName();
  for (int i = 0; i < n; ++i) {
    Dl_info info{};
    if (!dladdr(frames[i], &info) || info.dli_fbase == layer.dli_fbase) continue;
    if (info.dli_fbase == program.dli_fbase) return CurrentModuleName();
    const char* module = ModuleNameOfCode(info.dli_fbase);
    return module ? module : Task().taskName;
  }
  return CurrentModuleName();
}

}  // namespace

FaultHandler SetFaultHandler(FaultHandler handler) {
  FaultHandler previous = Task().handler;
  Task().handler = handler ? handler : EndTask;
  return previous;
}

void RaiseFault(FARPTR address, DWORD length, const char* what) {
  std::string message = "General protection fault in module " + FaultingModuleName() + " at " +
                        Hex4(SELECTOROF(address)) + ":" + Hex4(OFFSETOF(address)) + " (" +
                        std::to_string(length) + " bytes: " + what + ")";
  Task().handler(ProtectionFault(message, address, length));
  std::abort();  // a handler that returns leaves nowhere to go
}

FaultTrap::FaultTrap() : previous_(SetFaultHandler(Rethrow)) {}
FaultTrap::~FaultTrap() { SetFaultHandler(previous_); }

const char* TaskModuleName() { return Task().taskName.c_str(); }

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
