// What the layer offers beyond the Windows 3.1 API: far-pointer resolution, protection faults,
// live counts for tests, and the hooks hosts and tests set.
#pragma once

#include "win16_types.h"

#include <stdexcept>
#include <string>
#include <vector>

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

// The task's module name, named by protection faults outside any module call.
void SetTaskName(const char* name);
const char* CurrentModuleName();

// Message boxes. Until a screen driver answers them, each box is logged and answered by the
// handler; the default handler gives the default button.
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

}  // namespace win16
