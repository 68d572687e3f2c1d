// The selector table behind global memory and far code pointers.
#pragma once

#include "win16_kernel.h"

#include <memory>
#include <vector>

namespace win16 {

struct ProcSlot {
  ProcEntry entry;
  HINSTANCE owner;   // module whose code this is; 0 for the task
  FARPROC target;    // for a procedure instance: the procedure it calls
  HINSTANCE bound;   // for a procedure instance: its instance
  bool alive;
};

struct Segment {
  std::unique_ptr<BYTE[]> data;
  DWORD size = 0;
  UINT flags = 0;
  BYTE lockCount = 0;
  bool inUse = false;
  bool code = false;
  bool discarded = false;
  bool internal = false;  // the layer's own block, not counted as a live global block
  std::vector<ProcSlot> procs;
};

constexpr WORD kSelectorRpl = 7;  // LDT selectors at privilege 3, as Windows hands them out

inline WORD SelectorOfIndex(size_t index) { return static_cast<WORD>((index << 3) | kSelectorRpl); }

// Null for a selector that names no segment in use.
Segment* FindSegment(WORD selector);
// A fresh selector, taken from the oldest freed ones so that stale pointers fault for long.
WORD AllocateSelector(bool code);
void ReleaseSelector(WORD selector);

HGLOBAL AllocInternalBlock(DWORD bytes);

}  // namespace win16

namespace win16 {
void PushModuleName(const char* name);
const char* TaskModuleName();
// The loaded module whose shared object is mapped at `base`, or nullptr.
const char* ModuleNameOfCode(const void* base);
void PopModuleName();
}  // namespace win16
