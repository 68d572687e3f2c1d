// Resource scripts of any content: compiled or refused with an error naming file and line; every
// dialog the compiler writes reads back as a template of its own.
#include "tools/rc/dialog_writer.h"
#include "tools/rc/emit.h"
#include "tools/rc/script.h"
#include "win16/user/dialog_template.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The text before the first NUL is the script; what follows is every file it includes.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string script = input.substr(0, split);
  const std::string included = split == std::string::npos ? "" : input.substr(split + 1);
  int reads = 0;
  auto read = [&](const std::string& path, std::string& text) {
    if (++reads > 64) return false;  // includes that include themselves end at the depth bound anyway
    text = path == "fuzz.rc" ? script : included;
    return true;
  };
  try {
    std::vector<rc::Resource> resources = rc::CompileScript("fuzz.rc", read);
    for (const rc::Resource& r : resources) {
      if (r.type != rc::kTypeDialog) continue;
      win16::DialogTemplate parsed;
      if (!win16::ReadDialogTemplate(r.data.data(), r.data.size(), parsed)) std::abort();
    }
    rc::EmitResourceTable(resources, "fuzz.rc");
  } catch (const rc::RcError&) {
  }
  return 0;
}
