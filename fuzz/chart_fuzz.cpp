// Chart files of any content: refused with an error or drawn and hit-tested, never a fault.
#include "kdx/kdx.h"
#include "tools/kdx/chartfile.h"
#include "win16_layer.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (win16::SetMessageBoxEcho(false), true);
  (void)quiet;
  win16::FaultTrap trap;
  win16::ClearMessageBoxLog();
  try {
    auto chart = kdxtool::ParseChart(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 320, 240);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    chart->hdr().hdc = dc;
    SHOWKDX(chart->header());
    LOCATEKDX(chart->header(), 100, 100);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  } catch (const kdxtool::ChartFileError&) {
  } catch (const win16::ProtectionFault&) {
    std::abort();
  }
  return 0;
}
