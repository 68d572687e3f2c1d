// Modules of the kdx program, found beside it (the build tree) or where the install puts them
// relative to it, never on a path from the environment.
#include "tools/kdx/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#ifndef KDX_MODULES_FROM_BIN
#define KDX_MODULES_FROM_BIN "../lib/kdx"
#endif

namespace kdxcli {
namespace {

std::string ProgramFolder() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  exe[n] = 0;
  std::string path = exe;
  return path.substr(0, path.find_last_of('/'));
}

}  // namespace

void* ModuleEntry(const char* file, const char* what, const char* entry) {
  std::string folder = ProgramFolder();
  const std::string candidates[] = {folder + "/" + file, folder + "/" KDX_MODULES_FROM_BIN "/" + file};
  for (const std::string& path : candidates) {
    if (access(path.c_str(), R_OK) != 0) continue;
    // Left loaded until the program ends: what a module starts (SDL's handlers, the service's
    // threads) may outlive the call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      std::fprintf(stderr, "kdx: cannot load the %s %s: %s\n", what, path.c_str(), dlerror());
      return nullptr;
    }
    void* function = dlsym(module, entry);
    if (!function) std::fprintf(stderr, "kdx: %s is not the kdx %s\n", path.c_str(), what);
    return function;
  }
  std::fprintf(stderr, "kdx: the %s is not installed (no %s beside kdx or in %s)\n", what, file,
               (folder + "/" KDX_MODULES_FROM_BIN).c_str());
  return nullptr;
}

}  // namespace kdxcli
