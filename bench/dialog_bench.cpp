// One paint of the main chart dialog with its Width field holding a long text, caret at the end:
// the time grows with the text's length in a straight line.
#include "edit/KDX_DLG.h"
#include "kdx/kdx.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string widthText;

BOOL LongWidthProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  HWND field = GetDlgItem(dialog, IDC_HEADER_WIDTH);
  SetDlgItemText(dialog, IDC_HEADER_WIDTH, widthText.c_str());
  SetFocus(field);
  WORD end = static_cast<WORD>(widthText.size());
  SendMessage(field, EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(end, end)));
  return FALSE;
}

// The modal loop paints every window before it asks its driver for input, once per turn.
class Turns : public win16::InputDriver {
 public:
  explicit Turns(benchmark::State& state) : state_(state) {}
  void Drive(HWND modal) override {
    if (!state_.KeepRunning()) EndDialog(modal, IDCANCEL);
  }

 private:
  benchmark::State& state_;
};

void BM_DialogPaintLongField(benchmark::State& state) {
  widthText = std::string(static_cast<size_t>(state.range(0)), '1');
  win16::SetDisplay(win16::DisplaySettings{});
  Turns turns(state);
  win16::InputDriverScope scope(turns);
  DialogBoxParam(GetModuleHandle("KDX"), MAKEINTRESOURCE(IDD_HEADER), 0, FarProcOf(LongWidthProc), 0);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DialogPaintLongField)->RangeMultiplier(10)->Range(10, 30000)->Complexity();

}  // namespace
