// `kdx view` in the kdx program: the viewer and SDL live in a module opened only when asked for.
#include "tools/kdx/viewer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#ifndef KDX_VIEWER_FROM_BIN
#define KDX_VIEWER_FROM_BIN "../lib/kdx"
#endif

namespace kdxcli {
namespace {

constexpr const char* kModuleFile = "libkdx-viewer.so";

// The program's own folder. The module is looked for beside the program (the build tree) and
// where the install puts it relative to the program, never on a path from the environment.
std::string ProgramFolder() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  exe[n] = 0;
  std::string path = exe;
  return path.substr(0, path.find_last_of('/'));
}

}  // namespace

int View(const std::string& chartPath, int scale, int frames, const kdxfront::ImportOptions& import) {
  std::string folder = ProgramFolder();
  const std::string candidates[] = {folder + "/" + kModuleFile, folder + "/" KDX_VIEWER_FROM_BIN "/" + kModuleFile};
  for (const std::string& file : candidates) {
    if (access(file.c_str(), R_OK) != 0) continue;
    // Left loaded until the program ends: SDL keeps handlers of its own while it lives.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      std::fprintf(stderr, "kdx: cannot load the viewer %s: %s\n", file.c_str(), dlerror());
      return 1;
    }
    // The module is built from the same sources, so the options cross as they are.
    auto view = reinterpret_cast<int (*)(const char*, int, int, const kdxfront::ImportOptions*)>(dlsym(module, "kdx_view"));
    if (!view) {
      std::fprintf(stderr, "kdx: %s is not the kdx viewer\n", file.c_str());
      return 1;
    }
    return view(chartPath.c_str(), scale, frames, &import);
  }
  std::fprintf(stderr, "kdx: the viewer is not installed (no %s beside kdx or in %s)\n", kModuleFile,
               (folder + "/" KDX_VIEWER_FROM_BIN).c_str());
  return 1;
}

}  // namespace kdxcli
