// DLGKDX: the bars one at a time, through a working copy that is compared with the stored bar
// and, once valid, copied over it. The number shown in the bar label is the current bar.
#include "edit/KDX_DLG.h"
#include "edit/dialog_fields.h"
#include "edit/plumbing.h"
#include "kdx/kdx.h"

#include <cstring>

namespace kdx {

namespace {

// Moves one bar at a time between the header's array and the dialog's controls. InitBarDialog
// shows index 0; from then on the number field holds the position, and CurrentBar reads it back
// for saving, browsing, colours and brushes. Saving and browsing both build a copy in
// ReadBarControls, and StoreBar checks its ranges before overwriting the stored bar. Browsing asks
// first, and only when BarUnchanged finds a difference. Colours and brushes bypass the copy and go
// straight to the stored bar.
constexpr int16_t kDescriptionChars = 28;
// Characters without the NUL: ReadFieldText may write 9 bytes, so each label array must hold that
// many.
constexpr int16_t kLabelChars = 8;

// The label check boxes, their edit fields and their bits of labelFlags, low to close.
const int16_t kLabelChecks[4] = {IDC_BAR_LOW_LABEL_ON, IDC_BAR_HIGH_LABEL_ON, IDC_BAR_OPEN_LABEL_ON,
                                 IDC_BAR_CLOSE_LABEL_ON};
// Index i means the same label here, in kLabelChecks, in LabelText and as bit 1 << i of
// labelFlags; a change of order must be made in all of them.
const int16_t kLabelTexts[4] = {IDC_BAR_LOW_LABEL, IDC_BAR_HIGH_LABEL, IDC_BAR_OPEN_LABEL, IDC_BAR_CLOSE_LABEL};

char* LabelText(KDXBAR& bar, int i) {
  char* const texts[4] = {bar.lowLabel, bar.highLabel, bar.openLabel, bar.closeLabel};
  return texts[i];
}

// Bar index of the header's array, or null when index is not one of its bars: the current number
// comes from a label's text, and a chart may have no bars at all.
KDXBAR* BarEntry(const KDXHDR& header, int16_t index) {
  if (index < 0 || index >= header.barCount) return nullptr;
  return &win16::ResolveFar<KDXBAR>(header.bars, static_cast<DWORD>(header.barCount))[index];
}

// The field counts from 1 and the array from 0, so "3" gives index 2. An empty field reads as 0
// and gives -1, which BarEntry turns into null.
int16_t CurrentBar(HWND dialog) { return static_cast<int16_t>(ReadFieldInt(dialog, IDC_BAR_NUMBER) - 1); }

void FillBarControls(const KDXINFO& info, HWND dialog, int16_t index) {
  const KDXHDR& header = ChartHeader(info);
  SetFieldInt(dialog, IDC_BAR_NUMBER, static_cast<int16_t>(index + 1));
  SetFieldInt(dialog, IDC_BAR_COUNT, header.barCount);
  KDXBAR* stored = BarEntry(header, index);
  // With no bars the dialog shows number 1 of 0 and the other controls keep their template state.
  if (!stored) return;
  KDXBAR& bar = *stored;
  SetFieldInt(dialog, IDC_BAR_LOW, bar.low);
  SetFieldInt(dialog, IDC_BAR_HIGH, bar.high);
  SetFieldInt(dialog, IDC_BAR_OPEN, bar.open);
  SetFieldInt(dialog, IDC_BAR_CLOSE, bar.close);
  SetFieldInt(dialog, IDC_BAR_POSITION, bar.position);
  SetFieldInt(dialog, IDC_BAR_Z, bar.z);
  SetFieldInt(dialog, IDC_BAR_WIDTH, bar.width);
  SetFieldInt(dialog, IDC_BAR_DEPTH, bar.depth);
  SetCheck(dialog, IDC_BAR_SOLID, bar.solid);
  SetCheck(dialog, IDC_BAR_SHADOW, bar.shadow);
  SetFieldInt(dialog, IDC_BAR_OPEN_LENGTH, bar.openLength);
  SetFieldInt(dialog, IDC_BAR_CLOSE_LENGTH, bar.closeLength);
  SetFieldInt(dialog, IDC_BAR_OPEN_WIDTH, bar.openWidth);
  SetFieldInt(dialog, IDC_BAR_CLOSE_WIDTH, bar.closeWidth);
  SetFieldText(dialog, IDC_BAR_DESCRIPTION, bar.description, sizeof bar.description);
  SetCheck(dialog, IDC_BAR_USE_DESC_BOX, bar.useDescBox);
  SetCheck(dialog, IDC_BAR_DESC_TOP, bar.descPlace == 0);
  SetCheck(dialog, IDC_BAR_DESC_BOTTOM, bar.descPlace == 1);
  for (int i = 0; i < 4; ++i) {
    // Flags of 5 (1 + 4) check the low and open boxes and leave the edit fields of high and close
    // disabled.
    BOOL on = (bar.labelFlags & (1 << i)) != 0;
    SetCheck(dialog, kLabelChecks[i], on);
    SetFieldText(dialog, kLabelTexts[i], LabelText(bar, i), sizeof bar.lowLabel);
    EnableControl(dialog, kLabelTexts[i], on);
  }
}

// The stored bar overlaid with the controls, so fields without a control (colours, brushes)
// come from the stored bar. Null when there is no current bar.
KDXBAR* ReadBarControls(const KDXINFO& info, HWND dialog, KDXBAR& work) {
  KDXBAR* stored = BarEntry(ChartHeader(info), CurrentBar(dialog));
  if (!stored) return nullptr;
  // The whole record must be copied before the controls are read, or the fields without a control
  // would be left unset.
  work = *stored;
  work.low = ReadFieldInt(dialog, IDC_BAR_LOW);
  work.high = ReadFieldInt(dialog, IDC_BAR_HIGH);
  work.open = ReadFieldInt(dialog, IDC_BAR_OPEN);
  work.close = ReadFieldInt(dialog, IDC_BAR_CLOSE);
  work.position = ReadFieldInt(dialog, IDC_BAR_POSITION);
  work.z = ReadFieldInt(dialog, IDC_BAR_Z);
  work.width = ReadFieldInt(dialog, IDC_BAR_WIDTH);
  work.depth = ReadFieldInt(dialog, IDC_BAR_DEPTH);
  work.solid = GetCheck(dialog, IDC_BAR_SOLID, 1, 0);
  work.shadow = GetCheck(dialog, IDC_BAR_SHADOW, 1, 0);
  work.openLength = ReadFieldInt(dialog, IDC_BAR_OPEN_LENGTH);
  work.closeLength = ReadFieldInt(dialog, IDC_BAR_CLOSE_LENGTH);
  work.openWidth = ReadFieldInt(dialog, IDC_BAR_OPEN_WIDTH);
  work.closeWidth = ReadFieldInt(dialog, IDC_BAR_CLOSE_WIDTH);
  ReadFieldText(dialog, IDC_BAR_DESCRIPTION, work.description, kDescriptionChars);
  work.useDescBox = GetCheck(dialog, IDC_BAR_USE_DESC_BOX, 1, 0);
  work.descPlace = GetCheck(dialog, IDC_BAR_DESC_TOP, 0, 1);
  // Starting from 0 lets an unchecked box clear its bit. Low and close checked give 1 | 8 = 9.
  work.labelFlags = 0;
  for (int i = 0; i < 4; ++i) {
    int16_t bit = GetCheck(dialog, kLabelChecks[i], static_cast<int16_t>(1 << i), 0);
    work.labelFlags = static_cast<int16_t>(work.labelFlags | bit);
  }
  for (int i = 0; i < 4; ++i) ReadFieldText(dialog, kLabelTexts[i], LabelText(work, i), kLabelChars);
  return stored;
}

// Checks the copy against the axes and copies it over the stored bar only when every check passes,
// so a refusal leaves the stored bar as it was.
int16_t StoreBar(const KDXINFO& info, HWND dialog, KDXBAR& stored, const KDXBAR& work) {
  const KDXHDR& header = ChartHeader(info);
  // barAxis 0 puts positions on axisH and values on axisV; any other value exchanges the two
  // roles.
  const KDXAXIS& positionAxis = header.barAxis == 0 ? header.axisH : header.axisV;
  const KDXAXIS& valueAxis = header.barAxis == 0 ? header.axisV : header.axisH;
  if (!CheckRange(dialog, IDC_BAR_POSITION, work.position, positionAxis.minimum, positionAxis.maximum)) return 0;
  if (!CheckRange(dialog, IDC_BAR_LOW, work.low, valueAxis.minimum, valueAxis.maximum)) return 0;
  // The lower limit is the bar's own low, which was checked just before. With low 20 on an axis up
  // to 100, a high of 10 is refused.
  if (!CheckRange(dialog, IDC_BAR_HIGH, work.high, work.low, valueAxis.maximum)) return 0;
  // A marker of length 0 is not checked, so its value may lie outside the bar. With low 20, high
  // 80 and a length above 0, an open of 90 is refused.
  if (work.openLength > 0 && !CheckRange(dialog, IDC_BAR_OPEN, work.open, work.low, work.high)) return 0;
  if (work.closeLength > 0 && !CheckRange(dialog, IDC_BAR_CLOSE, work.close, work.low, work.high)) return 0;
  stored = work;
  return 1;
}

// N is taken from the array types, so both must have the same size. The comparison ends at the
// first NUL, so leftover bytes behind it do not count as a change, and a full array without a NUL
// is not read past its end.
template <size_t N>
bool SameText(const char (&a)[N], const char (&b)[N]) {
  return std::strncmp(a, b, N) == 0;
}

// Colours and brushes are left out because the copy took them from the stored bar and can't
// differ.
int16_t BarUnchanged(const KDXBAR& stored, const KDXBAR& work) {
  if (stored.low != work.low || stored.high != work.high || stored.position != work.position ||
      stored.z != work.z || stored.solid != work.solid || stored.shadow != work.shadow ||
      stored.width != work.width || stored.depth != work.depth || stored.openLength != work.openLength ||
      stored.closeLength != work.closeLength || stored.openWidth != work.openWidth ||
      stored.closeWidth != work.closeWidth)
    return 0;
  if (!SameText(stored.description, work.description)) return 0;
  if (stored.descPlace != work.descPlace || stored.useDescBox != work.useDescBox ||
      stored.labelFlags != work.labelFlags)
    return 0;
  if (!SameText(stored.lowLabel, work.lowLabel) || !SameText(stored.highLabel, work.highLabel)) return 0;
  // The lengths were found equal above, so the stored length speaks for both bars. At 0 the open
  // value and its label are not compared.
  if (stored.openLength > 0 && (stored.open != work.open || !SameText(stored.openLabel, work.openLabel))) return 0;
  if (stored.closeLength > 0 && (stored.close != work.close || !SameText(stored.closeLabel, work.closeLabel)))
    return 0;
  return 1;
}

int16_t InitBarDialog(HWND dialog, FARPTR infoBlock) {
  SaveDialogPointer(dialog, infoBlock);
  FillBarControls(*win16::ResolveFar<KDXINFO>(infoBlock), dialog, 0);
  SetFocus(GetDlgItem(dialog, IDC_NEXT));
  // 0 keeps the focus just set on the Next button; another result would let Windows choose the
  // control.
  return 0;
}

// Serves both OK (end true) and the save button (end false). A refused range keeps the dialog
// open; a chart without bars has nothing to store and may still be closed with OK.
int16_t SaveCurrentBar(HWND dialog, bool end) {
  const KDXINFO& info = DialogInfo(dialog);
  KDXBAR work;
  KDXBAR* stored = ReadBarControls(info, dialog, work);
  if (stored && !StoreBar(info, dialog, *stored, work)) return 0;
  if (end) EndDialog(dialog, 1);
  return 1;
}

int16_t BrowseBars(HWND dialog, int16_t step) {
  const KDXINFO& info = DialogInfo(dialog);
  const KDXHDR& header = ChartHeader(info);
  KDXBAR work;
  KDXBAR* stored = ReadBarControls(info, dialog, work);
  if (!stored) return 1;
  if (!BarUnchanged(*stored, work)) {
    // Yes stores the bar, No moves on and drops the edits of the controls, Cancel stays on this
    // bar with the edits still shown.
    int16_t answer =
        MessageBox(0, "Do You Wish to Save the Modifications?", "Current Bar Parameters Modified", MB_YESNOCANCEL);
    if (answer == IDCANCEL) return 0;
    if (answer == IDYES && !StoreBar(info, dialog, *stored, work)) return 0;
  }
  // The number field still holds the old bar here, because only FillBarControls below changes it.
  int16_t index = static_cast<int16_t>(CurrentBar(dialog) + step);
  // Browsing wraps at both ends: with 5 bars, index 4 plus 1 gives 5 and becomes 0, while 0 minus
  // 1 gives -1 and becomes 4.
  if (index >= header.barCount) index = 0;
  if (index < 0) index = static_cast<int16_t>(header.barCount - 1);
  FillBarControls(info, dialog, index);
  return 1;
}

// Only the edit field changes here; the flag itself is read from the check box by the next
// ReadBarControls.
int16_t ToggleValueLabel(HWND dialog, int i) {
  EnableControl(dialog, kLabelTexts[i], GetCheck(dialog, kLabelChecks[i], TRUE, FALSE));
  return 1;
}

// The picked colour is written to the stored bar at once, without the save question, so it stays
// after this dialog's Cancel. Undoing it is left to a Cancel of the main dialog.
int16_t PickBarColor(HWND dialog, int16_t id) {
  KDXBAR* bar = BarEntry(ChartHeader(DialogInfo(dialog)), CurrentBar(dialog));
  if (bar) {
    switch (id) {
      case IDC_BAR_OUTLINE_COLOR: bar->outlineColor = PickColor(dialog, bar->outlineColor); break;
      case IDC_BAR_DESC_TEXT_COLOR: bar->descTextColor = PickColor(dialog, bar->descTextColor); break;
      case IDC_BAR_DESC_BACK_COLOR: bar->descBackColor = PickColor(dialog, bar->descBackColor); break;
      default: bar->labelTextColor = PickColor(dialog, bar->labelTextColor); break;
    }
  }
  FocusOk(dialog);
  return 1;
}

int16_t EditBarBrush(HWND dialog, bool front) {
  FARPTR infoBlock = LoadDialogPointer(dialog);
  KDXBAR* bar = BarEntry(ChartHeader(*win16::ResolveFar<KDXINFO>(infoBlock)), CurrentBar(dialog));
  // EditBrush gets a reference to the stored bar's own brush and replaces it only after the brush
  // dialog's OK.
  if (bar)
    EditBrush(dialog, infoBlock, front ? "Front Brush" : "Side Brush", front ? bar->frontBrush : bar->sideBrush);
  return 1;
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t DLGKDX(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitBarDialog(dialog, static_cast<FARPTR>(lParam));
  if (message != WM_COMMAND) return 0;
  switch (wParam) {
    case IDOK: return SaveCurrentBar(dialog, true);
    case IDC_BAR_SAVE: return SaveCurrentBar(dialog, false);
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    case IDC_NEXT: return BrowseBars(dialog, 1);
    case IDC_PREVIOUS: return BrowseBars(dialog, -1);
    case IDC_BAR_LOW_LABEL_ON: return ToggleValueLabel(dialog, 0);
    case IDC_BAR_HIGH_LABEL_ON: return ToggleValueLabel(dialog, 1);
    case IDC_BAR_OPEN_LABEL_ON: return ToggleValueLabel(dialog, 2);
    case IDC_BAR_CLOSE_LABEL_ON: return ToggleValueLabel(dialog, 3);
    case IDC_BAR_OUTLINE_COLOR:
    case IDC_BAR_DESC_TEXT_COLOR:
    case IDC_BAR_DESC_BACK_COLOR:
    case IDC_BAR_LABEL_TEXT_COLOR: return PickBarColor(dialog, static_cast<int16_t>(wParam));
    case IDC_BAR_FRONT_BRUSH: return EditBarBrush(dialog, true);
    case IDC_BAR_SIDE_BRUSH: return EditBarBrush(dialog, false);
    default: return 0;
  }
}
