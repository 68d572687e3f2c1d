// COMMDLG: the colour chooser.
#pragma once

#include "win16_types.h"

// Everything declared here is the layer's API, exported from its library.
#pragma GCC visibility push(default)

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040

#pragma pack(push, 1)
struct CHOOSECOLOR {
  DWORD lStructSize;  // 32
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  FARPTR lpCustColors;  // 16 COLORREFs, read when the dialog opens and written back on OK
  DWORD Flags;
  LPARAM lCustData;
  FARPROC lpfnHook;
  LPCSTR lpTemplateName;
};
#pragma pack(pop)
static_assert(sizeof(CHOOSECOLOR) == 32 && offsetof(CHOOSECOLOR, hwndOwner) == 4 &&
              offsetof(CHOOSECOLOR, rgbResult) == 8 && offsetof(CHOOSECOLOR, lpCustColors) == 12 &&
              offsetof(CHOOSECOLOR, Flags) == 16 && offsetof(CHOOSECOLOR, lCustData) == 20 &&
              offsetof(CHOOSECOLOR, lpfnHook) == 24 && offsetof(CHOOSECOLOR, lpTemplateName) == 28);

// TRUE with rgbResult set when the user ends with OK; FALSE on Cancel or a bad structure.
BOOL ChooseColor(CHOOSECOLOR* choose);

#pragma GCC visibility pop
