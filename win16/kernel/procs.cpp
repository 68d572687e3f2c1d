// Far code pointers: host functions and module exports behind code selectors, and procedure
// instances bound to an instance handle.
#include "win16/kernel/segments.h"

#include "win16_layer.h"

#include <deque>
#include <map>
#include <utility>

namespace win16 {

const char* ModuleNameOfInstance(HINSTANCE instance);

namespace {

constexpr size_t kSlotsPerSegment = 0x4000;  // offsets are slot * 4
// Freed procedure instances wait this long before their slot is given again, so a stale one
// still faults for a while and a host that makes one per call does not grow without end.
constexpr size_t kFreedBeforeReuse = 256;

struct ProcTable {
  std::vector<WORD> codeSelectors;
  std::map<std::pair<void (*)(), HINSTANCE>, FARPROC> byFunction;
  std::deque<FARPROC> freedInstances;  // oldest first
  int instances = 0;
};

ProcTable& Procs() {
  static ProcTable& table = *new ProcTable;
  return table;
}

int CountInstances() { return Procs().instances; }
const bool kRegistered = (RegisterLiveCounter(&LiveCounts::procInstances, CountInstances), true);

void ReleaseInstance(DWORD proc, WORD) { FreeProcInstance(proc); }
const bool kReleaserRegistered = (RegisterReleaser(MadeKind::ProcInstance, ReleaseInstance), true);

FARPROC NewSlot(const ProcSlot& slot) {
  ProcTable& t = Procs();
  Segment* seg = t.codeSelectors.empty() ? nullptr : FindSegment(t.codeSelectors.back());
  if (!seg || seg->procs.size() >= kSlotsPerSegment) {
    WORD selector = AllocateSelector(true);
    if (!selector) return 0;
    t.codeSelectors.push_back(selector);
    seg = FindSegment(selector);
    seg->procs.emplace_back();  // offset 0 stays unused, so no code pointer is a selector alone
  }
  seg->procs.push_back(slot);
  return MAKELP(t.codeSelectors.back(), static_cast<WORD>((seg->procs.size() - 1) * 4));
}

ProcSlot* FindSlot(FARPROC proc) {
  Segment* seg = FindSegment(SELECTOROF(proc));
  if (!seg || !seg->code || OFFSETOF(proc) % 4) return nullptr;
  size_t index = OFFSETOF(proc) / 4;
  if (index == 0 || index >= seg->procs.size() || !seg->procs[index].alive) return nullptr;
  return &seg->procs[index];
}

}  // namespace

FARPROC RegisterProc(const ProcEntry& entry, HINSTANCE owner) {
  auto key = std::make_pair(entry.fn, owner);
  auto found = Procs().byFunction.find(key);
  if (found != Procs().byFunction.end() && FindSlot(found->second)) return found->second;
  FARPROC proc = NewSlot(ProcSlot{entry, owner, 0, 0, true});
  Procs().byFunction[key] = proc;
  return proc;
}

void ReleaseModuleProcs(HINSTANCE owner) {
  ProcTable& t = Procs();
  for (auto it = t.byFunction.begin(); it != t.byFunction.end();) {
    if (it->first.second == owner && owner != 0) {
      if (ProcSlot* slot = FindSlot(it->second)) slot->alive = false;
      it = t.byFunction.erase(it);
    } else {
      ++it;
    }
  }
}

void (*ResolveProc(FARPROC proc, const std::type_info& type))() {
  ProcSlot* slot = FindSlot(proc);
  if (!slot) RaiseFault(proc, 0, "call through a code pointer that names no procedure");
  if (slot->target) {
    slot = FindSlot(slot->target);
    if (!slot) RaiseFault(proc, 0, "procedure instance of a procedure that is gone");
  }
  if (*slot->entry.type != type) RaiseFault(proc, 0, "call with arguments the procedure does not take");
  return slot->entry.fn;
}

ModuleCallScope::ModuleCallScope(FARPROC proc) {
  ProcSlot* slot = FindSlot(proc);
  if (slot && slot->target) slot = FindSlot(slot->target);
  const char* name = slot ? ModuleNameOfInstance(slot->owner) : nullptr;
  // A procedure of no module is the task's own code, even when a module calls it.
  PushModuleName(name ? name : TaskModuleName());
}

ModuleCallScope::~ModuleCallScope() { PopModuleName(); }

}  // namespace win16

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance) {
  if (!win16::FindSlot(proc)) return 0;
  win16::ProcTable& t = win16::Procs();
  win16::ProcSlot slot{win16::ProcEntry{nullptr, nullptr}, 0, proc, instance, true};
  FARPROC thunk = 0;
  if (t.freedInstances.size() > win16::kFreedBeforeReuse) {
    thunk = t.freedInstances.front();
    t.freedInstances.pop_front();
    win16::FindSegment(SELECTOROF(thunk))->procs[OFFSETOF(thunk) / 4] = slot;
  } else {
    thunk = win16::NewSlot(slot);
  }
  if (thunk) {
    ++t.instances;
    win16::NoteMade(win16::MadeKind::ProcInstance, thunk);
  }
  return thunk;
}

void FreeProcInstance(FARPROC proc) {
  win16::ProcSlot* slot = win16::FindSlot(proc);
  if (!slot || !slot->target) return;
  slot->alive = false;
  --win16::Procs().instances;
  win16::Procs().freedInstances.push_back(proc);
  win16::NoteGone(win16::MadeKind::ProcInstance, proc);
}
