// Dialog plumbing. The block pointer travels only as the text of the hidden control, so the
// dialog procedures keep no state of their own between messages.
#include "edit/plumbing.h"

#include "edit/KDX_DLG.h"
#include "library/module.h"
#include "library/services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kdx {

namespace {
constexpr int16_t kPointerText = 20;  // read back at most 19 characters
}  // namespace

int16_t RunDialog(int16_t templateId, int16_t (*dialogProc)(HWND, UINT, WPARAM, LPARAM), FARPTR infoBlock) {
  FARPROC proc = MakeProcInstance(dialogProc, kdxInstance);
  int16_t result =
      DialogBoxParam(kdxInstance, MAKEINTRESOURCE(templateId), 0, proc, static_cast<LPARAM>(infoBlock));
  FreeProcInstance(proc);
  return result;
}

int16_t SaveDialogPointer(HWND dialog, FARPTR infoBlock) {
  char written[kPointerText], read[kPointerText];
  std::snprintf(written, sizeof written, "%lu", static_cast<unsigned long>(infoBlock));
  SetDlgItemText(dialog, IDC_POINTER, written);
  GetDlgItemText(dialog, IDC_POINTER, read, kPointerText);
  if (std::strcmp(written, read) != 0) return ErrorBox("Error saving dialog data pointer!");
  return 1;
}

FARPTR LoadDialogPointer(HWND dialog) {
  char text[kPointerText];
  GetDlgItemText(dialog, IDC_POINTER, text, kPointerText);
  return static_cast<FARPTR>(std::strtol(text, nullptr, 10));
}

void SetCheck(HWND dialog, int16_t id, int16_t state) {
  SendMessage(GetDlgItem(dialog, id), BM_SETCHECK, static_cast<WPARAM>(state ? 1 : 0), 0);
}

int16_t GetCheck(HWND dialog, int16_t id, int16_t valueIfChecked, int16_t valueIfClear) {
  return SendMessage(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) ? valueIfChecked : valueIfClear;
}

int16_t CheckRange(HWND dialog, int16_t id, int16_t value, int16_t low, int16_t high) {
  if (low <= value && value <= high) return 1;
  char text[64];
  std::snprintf(text, sizeof text, "A value between %d and %d expected!", low, high);
  MessageBox(0, text, "Invalid Control Value", MB_OK);
  SetFocus(GetDlgItem(dialog, id));
  return 0;
}

COLORREF PickColor(HWND dialog, COLORREF color) {
  // The chooser reads the custom colours through a far pointer; without a stack segment in the
  // layer they live in a block of their own for the call.
  FARPTR custom = AllocGlobal(16 * sizeof(COLORREF));
  if (!custom) return color;
  COLORREF* greys = win16::ResolveFar<COLORREF>(custom, 16);
  for (int k = 1; k <= 16; ++k) {
    BYTE level = static_cast<BYTE>(16 * k - 1);  // k * 15.9375 cut to an integer: 15, 31, ... 255
    greys[k - 1] = RGB(level, level, level);
  }
  CHOOSECOLOR choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = dialog;
  choose.rgbResult = color;
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
  COLORREF chosen = ChooseColor(&choose) ? choose.rgbResult : color;
  FreeGlobal(custom);
  return chosen;
}

FARPTR SaveBlock(FARPTR source, WORD count) {
  FARPTR saved = AllocGlobal(static_cast<WORD>(count + 1));
  if (saved && count) FarCopy(source, saved, count);
  return saved;
}

void RestoreBlock(FARPTR saved, FARPTR destination, WORD count) {
  if (count) FarCopy(saved, destination, count);
  FreeGlobal(saved);
}

}  // namespace kdx
