// `kdx view` in the kdx program: the viewer and SDL live in a module opened only when asked for.
#include "tools/kdx/viewer.h"

#include "tools/kdx/modules.h"

namespace kdxcli {

int View(const std::string& chartPath, int scale, int frames, const kdxfront::ImportOptions& import) {
  // The module is built from the same sources, so the options cross as they are.
  auto view = reinterpret_cast<int (*)(const char*, int, int, const kdxfront::ImportOptions*)>(
      ModuleEntry("libkdx-viewer.so", "viewer", "kdx_view"));
  if (!view) return 1;
  return view(chartPath.c_str(), scale, frames, &import);
}

}  // namespace kdxcli
