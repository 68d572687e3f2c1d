// The editor's six dialog procedures, exported by name; each takes (dialog, message, wParam,
// lParam) and reacts to WM_INITDIALOG and WM_COMMAND only.
#pragma once

#include "win16.h"

int16_t DLGHEADER(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGAXIS(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGTITLE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGLEGEND(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGBRUSH(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t DLGKDX(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
