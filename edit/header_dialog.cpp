// DLGHEADER, the main chart dialog: chart size, view angles, bar axis, margins, background flag,
// label size and the background colours; six buttons open the sub-dialogs.
#include "edit/KDX_DLG.h"
#include "edit/dialog_fields.h"
#include "edit/plumbing.h"
#include "kdx/kdx.h"

#include <cstring>

namespace kdx {

namespace {

// Edits the chart header in place and opens the sub-dialogs. DLGHEADER stores the info block's
// pointer and fills the controls; later commands go through Command, which finds the block again
// by that pointer. Ok reads the controls into the live header, checks them and closes with 1. Axis
// and title edits run through EditRecord with a local copy, while a Cancel of the whole dialog
// returns 0 and EDITKDX restores the records it saved.
KDXHDR& Header(const KDXINFO& info) { return *win16::ResolveFar<KDXHDR>(info.header); }

void Fill(HWND dialog, const KDXHDR& h) {
  // The view angles may be negative and use the signed helpers; the sizes, margins and point size
  // below are shown unsigned, to match how Unsigned reads them.
  SetFieldInt(dialog, IDC_HEADER_VIEW_H, h.viewAngleH);
  SetFieldInt(dialog, IDC_HEADER_VIEW_V, h.viewAngleV);
  SetCheck(dialog, IDC_HEADER_BARS_H, h.barAxis == 0);
  SetCheck(dialog, IDC_HEADER_BARS_V, h.barAxis == 1);
  SetDlgItemInt(dialog, IDC_HEADER_WIDTH, static_cast<UINT>(h.widthMM), FALSE);
  SetDlgItemInt(dialog, IDC_HEADER_HEIGHT, static_cast<UINT>(h.heightMM), FALSE);
  SetDlgItemInt(dialog, IDC_HEADER_MARGIN_LEFT, static_cast<UINT>(h.marginLeft), FALSE);
  SetDlgItemInt(dialog, IDC_HEADER_MARGIN_RIGHT, static_cast<UINT>(h.marginRight), FALSE);
  SetDlgItemInt(dialog, IDC_HEADER_MARGIN_TOP, static_cast<UINT>(h.marginTop), FALSE);
  SetDlgItemInt(dialog, IDC_HEADER_MARGIN_BOTTOM, static_cast<UINT>(h.marginBottom), FALSE);
  SetCheck(dialog, IDC_HEADER_CLEAR_BACK, h.clearBackground != 0);
  SetDlgItemInt(dialog, IDC_HEADER_POINT_SIZE, static_cast<UINT>(h.labelPointSize), FALSE);
}

// A text that is not an unsigned number, a minus sign included, reads as 0.
int16_t Unsigned(HWND dialog, int16_t id) {
  BOOL ok;
  return static_cast<int16_t>(GetDlgItemInt(dialog, id, &ok, FALSE));
}

int16_t Sum(int16_t a, int16_t b) { return static_cast<int16_t>(a + b); }
int16_t Difference(int16_t a, int16_t b) { return static_cast<int16_t>(a - b); }

int16_t Ok(HWND dialog) {
  KDXHDR& h = Header(DialogInfo(dialog));
  h.viewAngleH = ReadFieldInt(dialog, IDC_HEADER_VIEW_H);
  h.viewAngleV = ReadFieldInt(dialog, IDC_HEADER_VIEW_V);
  int16_t barAxisBefore = h.barAxis;
  h.barAxis = GetCheck(dialog, IDC_HEADER_BARS_H, 0, 1);
  h.widthMM = Unsigned(dialog, IDC_HEADER_WIDTH);
  h.heightMM = Unsigned(dialog, IDC_HEADER_HEIGHT);
  h.marginLeft = Unsigned(dialog, IDC_HEADER_MARGIN_LEFT);
  h.marginRight = Unsigned(dialog, IDC_HEADER_MARGIN_RIGHT);
  h.marginTop = Unsigned(dialog, IDC_HEADER_MARGIN_TOP);
  h.marginBottom = Unsigned(dialog, IDC_HEADER_MARGIN_BOTTOM);
  h.clearBackground = GetCheck(dialog, IDC_HEADER_CLEAR_BACK, 1, 0);
  h.labelPointSize = Unsigned(dialog, IDC_HEADER_POINT_SIZE);
  // The first failing check ends the chain, so one field is reported at a time and the dialog
  // stays open. Margins of 20 and 30 need a width of 50 to 300; with a width of 120 and a right
  // margin of 30, the left margin may be 0 to 90.
  if (!CheckRange(dialog, IDC_HEADER_VIEW_H, h.viewAngleH, -60, 60) ||
      !CheckRange(dialog, IDC_HEADER_VIEW_V, h.viewAngleV, -60, 60) ||
      !CheckRange(dialog, IDC_HEADER_WIDTH, h.widthMM, Sum(h.marginLeft, h.marginRight), 300) ||
      !CheckRange(dialog, IDC_HEADER_HEIGHT, h.heightMM, Sum(h.marginTop, h.marginBottom), 300) ||
      !CheckRange(dialog, IDC_HEADER_MARGIN_LEFT, h.marginLeft, 0, Difference(h.widthMM, h.marginRight)) ||
      !CheckRange(dialog, IDC_HEADER_MARGIN_RIGHT, h.marginRight, 0, Difference(h.widthMM, h.marginLeft)) ||
      !CheckRange(dialog, IDC_HEADER_MARGIN_TOP, h.marginTop, 0, Difference(h.heightMM, h.marginBottom)) ||
      !CheckRange(dialog, IDC_HEADER_MARGIN_BOTTOM, h.marginBottom, 0, Difference(h.heightMM, h.marginTop)) ||
      !CheckRange(dialog, IDC_HEADER_POINT_SIZE, h.labelPointSize, 6, 18))
    return 0;
  // The position axis's settings move with the bars to the other side of the chart.
  if (h.barAxis != barAxisBefore) {
    KDXAXIS axis = h.axisH;
    h.axisH = h.axisV;
    h.axisV = axis;
    // The left and bottom margins change places with the axes: left 20 and bottom 12 become left
    // 12 and bottom 20. The right and top margins stay.
    int16_t margin = h.marginLeft;
    h.marginLeft = h.marginBottom;
    h.marginBottom = margin;
  }
  EndDialog(dialog, 1);
  return 1;
}

// The axis and title dialogs are undone here: a Cancel writes the local copy back.
template <class Record>
void EditRecord(HWND dialog, FARPTR info, size_t offset, bool axis, int16_t templateId,
                int16_t (*proc)(HWND, UINT, WPARAM, LPARAM)) {
  // Record must be the type found at offset in KDXHDR, because its size decides how many bytes are
  // saved and put back.
  KDXINFO& block = *win16::ResolveFar<KDXINFO>(info);
  FARPTR record = FarAdd(block.header, static_cast<int32_t>(offset));
  // The child finds its record only through this pointer, so it must be set before the dialog
  // runs. The axis flag chooses which of the block's two pointers is used.
  if (axis) block.editAxis = record;
  else block.editTitle = record;
  Record copy;
  // The copy has to be taken before the child opens, because the axis dialog writes to the record
  // even while it is still open.
  std::memcpy(&copy, win16::ResolveFar<Record>(record), sizeof copy);
  // Only 0 is a Cancel. 1 keeps the edits, and -1 means that the dialog never opened, so there is
  // nothing to undo.
  if (RunChildDialog(dialog, templateId, proc, info) == 0) std::memcpy(win16::ResolveFar<Record>(record), &copy, sizeof copy);
}

// Returns 1 for a command handled here and 0 for an unknown id; a refused OK also gives 0.
int16_t Command(HWND dialog, WPARAM id) {
  switch (id) {
    case IDOK: return Ok(dialog);
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    case IDC_HEADER_X_AXIS:
      EditRecord<KDXAXIS>(dialog, LoadDialogPointer(dialog), offsetof(KDXHDR, axisH), true, IDD_AXIS, DLGAXIS);
      return 1;
    case IDC_HEADER_Y_AXIS:
      EditRecord<KDXAXIS>(dialog, LoadDialogPointer(dialog), offsetof(KDXHDR, axisV), true, IDD_AXIS, DLGAXIS);
      return 1;
    case IDC_HEADER_MAIN_TITLE:
      EditRecord<KDXTITLE>(dialog, LoadDialogPointer(dialog), offsetof(KDXHDR, mainTitle), false, IDD_TITLE,
                           DLGTITLE);
      return 1;
    case IDC_HEADER_SUBTITLE:
      EditRecord<KDXTITLE>(dialog, LoadDialogPointer(dialog), offsetof(KDXHDR, subTitle), false, IDD_TITLE,
                           DLGTITLE);
      return 1;
    case IDC_HEADER_LEGEND: RunChildDialog(dialog, IDD_LEGEND, DLGLEGEND, LoadDialogPointer(dialog)); return 1;
    // No copy is made around the bar dialog: bars saved in it stay after its own Cancel, and the
    // main dialog's Cancel brings the old ones back from EDITKDX's saved blocks.
    case IDC_HEADER_BARS: RunChildDialog(dialog, IDD_KDX, DLGKDX, LoadDialogPointer(dialog)); return 1;
    case IDC_HEADER_CHART_BACK: {
      KDXHDR& h = Header(DialogInfo(dialog));
      // The colour goes into the header at once, without waiting for OK; EDITKDX's saved header
      // undoes it on Cancel.
      h.chartBackColor = PickColor(dialog, h.chartBackColor);
      FocusOk(dialog);
      return 1;
    }
    case IDC_HEADER_BAR_BACK: {
      KDXHDR& h = Header(DialogInfo(dialog));
      h.barBackColor = PickColor(dialog, h.barBackColor);
      FocusOk(dialog);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t DLGHEADER(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    FARPTR info = static_cast<FARPTR>(lParam);
    // This must come before any command is handled, since Ok and the buttons get the block from
    // the stored pointer.
    SaveDialogPointer(dialog, info);
    const KDXHDR& h = Header(*win16::ResolveFar<KDXINFO>(info));
    Fill(dialog, h);
    // A chart without bars or legends has no record for those dialogs to edit, so their buttons
    // are disabled. The counts are tested once, at opening.
    if (h.barCount == 0) EnableControl(dialog, IDC_HEADER_BARS, FALSE);
    if (h.legendCount == 0) EnableControl(dialog, IDC_HEADER_LEGEND, FALSE);
    SetFocus(GetDlgItem(dialog, IDC_HEADER_VIEW_H));
    // 0 keeps the focus on the horizontal view angle; otherwise Windows would set it itself.
    return 0;
  }
  if (message == WM_COMMAND) return Command(dialog, wParam);
  return 0;
}
