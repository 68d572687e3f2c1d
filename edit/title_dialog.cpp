// DLGTITLE: the main title or the subtitle, edited in place; the main dialog undoes a Cancel.
#include "edit/KDX_DLG.h"
#include "edit/dialog_fields.h"
#include "edit/plumbing.h"
#include "kdx/kdx.h"

#include <cstddef>  // offsetof

namespace kdx {

namespace {

constexpr int16_t kTitleChars = 58;

// Gives the title that info.editTitle points to, not a copy, so an assignment through it changes
// the chart at once.
KDXTITLE& EditedTitle(const KDXINFO& info) { return *win16::ResolveFar<KDXTITLE>(info.editTitle); }

int16_t InitTitleDialog(HWND dialog, FARPTR infoBlock) {
  SaveDialogPointer(dialog, infoBlock);
  KDXINFO& info = *win16::ResolveFar<KDXINFO>(infoBlock);
  KDXTITLE& title = EditedTitle(info);
  // The address tells the two titles apart: anything but the header's mainTitle is captioned as
  // the subtitle.
  bool isMain = info.editTitle == info.header + offsetof(KDXHDR, mainTitle);
  SetWindowText(dialog, isMain ? "Edit Main Title Parameters" : "Edit Subtitle Parameters");
  SetFieldText(dialog, IDC_TITLE_TEXT, title.text, sizeof title.text);
  SetFieldInt(dialog, IDC_TITLE_X, title.x);
  SetFieldInt(dialog, IDC_TITLE_Y, title.y);
  SetCheck(dialog, IDC_TITLE_BACKGROUND, title.hasBackground);
  if (title.hasBackground == 0) EnableControl(dialog, IDC_TITLE_BACK_COLOR, FALSE);
  SetFocus(GetDlgItem(dialog, IDC_TITLE_TEXT));
  // Zero tells Windows that the focus was set here, so it stays in the text field instead of
  // moving to the default control.
  return 0;
}

// Stores the fields before checking them, so a refused OK leaves the new values in the title while
// the dialog stays open.
int16_t AcceptTitle(HWND dialog) {
  KDXINFO& info = DialogInfo(dialog);
  KDXTITLE& title = EditedTitle(info);
  const KDXHDR& header = ChartHeader(info);
  ReadFieldText(dialog, IDC_TITLE_TEXT, title.text, kTitleChars);
  title.x = ReadFieldInt(dialog, IDC_TITLE_X);
  title.y = ReadFieldInt(dialog, IDC_TITLE_Y);
  title.hasBackground = GetCheck(dialog, IDC_TITLE_BACKGROUND, 1, 0);
  // The lower bound is -1, not 0: with a width of 120, -1 and 120 pass and 121 is refused.
  if (!CheckRange(dialog, IDC_TITLE_X, title.x, -1, header.widthMM)) return 0;
  if (!CheckRange(dialog, IDC_TITLE_Y, title.y, -1, header.heightMM)) return 0;
  EndDialog(dialog, 1);
  return 1;
}

// PickColor hands back the colour it was given when the chooser is cancelled, so the assignment
// then changes nothing.
int16_t PickTitleColor(HWND dialog, int16_t id) {
  KDXTITLE& title = EditedTitle(DialogInfo(dialog));
  if (id == IDC_TITLE_TEXT_COLOR) {
    title.textColor = PickColor(dialog, title.textColor);
  } else {
    title.backColor = PickColor(dialog, title.backColor);
  }
  FocusOk(dialog);
  return 1;
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t DLGTITLE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitTitleDialog(dialog, static_cast<FARPTR>(lParam));
  if (message != WM_COMMAND) return 0;
  switch (wParam) {
    case IDOK: return AcceptTitle(dialog);
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    case IDC_TITLE_BACKGROUND:
      // Only the colour button follows the check box here; title.hasBackground waits for OK.
      EnableControl(dialog, IDC_TITLE_BACK_COLOR, GetCheck(dialog, IDC_TITLE_BACKGROUND, TRUE, FALSE));
      return 1;
    case IDC_TITLE_TEXT_COLOR:
    case IDC_TITLE_BACK_COLOR: return PickTitleColor(dialog, static_cast<int16_t>(wParam));
    default: return 0;
  }
}
