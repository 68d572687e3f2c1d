// The kdx command's own host services.
#include "frontend/host.h"

#include "frontend/errors.h"

#include "kdx/kdx.h"
#include "win16_layer.h"

#include <stdexcept>

namespace kdxfront {

// Supplies global memory blocks to the program and draws charts through SHOWKDX.
// PaintChartInWindow sets the device and origin and calls ShowChart, which clears the message log
// before drawing. ChartRefused takes its reason from that log, so it must run before another chart
// is drawn.
FARPTR NewHostBlock(DWORD size) {
  HGLOBAL h = GlobalAlloc(GHND, size ? size : 1);
  FARPTR p = h ? GlobalLock(h) : 0;
  if (!p) throw std::runtime_error("out of global memory");
  return p;
}

// The handle is recovered from the selector, so callers keep only the far pointer. Null is
// ignored.
void FreeHostBlock(FARPTR block) {
  if (!block) return;
  HGLOBAL h = LOWORD(GlobalHandle(SELECTOROF(block)));
  GlobalUnlock(h);
  GlobalFree(h);
}

int16_t ShowChart(const Chart& chart) {
  // Only this drawing's message is kept, so a process that draws for ever holds one at most.
  win16::ClearMessageBoxLog();
  KDXHDR& h = chart.hdr();
  if (!chart.labels.Empty()) {
    h.labelCallback = HostLabelProc();
    // Passes the address of the chart's own labels, so the chart must outlive the drawing.
    SetCurrentLabels(&chart.labels);
  }
  return SHOWKDX(chart.header());
}

void ChartRefused(const std::string& name, int16_t status) {
  const auto& log = win16::MessageBoxLog();
  std::string message = log.empty() ? "the library refused it" : log.back().text;
  throw Error(ErrorKind::Chart,
              (name.empty() ? "" : name + ": ") + "the chart cannot be drawn: " + message + " (SHOWKDX status " +
                  std::to_string(status) + "); nothing written",
              status);
}

int16_t PaintChartInWindow(const Chart& chart, HWND window) {
  HDC dc = GetDC(window);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &client, face);
  DeleteObject(face);
  KDXHDR& h = chart.hdr();
  h.hdc = dc;
  h.originX = kChartX;
  h.originY = kChartY;
  int16_t status = ShowChart(chart);
  // The header must not keep a device context that is released next.
  h.hdc = 0;
  ReleaseDC(window, dc);
  return status;
}

}  // namespace kdxfront
