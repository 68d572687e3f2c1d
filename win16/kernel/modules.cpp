// Modules: registration by a module's own registrar, LoadLibrary/FreeLibrary with LibMain and
// WEP, exports by name and ordinal, and resources.
#include "win16/kernel/segments.h"

#include "win16_layer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace win16 {

// Keeps two tables: descriptors registered by the modules themselves, and loaded modules with
// their instance, usage count and exports. A registrar linked into the host loads its module at
// once; one that runs inside dlopen just registers, and LoadLibrary does the load afterwards. The
// instance is the handle of the module's data segment, and the export and resource calls find the
// module by it.
void ReleaseModuleProcs(HINSTANCE owner);

namespace {

struct LoadedModule {
  const ModuleDescriptor* module = nullptr;
  HINSTANCE instance = 0;
  int usage = 0;
  void* library = nullptr;  // the shared object LoadLibrary opened, if any
  std::string fileName;
  std::map<WORD, FARPROC> exports;  // by ordinal
};

struct ModuleTable {
  // Both maps are keyed by the descriptor's name as written, while lookups go through
  // ModuleNameOfFile, so a descriptor must give its name in upper case without an extension to be
  // found.
  std::map<std::string, const ModuleDescriptor*> registered;
  std::map<std::string, LoadedModule> loaded;
  int opening = 0;  // inside LoadLibrary's dlopen: registration must not load the module itself
};

ModuleTable& Modules() {
  static ModuleTable& table = *new ModuleTable;
  return table;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "kdx", "KDX.DLL", "dir/libkdx.so" all name the module KDX.
std::string ModuleNameOfFile(const char* fileName) {
  std::string name = fileName;
  size_t slash = name.find_last_of("/\\:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  // The prefix goes when the given name contains .so and something follows the prefix: libkdx.so
  // gives KDX, while LIBRARY.DLL stays LIBRARY.
  if (name.size() > 3 && name.compare(0, 3, "lib") == 0 && fileName[0] != 0 &&
      std::string(fileName).find(".so") != std::string::npos)
    name.erase(0, 3);
  return Upper(name);
}

LoadedModule* FindLoaded(HINSTANCE instance) {
  for (auto& [name, m] : Modules().loaded)
    if (m.instance == instance) return &m;
  return nullptr;
}

// Enters the module in the table and registers its exports before LibMain runs, so LibMain can
// already use its instance in calls such as GetProcAddress or FindResource. If LibMain returns
// zero, the exports, the segment and the entry are taken back, and closing the library is left to
// the caller.
bool Load(const ModuleDescriptor& module, void* library, const std::string& fileName) {
  // The data segment doubles as the instance handle; it holds the local heap when declared.
  HGLOBAL dataSegment = AllocInternalBlock(module.heapSize ? module.heapSize : 16);
  if (!dataSegment) return false;
  LoadedModule& m = Modules().loaded[module.name];
  m.module = &module;
  m.instance = dataSegment;
  m.usage = 1;
  m.library = library;
  m.fileName = fileName;
  for (size_t i = 0; i < module.exportCount; ++i) {
    const ExportEntry& e = module.exports[i];
    m.exports[e.ordinal] = RegisterProc(e.proc, dataSegment);
  }
  if (module.libMain && !module.libMain(dataSegment, dataSegment, module.heapSize, 0)) {
    ReleaseModuleProcs(dataSegment);
    GlobalFree(dataSegment);
    Modules().loaded.erase(module.name);
    return false;
  }
  return true;
}

// WEP runs first, while the module's procedures and data still exist. The erase destroys m, so the
// library handle is copied before it. The erase also reads the name from the descriptor, which may
// live in the library, so dlclose comes last; by then the entry is gone and the registrar's
// destructor does not unload a second time.
void Unload(LoadedModule& m) {
  if (m.module->wep) m.module->wep(WEP_FREE_DLL);
  ReleaseModuleProcs(m.instance);
  GlobalFree(m.instance);
  void* library = m.library;
  Modules().loaded.erase(m.module->name);
  if (library) dlclose(library);  // may run the registrar's destructor
}

// A name with a slash is used as given. Otherwise KDX.DLL becomes libkdx.so and is sought in the
// WIN16_PATH directories in order, then beside the program.
std::string FindModuleFile(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return fileName;
  std::string base = ModuleNameOfFile(fileName.c_str());
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string file = "lib" + base + ".so";
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("WIN16_PATH")) {
    std::string p = path;
    for (size_t start = 0;;) {
      size_t colon = p.find(':', start);
      dirs.push_back(p.substr(start, colon - start));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    std::string dir = exe;
    dirs.push_back(dir.substr(0, dir.find_last_of('/')));
  }
  for (const std::string& dir : dirs) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + file;
    if (access(candidate.c_str(), R_OK) == 0) return candidate;
  }
  return file;  // the dynamic loader's own search
}

}  // namespace

const char* ModuleNameOfInstance(HINSTANCE instance) {
  LoadedModule* m = instance ? FindLoaded(instance) : nullptr;
  return m ? m->module->name : nullptr;
}

// Modules linked into one object share its base, and then the first by name is returned;
// FaultingModuleName therefore settles addresses in the program itself before asking here.
const char* ModuleNameOfCode(const void* base) {
  for (auto& [name, m] : Modules().loaded) {
    Dl_info info{};
    // The descriptor lives in the module's own shared object, linked or opened.
    if (dladdr(m.module, &info) && info.dli_fbase == base) return m.module->name;
  }
  return nullptr;
}

const ModuleDescriptor* FindModuleDescriptor(HINSTANCE instance) {
  LoadedModule* m = FindLoaded(instance);
  return m ? m->module : nullptr;
}

ModuleRegistrar::ModuleRegistrar(const ModuleDescriptor& module) : module_(module) {
  ModuleTable& t = Modules();
  t.registered[module.name] = &module;
  // Linked into the host: Windows loads it before the task starts.
  if (!t.opening && !t.loaded.count(module.name)) Load(module, nullptr, module.name);
}

ModuleRegistrar::~ModuleRegistrar() {
  ModuleTable& t = Modules();
  auto it = t.loaded.find(module_.name);
  if (it != t.loaded.end() && it->second.module == &module_) {
    // This destructor may be running inside dlclose or at exit, so Unload must not close the
    // library again.
    it->second.library = nullptr;
    Unload(it->second);
  }
  t.registered.erase(module_.name);
}

}  // namespace win16

using win16::Modules;

HINSTANCE LoadLibrary(const char* fileName) {
  if (!fileName || !*fileName) return 2;
  std::string name = win16::ModuleNameOfFile(fileName);
  auto& t = Modules();
  // Matched by module name, not path, so a second load from another directory shares the first
  // instance and adds to its usage.
  auto loaded = t.loaded.find(name);
  if (loaded != t.loaded.end()) {
    ++loaded->second.usage;
    return loaded->second.instance;
  }
  std::string path = win16::FindModuleFile(fileName);
  ++t.opening;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  --t.opening;
  // The registration decides, not dlopen: a module linked into the host and since freed is still
  // registered, so it can load again even when no file is found, with its name as file name.
  auto reg = t.registered.find(name);
  if (reg == t.registered.end()) {
    if (library) dlclose(library);
    return library ? 11 : 2;  // not a module / file not found
  }
  if (!win16::Load(*reg->second, library, library ? path : name)) {
    if (library) dlclose(library);
    return 8;  // LibMain refused or no memory
  }
  return t.loaded[name].instance;
}

// A module linked into the host starts at a usage of 1 without a LoadLibrary, so one LoadLibrary
// and one FreeLibrary take it to 2 and back and leave it loaded.
void FreeLibrary(HINSTANCE instance) {
  win16::LoadedModule* m = win16::FindLoaded(instance);
  if (!m || --m->usage > 0) return;
  win16::Unload(*m);
}

FARPROC GetProcAddress(HINSTANCE instance, const char* name) {
  win16::LoadedModule* m = win16::FindLoaded(instance);
  if (!m || !name) return 0;
  if (IS_INTRESOURCE(name)) {
    auto it = m->exports.find(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
    return it == m->exports.end() ? 0 : it->second;
  }
  // Export names are matched without regard to case, as the name tables are searched.
  std::string wanted = win16::Upper(name);
  for (size_t i = 0; i < m->module->exportCount; ++i) {
    const win16::ExportEntry& e = m->module->exports[i];
    if (win16::Upper(e.name) == wanted) return m->exports[e.ordinal];
  }
  return 0;
}

HMODULE GetModuleHandle(const char* moduleName) {
  if (!moduleName) return 0;
  auto it = Modules().loaded.find(win16::ModuleNameOfFile(moduleName));
  return it == Modules().loaded.end() ? 0 : it->second.instance;
}

int16_t GetModuleUsage(HINSTANCE instance) {
  win16::LoadedModule* m = win16::FindLoaded(instance);
  return m ? static_cast<int16_t>(m->usage) : 0;
}

int16_t GetModuleFileName(HINSTANCE instance, char* fileName, int16_t size) {
  win16::LoadedModule* m = win16::FindLoaded(instance);
  if (!m || !fileName || size <= 0) return 0;
  size_t n = std::min(m->fileName.size(), static_cast<size_t>(size - 1));
  std::memcpy(fileName, m->fileName.data(), n);
  fileName[n] = 0;
  return static_cast<int16_t>(n);
}

// Resources: HRSRC is the entry's index plus one within its module.
namespace {

// The integer form must be tested first, as wanted is then no readable pointer. An entry that has
// a name is not matched by number, so #12 finds id 12 just where the entry is unnamed.
bool NameMatches(WORD id, const char* entryName, const char* wanted) {
  if (IS_INTRESOURCE(wanted)) return entryName == nullptr && id == reinterpret_cast<uintptr_t>(wanted);
  if (wanted[0] == '#') return entryName == nullptr && id == std::strtoul(wanted + 1, nullptr, 10);
  return entryName && win16::Upper(entryName) == win16::Upper(wanted);
}

const win16::ResourceEntry* ResourceOf(HINSTANCE instance, HRSRC resource) {
  const win16::ModuleDescriptor* module = win16::FindModuleDescriptor(instance);
  if (!module || resource == 0 || resource > module->resourceCount) return nullptr;
  return &module->resources[resource - 1];
}

}  // namespace

HRSRC FindResource(HINSTANCE instance, const char* name, const char* type) {
  const win16::ModuleDescriptor* module = win16::FindModuleDescriptor(instance);
  if (!module || !name || !type || !IS_INTRESOURCE(type)) return 0;
  for (size_t i = 0; i < module->resourceCount; ++i) {
    const win16::ResourceEntry& r = module->resources[i];
    if (r.type == reinterpret_cast<uintptr_t>(type) && NameMatches(r.id, r.name, name))
      return static_cast<HRSRC>(i + 1);
  }
  return 0;
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
  const win16::ResourceEntry* r = ResourceOf(instance, resource);
  if (!r) return 0;
  // A zero-byte moveable block is born discarded and cannot be locked, so an empty resource gets
  // one byte.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, r->size ? r->size : 1);
  if (!block) return 0;
  FARPTR p = GlobalLock(block);
  std::memcpy(win16::ResolveFarRange(p, r->size), r->data, r->size);
  GlobalUnlock(block);
  return block;
}

FARPTR LockResource(HGLOBAL resource) { return GlobalLock(resource); }

BOOL FreeResource(HGLOBAL resource) {
  // GlobalFree refuses a locked block, so leftover locks are dropped first. After two LockResource
  // calls the first unlock leaves a count of 1 and the loop goes on; the second leaves 0 and ends
  // it.
  while (GlobalUnlock(resource)) {
  }
  return GlobalFree(resource) == 0 ? FALSE : TRUE;  // zero on success
}

DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
  const win16::ResourceEntry* r = ResourceOf(instance, resource);
  return r ? r->size : 0;
}
