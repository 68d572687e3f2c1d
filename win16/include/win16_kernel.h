// KERNEL: global memory, strings, procedure instances, modules and resources.
#pragma once

#include "win16_types.h"

#include <tuple>
#include <typeinfo>
#include <utility>

// Everything declared here is the layer's API, exported from its library.
#pragma GCC visibility push(default)

// GlobalAlloc flags.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GlobalFlags results.
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
FARPTR GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);  // NULL on success, the handle on failure
DWORD GlobalSize(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
DWORD GlobalHandle(UINT selector);  // low word handle, high word selector; 0 when unknown

// Strings in far memory; every byte is read and written through checked ranges.
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
LPSTR lstrcat(LPSTR dest, LPCSTR src);
int16_t lstrlen(LPCSTR str);
int16_t lstrcmp(LPCSTR a, LPCSTR b);
int16_t lstrcmpi(LPCSTR a, LPCSTR b);

namespace win16 {

// One wsprintf argument. Integers take the conversion's width (%d 16 bits, %ld 32 bits); %s
// takes a far pointer, or a string of the caller's own module.
struct PrintfArg {
  enum Kind : uint8_t { Integer, FarString, NearString };
  Kind kind;
  int64_t value;
  const char* text;

  template <class T>
  PrintfArg(T v) : kind(Integer), value(static_cast<int64_t>(v)), text(nullptr) {}
  PrintfArg(const char* s) : kind(NearString), value(0), text(s) {}
  PrintfArg(char* s) : kind(NearString), value(0), text(s) {}
  static PrintfArg Far(FARPTR p) {
    PrintfArg a(0);
    a.kind = FarString;
    a.value = p;
    return a;
  }
};

int16_t FormatFar(LPSTR out, const char* format, const PrintfArg* args, size_t count);

}  // namespace win16

// Conversions %d %i %u %x %X %c %s, with l for 32 bits, flags - 0 #, width and precision.
// Output stops at 1024 bytes with its NUL and faults beyond the destination segment.
// A far string for %s is passed as win16::PrintfArg::Far(p).
template <class... A>
int16_t wsprintf(LPSTR out, const char* format, A... args) {
  const win16::PrintfArg list[] = {win16::PrintfArg(args)..., win16::PrintfArg(0)};
  return win16::FormatFar(out, format, list, sizeof...(A));
}

// Code pointers. A host function gets a far code pointer from the layer; calls through it are
// checked against the pointer table and the function's exact signature.
namespace win16 {

struct ProcEntry {
  void (*fn)();
  const std::type_info* type;
};

template <class R, class... A>
ProcEntry MakeProcEntry(R (*fn)(A...)) {
  return ProcEntry{reinterpret_cast<void (*)()>(fn), &typeid(R (*)(A...))};
}

FARPROC RegisterProc(const ProcEntry& entry, HINSTANCE owner);
// Resolves a code pointer for a call of the given signature; faults on anything else.
void (*ResolveProc(FARPROC proc, const std::type_info& type))();

struct ModuleCallScope {
  explicit ModuleCallScope(FARPROC proc);
  ~ModuleCallScope();
  ModuleCallScope(const ModuleCallScope&) = delete;
  ModuleCallScope& operator=(const ModuleCallScope&) = delete;
};

template <class R, class... A>
R CallFarProc(FARPROC proc, A... args) {
  auto fn = reinterpret_cast<R (*)(A...)>(ResolveProc(proc, typeid(R (*)(A...))));
  ModuleCallScope scope(proc);
  return fn(args...);
}

}  // namespace win16

// The far address of a host function, as the compiler would take it.
template <class R, class... A>
FARPROC FarProcOf(R (*fn)(A...)) {
  return win16::RegisterProc(win16::MakeProcEntry(fn), 0);
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
template <class R, class... A>
FARPROC MakeProcInstance(R (*fn)(A...), HINSTANCE instance) {
  return MakeProcInstance(FarProcOf(fn), instance);
}
void FreeProcInstance(FARPROC proc);

// Modules.
#define WEP_FREE_DLL 0
#define WEP_SYSTEM_EXIT 1

HINSTANCE LoadLibrary(const char* fileName);  // below 32: an error code
void FreeLibrary(HINSTANCE instance);
FARPROC GetProcAddress(HINSTANCE instance, const char* name);  // a name or MAKEINTRESOURCE(ordinal)
HMODULE GetModuleHandle(const char* moduleName);
int16_t GetModuleUsage(HINSTANCE instance);
int16_t GetModuleFileName(HINSTANCE instance, char* fileName, int16_t size);

// Resources.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)

HRSRC FindResource(HINSTANCE instance, const char* name, const char* type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
FARPTR LockResource(HGLOBAL resource);
BOOL FreeResource(HGLOBAL resource);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

namespace win16 {

struct ExportEntry {
  WORD ordinal;
  const char* name;
  bool resident;
  ProcEntry proc;
};

struct ResourceEntry {
  WORD type;         // RT_ id
  WORD id;           // integer id, or 0 when named
  const char* name;  // upper-case name, or nullptr
  const BYTE* data;
  DWORD size;
};

struct ModuleDescriptor {
  const char* name;  // module name, upper case
  const ExportEntry* exports;
  size_t exportCount;
  const ResourceEntry* resources;
  size_t resourceCount;
  WORD heapSize;  // local heap in the module's data segment; 0 for none
  int16_t (*libMain)(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
  int16_t (*wep)(int16_t reason);
};

// A module's own shared object holds one registrar; linking it into a host loads it at start,
// opening it with LoadLibrary loads it then.
class ModuleRegistrar {
 public:
  explicit ModuleRegistrar(const ModuleDescriptor& module);
  ~ModuleRegistrar();
  ModuleRegistrar(const ModuleRegistrar&) = delete;
  ModuleRegistrar& operator=(const ModuleRegistrar&) = delete;

 private:
  const ModuleDescriptor& module_;
};

// The descriptor of a loaded module, or nullptr.
const ModuleDescriptor* FindModuleDescriptor(HINSTANCE instance);

}  // namespace win16

#pragma GCC visibility pop
