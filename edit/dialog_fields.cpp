// Control access for the editor's sub-dialogs.
#include "edit/dialog_fields.h"

#include "edit/KDX_DLG.h"
#include "edit/plumbing.h"
#include "kdx/kdx.h"

#include <cstring>

namespace kdx {

// Gives the sub-dialogs one way to reach their info block, their fields and their child dialogs.
// DialogInfo resolves the pointer stored at WM_INITDIALOG, so that must be saved first. EditBrush
// passes a brush through brushBefore and brushEdit of the shared block, with RunChildDialog
// between them.
KDXINFO& DialogInfo(HWND dialog) { return *win16::ResolveFar<KDXINFO>(LoadDialogPointer(dialog)); }

void SetFieldInt(HWND dialog, int16_t id, int16_t value) {
  SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE);
}

int16_t ReadFieldInt(HWND dialog, int16_t id) {
  return static_cast<int16_t>(GetDlgItemInt(dialog, id, nullptr, TRUE));
}

void SetFieldText(HWND dialog, int16_t id, const char* text, size_t size) {
  char shown[64];
  // One byte stays free for the NUL: a size of 49 allows 49 characters, a size of 64 or more
  // allows 63.
  size_t n = strnlen(text, size < sizeof shown ? size : sizeof shown - 1);
  std::memcpy(shown, text, n);
  shown[n] = '\0';
  SetDlgItemText(dialog, id, shown);
}

void ReadFieldText(HWND dialog, int16_t id, char* text, int16_t maxChars) {
  // GetDlgItemText counts the NUL in its limit, hence 9 for 8 characters.
  GetDlgItemText(dialog, id, text, static_cast<int16_t>(maxChars + 1));
}

void EnableControl(HWND dialog, int16_t id, BOOL enable) { EnableWindow(GetDlgItem(dialog, id), enable); }

void FocusOk(HWND dialog) { SetFocus(GetDlgItem(dialog, IDOK)); }

int16_t RunChildDialog(HWND dialog, int16_t templateId, int16_t (*dialogProc)(HWND, UINT, WPARAM, LPARAM),
                       FARPTR infoBlock) {
  EnableWindow(dialog, FALSE);
  int16_t result = RunDialog(templateId, dialogProc, infoBlock);
  // The opener must be enabled before it is given the focus, since a disabled window can't take
  // input.
  EnableWindow(dialog, TRUE);
  FocusOk(dialog);
  return result;
}

void EditBrush(HWND dialog, FARPTR infoBlock, const char* caption, LOGBRUSH& brush) {
  KDXINFO& info = *win16::ResolveFar<KDXINFO>(infoBlock);
  std::strncpy(info.brushCaption, caption, sizeof info.brushCaption - 1);
  info.brushCaption[sizeof info.brushCaption - 1] = '\0';
  info.brushBefore = brush;
  // -1 (the dialog never opened) leaves brushEdit as some earlier opening left it: only an OK counts.
  if (RunChildDialog(dialog, IDD_BRUSH, DLGBRUSH, infoBlock) == 1) brush = info.brushEdit;
}

}  // namespace kdx
