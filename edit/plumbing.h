// What the editor's dialogs share: starting a dialog, finding the information block again,
// check buttons, range checks, the colour chooser, and save blocks.
#pragma once

#include "model/info.h"

namespace kdx {

// The value the dialog gave EndDialog, or -1 when it could not be opened.
int16_t RunDialog(int16_t templateId, int16_t (*dialogProc)(HWND, UINT, WPARAM, LPARAM), FARPTR infoBlock);
int16_t SaveDialogPointer(HWND dialog, FARPTR infoBlock);
FARPTR LoadDialogPointer(HWND dialog);
void SetCheck(HWND dialog, int16_t id, int16_t state);
int16_t GetCheck(HWND dialog, int16_t id, int16_t valueIfChecked, int16_t valueIfClear);
int16_t CheckRange(HWND dialog, int16_t id, int16_t value, int16_t low, int16_t high);
COLORREF PickColor(HWND dialog, COLORREF color);
// count + 1 bytes holding a copy of count bytes; null when the block cannot be had.
FARPTR SaveBlock(FARPTR source, WORD count);
void RestoreBlock(FARPTR saved, FARPTR destination, WORD count);

}  // namespace kdx
