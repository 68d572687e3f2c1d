// DLGLEGEND: the legend box's placement and colour, and the legend entries one at a time. The
// number shown in the entry label is the only record of which entry is current.
#include "edit/KDX_DLG.h"
#include "edit/dialog_fields.h"
#include "edit/plumbing.h"
#include "kdx/kdx.h"

namespace kdx {

namespace {

// Edits the legend's placement in the header and the entries in their array, showing one entry at
// a time. Each message finds the block again through the dialog and the entry through its label,
// so label and text field must change together, as ShowEntry does. Browsing and OK write the shown
// text back to its entry, and colours are stored as soon as they are picked. Placement and
// coordinates wait until AcceptLegend has checked them.
constexpr int16_t kLegendTextChars = 28;

// Pairs a button with the legendPlace value it stands for, so that filling the dialog and reading
// it use the same table.
struct Placement {
  int16_t id;
  int16_t code;
};
// The order OK tests them in; "Specified  Location" (9) is what is left when none is checked.
const Placement kPlacements[] = {
    {IDC_LEGEND_HIDE, KDX_LEGEND_HIDDEN},
    {IDC_LEGEND_TOP, KDX_LEGEND_TOP},
    {IDC_LEGEND_BOTTOM, KDX_LEGEND_BOTTOM},
    {IDC_LEGEND_LEFT, KDX_LEGEND_LEFT},
    {IDC_LEGEND_RIGHT, KDX_LEGEND_RIGHT},
    {IDC_LEGEND_TOP_LEFT, KDX_LEGEND_TOP_LEFT},
    {IDC_LEGEND_TOP_RIGHT, KDX_LEGEND_TOP_RIGHT},
    {IDC_LEGEND_BOTTOM_LEFT, KDX_LEGEND_BOTTOM_LEFT},
    {IDC_LEGEND_BOTTOM_RIGHT, KDX_LEGEND_BOTTOM_RIGHT},
};
// Also serves AcceptLegend as the mark for "not checked", so no row of the table may carry this
// code.
constexpr int16_t kSpecifiedPlace = KDX_LEGEND_AT;

// Entry n of the header's array, or null when n is not one of its entries: the current number
// comes from a label's text, and a chart may have no entries at all.
KDXLEGEND* LegendEntry(const KDXHDR& header, int16_t n) {
  // With three entries, 0 to 2 pass. A count of 0 refuses every n, so the array pointer is not
  // resolved for an empty legend.
  if (n < 0 || n >= header.legendCount) return nullptr;
  return &win16::ResolveFar<KDXLEGEND>(header.legends, static_cast<DWORD>(header.legendCount))[n];
}

// The label counts from 1: "2" means index 1. A text that reads as 0 gives -1, which LegendEntry
// refuses.
int16_t CurrentEntry(HWND dialog) { return static_cast<int16_t>(ReadFieldInt(dialog, IDC_LEGEND_NUMBER) - 1); }

void ShowEntry(HWND dialog, const KDXHDR& header, int16_t n) {
  SetFieldInt(dialog, IDC_LEGEND_NUMBER, static_cast<int16_t>(n + 1));
  KDXLEGEND* entry = LegendEntry(header, n);
  // Without an entry the field is emptied; the size 1 covers just the terminating NUL.
  SetFieldText(dialog, IDC_LEGEND_TEXT, entry ? entry->text : "", entry ? sizeof entry->text : 1);
}

void StoreEntryText(HWND dialog, const KDXHDR& header, int16_t n) {
  if (KDXLEGEND* entry = LegendEntry(header, n)) ReadFieldText(dialog, IDC_LEGEND_TEXT, entry->text, kLegendTextChars);
}

int16_t InitLegendDialog(HWND dialog, FARPTR infoBlock) {
  SaveDialogPointer(dialog, infoBlock);
  const KDXHDR& header = ChartHeader(*win16::ResolveFar<KDXINFO>(infoBlock));
  for (const Placement& p : kPlacements) SetCheck(dialog, p.id, header.legendPlace == p.code);
  SetCheck(dialog, IDC_LEGEND_SPECIFIED, header.legendPlace == kSpecifiedPlace);
  SetFieldInt(dialog, IDC_LEGEND_X, header.legendX);
  SetFieldInt(dialog, IDC_LEGEND_Y, header.legendY);
  ShowEntry(dialog, header, 0);
  SetFieldInt(dialog, IDC_LEGEND_COUNT, header.legendCount);
  FocusOk(dialog);
  return 0;
}

// Saves the shown text before moving, or the edit would be lost when ShowEntry overwrites the
// field. Wraps at both ends: with three entries, Next from index 2 reaches 3 and becomes 0, and
// Previous from 0 reaches -1 and becomes 2.
int16_t BrowseEntries(HWND dialog, int16_t step) {
  const KDXHDR& header = ChartHeader(DialogInfo(dialog));
  int16_t n = CurrentEntry(dialog);
  StoreEntryText(dialog, header, n);
  n = static_cast<int16_t>(n + step);
  if (n >= header.legendCount) n = 0;
  if (n < 0) n = static_cast<int16_t>(header.legendCount - 1);
  ShowEntry(dialog, header, n);
  return 1;
}

int16_t AcceptLegend(HWND dialog) {
  KDXHDR& header = ChartHeader(DialogInfo(dialog));
  int16_t code = kSpecifiedPlace;
  for (const Placement& p : kPlacements) {
    // An unchecked button yields kSpecifiedPlace, so the loop goes on until a checked one is found
    // and otherwise ends with that code.
    code = GetCheck(dialog, p.id, p.code, kSpecifiedPlace);
    if (code != kSpecifiedPlace) break;
  }
  int16_t x = ReadFieldInt(dialog, IDC_LEGEND_X);
  int16_t y = ReadFieldInt(dialog, IDC_LEGEND_Y);
  StoreEntryText(dialog, header, CurrentEntry(dialog));
  // The coordinates are tested just for a specified location; for the other placements they are
  // stored as read.
  if (code == kSpecifiedPlace) {
    if (!CheckRange(dialog, IDC_LEGEND_X, x, 0, header.widthMM)) return 0;
    if (!CheckRange(dialog, IDC_LEGEND_Y, y, 0, header.heightMM)) return 0;
  }
  // Reached after the checks, so a refused OK leaves placement and coordinates as they were.
  header.legendPlace = code;
  header.legendX = x;
  header.legendY = y;
  EndDialog(dialog, 1);
  return 1;
}

// The box colour belongs to the whole legend, the outline colour to the current entry; without an
// entry no chooser opens.
int16_t PickLegendColor(HWND dialog, int16_t id) {
  KDXHDR& header = ChartHeader(DialogInfo(dialog));
  if (id == IDC_LEGEND_BOX_COLOR) {
    header.legendBoxColor = PickColor(dialog, header.legendBoxColor);
  } else if (KDXLEGEND* entry = LegendEntry(header, CurrentEntry(dialog))) {
    entry->outlineColor = PickColor(dialog, entry->outlineColor);
  }
  FocusOk(dialog);
  return 1;
}

int16_t EditFillBrush(HWND dialog) {
  FARPTR infoBlock = LoadDialogPointer(dialog);
  const KDXHDR& header = ChartHeader(*win16::ResolveFar<KDXINFO>(infoBlock));
  if (KDXLEGEND* entry = LegendEntry(header, CurrentEntry(dialog)))
    EditBrush(dialog, infoBlock, "Legend Symbol Brush", entry->fillBrush);
  return 1;
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t DLGLEGEND(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitLegendDialog(dialog, static_cast<FARPTR>(lParam));
  if (message != WM_COMMAND) return 0;
  switch (wParam) {
    case IDOK: return AcceptLegend(dialog);
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    case IDC_NEXT: return BrowseEntries(dialog, 1);
    case IDC_PREVIOUS: return BrowseEntries(dialog, -1);
    case IDC_LEGEND_BOX_COLOR:
    case IDC_LEGEND_OUTLINE_COLOR: return PickLegendColor(dialog, static_cast<int16_t>(wParam));
    case IDC_LEGEND_FILL_BRUSH: return EditFillBrush(dialog);
    default: return 0;
  }
}
