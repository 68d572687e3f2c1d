// Control access the editor's sub-dialogs share: numbers and bounded texts in and out of their
// fields, enabling, and running a child dialog with the opener set aside.
#pragma once

#include "model/info.h"

#include <cstddef>

namespace kdx {

// The block named by the dialog's hidden pointer control.
KDXINFO& DialogInfo(HWND dialog);

void SetFieldInt(HWND dialog, int16_t id, int16_t value);
int16_t ReadFieldInt(HWND dialog, int16_t id);
// Shows at most size bytes, so a record text that lacks its NUL is not read past its array.
void SetFieldText(HWND dialog, int16_t id, const char* text, size_t size);
// Stores at most maxChars characters and the NUL; the array must hold maxChars + 1 bytes.
void ReadFieldText(HWND dialog, int16_t id, char* text, int16_t maxChars);
void EnableControl(HWND dialog, int16_t id, BOOL enable);
void FocusOk(HWND dialog);

// Disables the opener while the child runs, then enables it and focuses its OK button.
int16_t RunChildDialog(HWND dialog, int16_t templateId, int16_t (*dialogProc)(HWND, UINT, WPARAM, LPARAM),
                       FARPTR infoBlock);
// The brush hand-over: the brush becomes the brush dialog's result only after its OK.
void EditBrush(HWND dialog, FARPTR infoBlock, const char* caption, LOGBRUSH& brush);

}  // namespace kdx
