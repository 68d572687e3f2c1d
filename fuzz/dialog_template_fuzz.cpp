// Dialog templates of any content: read or refused without reading past their end, and a template
// that reads is made into a modal dialog, shown, described and closed, with nothing left behind.
#include "fuzz/support.h"
#include "win16.h"
#include "win16/user/dialog_template.h"

#include <cstring>

namespace {

BOOL CloseOnCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(dialog, static_cast<int16_t>(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  win16::DialogTemplate parsed;
  if (!win16::ReadDialogTemplate(data, size, parsed) || size > 0xFFFF) {
    fuzz::CheckBaseline("dialog_template_fuzz");
    return 0;
  }
  win16::FaultTrap trap;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
  if (!block) std::abort();
  std::memcpy(win16::ResolveFarRange(GlobalLock(block), static_cast<DWORD>(size)), data, size);
  GlobalUnlock(block);
  // The steps a user would try on any dialog; one that does not fit ends the dialog's loop.
  win16::ScriptDriver script;
  script.ExpectFocus(1).Enter().Escape().Close();
  try {
    win16::InputDriverScope scope(script);
    DialogBoxIndirectParam(0, block, 0, FarProcOf(CloseOnCommand), 0);
  } catch (const win16::ScriptError&) {
  }
  GlobalFree(block);
  win16::ClearMessageBoxLog();
  fuzz::CheckBaseline("dialog_template_fuzz");
  return 0;
}
