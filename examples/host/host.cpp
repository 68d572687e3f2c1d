// A small KDX host: three bars in global memory, drawn into a window of the virtual screen,
// written as PNG, and a point of the drawing located.
#include "kdx/kdx.h"
#include "win16_gdi_layer.h"  // WriteScreenPng: the virtual screen as a PNG file

#include <cstdio>
#include <string>

namespace {

// A cleared block of global memory, locked for its whole life: its far pointer stays valid.
FARPTR NewBlock(DWORD bytes) {
  HGLOBAL handle = GlobalAlloc(GHND, bytes);
  return handle ? GlobalLock(handle) : 0;
}

void FreeBlock(FARPTR block) {
  HGLOBAL handle = LOWORD(GlobalHandle(SELECTOROF(block)));
  GlobalUnlock(handle);
  GlobalFree(handle);
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "host.png";
  const int16_t kBars = 3;
  FARPTR header = NewBlock(sizeof(KDXHDR));
  FARPTR bars = NewBlock(kBars * sizeof(KDXBAR));
  if (!header || !bars) return 1;

  INITKDXHDR(header);
  KDXHDR* h = win16::ResolveFar<KDXHDR>(header);
  h->widthMM = 120, h->heightMM = 100;
  h->barCount = kBars;
  h->bars = bars;
  const int16_t low[kBars] = {10, 30, 20}, high[kBars] = {60, 90, 45};
  for (int16_t i = 0; i < kBars; ++i) {
    FARPTR bar = FarAdd(bars, i * static_cast<int32_t>(sizeof(KDXBAR)));
    INITKDX(bar);
    KDXBAR* b = win16::ResolveFar<KDXBAR>(bar);
    b->position = static_cast<int16_t>(15 + 30 * i);
    b->low = low[i], b->high = high[i];
    b->open = static_cast<int16_t>(low[i] + 10), b->close = static_cast<int16_t>(high[i] - 10);
    b->frontBrush.lbColor = RGB(200, 40, 40);
  }

  // The window lies on the layer's virtual screen; nothing opens on the desktop.
  HWND window = CreateWindow("HOST", "KDX host", WS_OVERLAPPEDWINDOW, 20, 20, 520, 440, 0, 0, 0, 0);
  ShowWindow(window, SW_SHOWNORMAL);
  const int16_t chartX = 10, chartY = 10;  // the chart's corner in the client area
  HDC dc = GetDC(window);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &client, face);
  DeleteObject(face);
  h->hdc = dc;
  h->originX = chartX, h->originY = chartY;
  int16_t status = SHOWKDX(header);
  ReleaseDC(window, dc);
  h->hdc = 0;
  if (status != KDX_SHOW_DRAWN) {
    std::fprintf(stderr, "SHOWKDX returned %d\n", status);
    return 1;
  }
  std::string error;
  if (!win16::WriteScreenPng(out, &error)) {
    std::fprintf(stderr, "cannot write %s: %s\n", out, error.c_str());
    return 1;
  }

  // A point inside the face drawn last: its hit-test entry's corners, averaged.
  if (h->positionCount <= 0) return 1;
  const KDXPOS* last = win16::ResolveFar<KDXPOS>(
      FarAdd(h->positions, (h->positionCount - 1) * static_cast<int32_t>(sizeof(KDXPOS))));
  int32_t x = 0, y = 0;
  for (int16_t i = 0; i < last->pointCount; ++i) x += last->geometry[2 * i], y += last->geometry[2 * i + 1];
  x /= last->pointCount, y /= last->pointCount;
  int16_t bar = LOCATEKDX(header, static_cast<int16_t>(x), static_cast<int16_t>(y));
  std::printf("wrote %s; the point (%d, %d) lies on bar index %d\n", out, static_cast<int>(x), static_cast<int>(y), bar);

  DestroyWindow(window);
  FreeBlock(h->positions);
  FreeBlock(bars);
  FreeBlock(header);
  return bar == last->id ? 0 : 1;
}
