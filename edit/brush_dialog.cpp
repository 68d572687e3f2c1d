// DLGBRUSH: a brush's style, hatch and colour, edited on the block's copy; the opener takes the
// copy only after OK.
#include "edit/KDX_DLG.h"
#include "edit/dialog_fields.h"
#include "edit/plumbing.h"
#include "kdx/kdx.h"

#include <cstring>

namespace kdx {

namespace {

struct Hatch {
  int16_t id;
  int16_t hatch;
};
// The order OK tests them in; vertical (1) is what is left when none is checked.
const Hatch kHatches[] = {
    {IDC_BRUSH_FDIAGONAL, HS_FDIAGONAL}, {IDC_BRUSH_BDIAGONAL, HS_BDIAGONAL}, {IDC_BRUSH_CROSS, HS_CROSS},
    {IDC_BRUSH_DIAGCROSS, HS_DIAGCROSS}, {IDC_BRUSH_HORIZONTAL, HS_HORIZONTAL},
};

int16_t InitBrushDialog(HWND dialog, FARPTR infoBlock) {
  SaveDialogPointer(dialog, infoBlock);
  KDXINFO& info = *win16::ResolveFar<KDXINFO>(infoBlock);
  // The opener writes the caption; a block without its NUL is shown cut, not read past.
  char caption[sizeof info.brushCaption];
  size_t n = strnlen(info.brushCaption, sizeof caption - 1);
  std::memcpy(caption, info.brushCaption, n);
  caption[n] = '\0';
  SetWindowText(dialog, caption);
  info.brushEdit = info.brushBefore;
  LOGBRUSH brush = info.brushBefore;
  SetCheck(dialog, IDC_BRUSH_SOLID, brush.lbStyle == BS_SOLID);
  if (brush.lbStyle == BS_HATCHED) {
    for (const Hatch& h : kHatches) SetCheck(dialog, h.id, brush.lbHatch == h.hatch);
    SetCheck(dialog, IDC_BRUSH_VERTICAL, brush.lbHatch == HS_VERTICAL);
  }
  FocusOk(dialog);
  return 0;
}

int16_t AcceptBrush(HWND dialog) {
  LOGBRUSH& brush = DialogInfo(dialog).brushEdit;
  brush.lbStyle = static_cast<UINT>(GetCheck(dialog, IDC_BRUSH_SOLID, BS_SOLID, BS_HATCHED));
  if (brush.lbStyle == BS_HATCHED) {
    int16_t hatch = HS_VERTICAL;
    for (const Hatch& h : kHatches) {
      hatch = GetCheck(dialog, h.id, h.hatch, HS_VERTICAL);
      if (hatch != HS_VERTICAL) break;
    }
    brush.lbHatch = hatch;
  }
  EndDialog(dialog, 1);
  return 1;
}

int16_t PickBrushColor(HWND dialog) {
  LOGBRUSH& brush = DialogInfo(dialog).brushEdit;
  brush.lbColor = PickColor(dialog, brush.lbColor);
  FocusOk(dialog);
  return 1;
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t DLGBRUSH(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitBrushDialog(dialog, static_cast<FARPTR>(lParam));
  if (message != WM_COMMAND) return 0;
  switch (wParam) {
    case IDOK: return AcceptBrush(dialog);
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    case IDC_BRUSH_COLOR: return PickBrushColor(dialog);
    default: return 0;
  }
}
