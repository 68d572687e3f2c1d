// Dialog templates of any content: read or refused, never read past their end.
#include "win16/user/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  win16::DialogTemplate parsed;
  win16::ReadDialogTemplate(data, size, parsed);
  return 0;
}
