// DLGAXIS: one axis record of the header, edited in place; the main dialog undoes a Cancel.
#include "edit/KDX_DLG.h"
#include "edit/dialog_fields.h"
#include "edit/plumbing.h"
#include "kdx/kdx.h"

#include <cstddef>  // offsetof

namespace kdx {

namespace {

// Shows one axis record in the dialog and writes the controls back into that same record. The
// header dialog sets info.editAxis before opening, and EditedAxis resolves it for each step. OK
// and the colour buttons change the live record at once, so a Cancel only returns 0 and the opener
// puts its copy back.
constexpr int16_t kAxisTitleChars = 48;

KDXAXIS& EditedAxis(const KDXINFO& info) { return *win16::ResolveFar<KDXAXIS>(info.editAxis); }

int16_t InitAxisDialog(HWND dialog, FARPTR infoBlock) {
  SaveDialogPointer(dialog, infoBlock);
  KDXINFO& info = *win16::ResolveFar<KDXINFO>(infoBlock);
  KDXAXIS& axis = EditedAxis(info);
  // The two axes share this dialog, so the caption is found by comparing the record's far pointer
  // with the header's first axis.
  bool isX = info.editAxis == info.header + offsetof(KDXHDR, axisH);
  SetWindowText(dialog, isX ? "Edit X Axis Parameters" : "Edit Y Axis Parameters");
  SetFieldText(dialog, IDC_AXIS_TITLE, axis.title, sizeof axis.title);
  SetFieldInt(dialog, IDC_AXIS_TITLE_X, axis.titleX);
  SetFieldInt(dialog, IDC_AXIS_TITLE_Y, axis.titleY);
  SetFieldInt(dialog, IDC_AXIS_ORIGIN, axis.origin);
  SetFieldInt(dialog, IDC_AXIS_MAXIMUM, axis.maximum);
  SetFieldInt(dialog, IDC_AXIS_MINIMUM, axis.minimum);
  SetCheck(dialog, IDC_AXIS_SHOW_LINE, axis.showLine);
  SetCheck(dialog, IDC_AXIS_PRINT_VALUES, axis.printValues);
  SetFieldInt(dialog, IDC_AXIS_DEPTH, axis.depth);
  // A marker of length 0 is not drawn with a colour worth choosing here; the lengths have no field
  // in this dialog, so testing them once at opening is enough.
  if (axis.majorMarkerLength == 0) EnableControl(dialog, IDC_AXIS_MAJOR_COLOR, FALSE);
  if (axis.minorMarkerLength == 0) EnableControl(dialog, IDC_AXIS_MINOR_COLOR, FALSE);
  SetFocus(GetDlgItem(dialog, IDC_AXIS_TITLE));
  // Returning 0 tells Windows that the focus was set here and must not be moved to the first
  // control.
  return 0;
}

int16_t AcceptAxis(HWND dialog) {
  KDXINFO& info = DialogInfo(dialog);
  KDXAXIS& axis = EditedAxis(info);
  const KDXHDR& header = ChartHeader(info);
  // The fields go into the record before they are checked. After a refusal the dialog stays open
  // with those values already stored, and a later Cancel relies on the opener's copy.
  ReadFieldText(dialog, IDC_AXIS_TITLE, axis.title, kAxisTitleChars);
  axis.titleX = ReadFieldInt(dialog, IDC_AXIS_TITLE_X);
  axis.titleY = ReadFieldInt(dialog, IDC_AXIS_TITLE_Y);
  axis.origin = ReadFieldInt(dialog, IDC_AXIS_ORIGIN);
  axis.maximum = ReadFieldInt(dialog, IDC_AXIS_MAXIMUM);
  axis.minimum = ReadFieldInt(dialog, IDC_AXIS_MINIMUM);
  axis.showLine = GetCheck(dialog, IDC_AXIS_SHOW_LINE, 1, 0);
  axis.printValues = GetCheck(dialog, IDC_AXIS_PRINT_VALUES, 1, 0);
  axis.depth = ReadFieldInt(dialog, IDC_AXIS_DEPTH);
  if (!CheckRange(dialog, IDC_AXIS_TITLE_X, axis.titleX, -1, header.widthMM)) return 0;
  if (!CheckRange(dialog, IDC_AXIS_TITLE_Y, axis.titleY, -1, header.heightMM)) return 0;
  // The limits are the ones just read: with 0 to 50 an origin of 60 is refused.
  if (!CheckRange(dialog, IDC_AXIS_ORIGIN, axis.origin, axis.minimum, axis.maximum)) return 0;
  if (!CheckRange(dialog, IDC_AXIS_DEPTH, axis.depth, -1, 100)) return 0;
  EndDialog(dialog, 1);
  return 1;
}

int16_t PickAxisColor(HWND dialog, int16_t id) {
  KDXAXIS& axis = EditedAxis(DialogInfo(dialog));
  switch (id) {
    case IDC_AXIS_LINE_COLOR: axis.lineColor = PickColor(dialog, axis.lineColor); break;
    case IDC_AXIS_TITLE_COLOR: axis.titleColor = PickColor(dialog, axis.titleColor); break;
    case IDC_AXIS_MAJOR_COLOR: axis.majorMarkerColor = PickColor(dialog, axis.majorMarkerColor); break;
    // The default case is the minor marker colour, since DLGAXIS passes on four ids and the other
    // three are named above.
    default: axis.minorMarkerColor = PickColor(dialog, axis.minorMarkerColor); break;
  }
  FocusOk(dialog);
  return 1;
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t DLGAXIS(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitAxisDialog(dialog, static_cast<FARPTR>(lParam));
  if (message != WM_COMMAND) return 0;
  switch (wParam) {
    case IDOK: return AcceptAxis(dialog);
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    case IDC_AXIS_LINE_COLOR:
    case IDC_AXIS_TITLE_COLOR:
    case IDC_AXIS_MAJOR_COLOR:
    case IDC_AXIS_MINOR_COLOR: return PickAxisColor(dialog, static_cast<int16_t>(wParam));
    default: return 0;
  }
}
