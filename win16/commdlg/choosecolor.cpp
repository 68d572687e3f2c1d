// ChooseColor: the colour chooser as a modal dialog of the layer's own, with the 48 basic
// colours and the 16 custom colours as swatches.
#include "win16/user/window.h"

#include "win16_commdlg.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <cstring>

namespace {

using namespace win16::user;

// Ids of the chooser's controls.
constexpr WORD kFirstBasic = 0x2D0;
// Follows the basic ids without a gap (0x300 to 0x30F), which lets ChooserProc test both groups as
// one range.
constexpr WORD kFirstCustom = kFirstBasic + 48;
// Below kFirstBasic, so ChooserProc does not take this button for a swatch.
constexpr WORD kDefineCustom = 0x2C8;
// A colour defined outside the swatches (the part that CC_PREVENTFULLOPEN leaves out).
constexpr UINT kDefineColor = WM_USER + 100;

// Basic colours, eight columns by six rows: light tints at the top, dark shades below, black,
// greys and white in the last row.
constexpr COLORREF kBasic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 232), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 128), RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(128, 64, 128),  RGB(255, 255, 255),
};

// Working copy of the caller's colours. It lives on ChooseColor's stack and the dialog window
// holds a pointer to it, so it has to outlast the modal loop.
struct Chooser {
  COLORREF current;
  COLORREF custom[16];
  // Box that the next defined colour overwrites; after box 15 it returns to 0.
  int nextCustom;
};

// Reaches its state through the window's data pointer, which BuildChooser sets before it creates
// the first control.
BOOL ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Chooser& state = *static_cast<Chooser*>(FindWindowData(dialog)->data);
  if (message == WM_INITDIALOG) return TRUE;
  if (message == kDefineColor) {
    // Lands in the next custom box, as "Add to Custom Colors" does.
    int slot = state.nextCustom;
    state.nextCustom = (slot + 1) % 16;
    state.custom[slot] = static_cast<COLORREF>(lParam);
    state.current = static_cast<COLORREF>(lParam);
    HWND swatch = GetDlgItem(dialog, static_cast<int16_t>(kFirstCustom + slot));
    // The swatch gets its colour before the click: the WM_COMMAND branch below copies the swatch's
    // colour into state.current, so a click on the old colour would undo the choice.
    FindWindowData(swatch)->color = state.current;
    ClickControl(swatch);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  WORD id = wParam;
  if (id == IDOK || id == IDCANCEL) {
    // ChooseColor accepts just the result 1, so Cancel must end with another value.
    EndDialog(dialog, id == IDOK ? 1 : 0);
  } else if (id >= kFirstBasic && id < kFirstCustom + 16) {
    // Read from the window and not from kBasic, so one line serves the basic and custom swatches,
    // including a custom box that has changed since the dialog opened.
    state.current = FindWindowData(GetDlgItem(dialog, static_cast<int16_t>(id)))->color;
  }
  return TRUE;
}

// Just the first swatch of a block gets WS_GROUP and WS_TABSTOP: by the dialog rules Tab then
// enters the block once and the arrow keys move inside it. A swatch is 20 by 17, and the callers'
// steps of 24 and 21 leave gaps of 4.
HWND AddSwatch(HWND dialog, WORD id, COLORREF color, int32_t x, int32_t y, bool groupStart) {
  HWND swatch = CreateWindowWith("STATIC", "", WS_CHILD | WS_VISIBLE | (groupStart ? WS_GROUP | WS_TABSTOP : 0u),
                                 win16::gdi::Box{x, y, x + 20, y + 17}, dialog, id);
  Window* w = FindWindowData(swatch);
  w->kind = WindowKind::Swatch;
  w->color = color;
  return swatch;
}

HWND BuildChooser(HWND owner, Chooser& state, DWORD flags) {
  // Eight columns of 24 plus a margin of 8 on both sides make 208.
  const int32_t clientW = 8 * 24 + 16, clientH = 300;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  Window probe;
  probe.style = style;
  probe.dialogFrame = true;
  // Measures the frame by asking for the client area of a 1000 by 1000 window with the same style.
  // If it came back as 4 to 996 across, the frame would add 8 and the outer width would be 216.
  win16::gdi::Box inner = ClientOfBox(probe, win16::gdi::Box{0, 0, 1000, 1000});
  int32_t outerW = clientW + inner.left + (1000 - inner.right), outerH = clientH + inner.top + (1000 - inner.bottom);
  win16::DisplaySettings display = win16::GetDisplay();
  // Centred on the display; where the dialog is larger than that, the clamp keeps its top left
  // corner visible.
  int32_t x = std::max<int32_t>((display.width - outerW) / 2, 0), y = std::max<int32_t>((display.height - outerH) / 2, 0);
  HWND dialog = CreateWindowWith("#32770", "Color", style, win16::gdi::Box{x, y, x + outerW, y + outerH}, owner, 0);
  if (!dialog) return 0;
  Window* d = FindWindowData(dialog);
  d->kind = WindowKind::Dialog;
  d->modal = ModalKind::ColorDialog;
  d->dialogFrame = true;
  d->internalProc = ChooserProc;
  d->faceName = "MS Sans Serif", d->pointSize = 8;
  d->font = CreateDialogFont(d->faceName, d->pointSize);
  d->baseX = 6, d->baseY = 13;
  MeasureBaseUnits(d->font, &d->baseX, &d->baseY);
  d->data = &state;
  // Created directly before its swatches because, in a dialog, a label's mnemonic moves the focus
  // to the control that follows it. The id 0xFFFF lies outside the range that ChooserProc handles.
  CreateWindowWith("STATIC", "&Basic Colors:", WS_CHILD | WS_VISIBLE | WS_GROUP, win16::gdi::Box{8, 6, 200, 19},
                   dialog, 0xFFFF);
  HWND selected = 0;
  for (int i = 0; i < 48; ++i) {
    // Row and column come from the index: swatch 10 is column 2 of row 1, at x = 56, y = 43.
    HWND s = AddSwatch(dialog, static_cast<WORD>(kFirstBasic + i), kBasic[i], 8 + (i % 8) * 24, 22 + (i / 8) * 21, i == 0);
    if (!selected && kBasic[i] == state.current) selected = s;
  }
  CreateWindowWith("STATIC", "&Custom Colors:", WS_CHILD | WS_VISIBLE | WS_GROUP,
                   win16::gdi::Box{8, 154, 200, 167}, dialog, 0xFFFF);
  for (int i = 0; i < 16; ++i) {
    HWND s = AddSwatch(dialog, static_cast<WORD>(kFirstCustom + i), state.custom[i], 8 + (i % 8) * 24,
                       170 + (i / 8) * 21, i == 0);
    // The basic colours were searched first, so a colour present in both blocks is marked there
    // and at most one swatch is selected.
    if (!selected && state.custom[i] == state.current) selected = s;
  }
  DWORD defineStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON |
                      ((flags & CC_PREVENTFULLOPEN) ? WS_DISABLED : 0u);
  CreateWindowWith("BUTTON", "&Define Custom Colors...", defineStyle, win16::gdi::Box{8, 220, clientW - 8, 244}, dialog,
                   kDefineCustom);
  CreateWindowWith("BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                   win16::gdi::Box{8, 264, 72, 288}, dialog, IDOK);
  CreateWindowWith("BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                   win16::gdi::Box{80, 264, 144, 288}, dialog, IDCANCEL);
  // A current colour that matches no swatch leaves all of them unmarked; state.current still holds
  // it.
  if (selected) FindWindowData(selected)->selected = true;
  return dialog;
}

}  // namespace

// Returns FALSE for refused input, a failed window and Cancel alike. The caller's structure and
// custom colours are written after OK and stay untouched otherwise.
BOOL ChooseColor(CHOOSECOLOR* choose) {
  if (!choose || choose->lStructSize != sizeof(CHOOSECOLOR)) return FALSE;
  if (choose->hwndOwner && !IsWindow(choose->hwndOwner)) return FALSE;
  if (choose->Flags & (CC_ENABLEHOOK | CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE)) return FALSE;
  Chooser state{};
  // The top byte is masked off because the swatches are compared as whole values, and RGB leaves
  // that byte zero.
  state.current = (choose->Flags & CC_RGBINIT) ? (choose->rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
  COLORREF* custom = choose->lpCustColors ? win16::ResolveFar<COLORREF>(choose->lpCustColors, 16) : nullptr;
  // Without an array from the caller the custom boxes start out white.
  for (int i = 0; i < 16; ++i) state.custom[i] = custom ? custom[i] : RGB(255, 255, 255);
  HWND dialog = BuildChooser(choose->hwndOwner, state, choose->Flags);
  if (!dialog) return FALSE;
  if (RunModal(dialog, choose->hwndOwner, 0) != 1) return FALSE;
  choose->rgbResult = state.current;
  // Colours added to the custom boxes go back just here, so Cancel drops them too.
  if (custom) std::memcpy(custom, state.custom, sizeof state.custom);
  return TRUE;
}
