// Dialog item access: texts, numbers as Windows 3.1 reads and writes them, button checks.
#include "win16/user/window.h"

#include <cstdio>

using namespace win16::user;

LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessage(control, message, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int16_t id, const char* text) { SetWindowText(GetDlgItem(dialog, id), text); }

int16_t GetDlgItemText(HWND dialog, int16_t id, char* buffer, int16_t count) {
  return GetWindowText(GetDlgItem(dialog, id), buffer, count);
}

void SetDlgItemInt(HWND dialog, int16_t id, UINT value, BOOL isSigned) {
  char text[8];
  if (isSigned) {
    std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  }
  SetDlgItemText(dialog, id, text);
}

// Leading spaces are skipped, a minus sign is read when signed, and the digits are read up to
// the first character that is not one. No digit, or a value beyond 16 bits, gives 0 untranslated.
UINT GetDlgItemInt(HWND dialog, int16_t id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND control = GetDlgItem(dialog, id);
  if (!control) return 0;
  const std::string& text = FindWindowData(control)->title;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (isSigned && i < text.size() && text[i] == '-') negative = true, ++i;
  int32_t value = 0;
  size_t digits = 0;
  int32_t limit = isSigned ? (negative ? 32768 : 32767) : 65535;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) return 0;
  }
  if (digits == 0) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(negative ? -value : value);
}

void CheckDlgButton(HWND dialog, int16_t id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int16_t id) {
  HWND control = GetDlgItem(dialog, id);
  if (!control || !IsKind(control, WindowKind::Button)) return 0;
  return static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, int16_t firstId, int16_t lastId, int16_t checkId) {
  Window* d = FindWindowData(dialog);
  if (!d) return;
  std::vector<HWND> children = d->children;
  for (HWND child : children) {
    int16_t id = GetDlgCtrlID(child);
    if (id >= firstId && id <= lastId) SendMessage(child, BM_SETCHECK, id == checkId ? 1 : 0, 0);
  }
}
