// A chart fixture drawing into a memory bitmap where one chart unit is one pixel.
#pragma once

#include "tests/support/chart_fixture.h"
#include "win16_gdi_layer.h"

#include <memory>

namespace kdx {

struct DrawFixture : ChartFixture {
  explicit DrawFixture(int16_t barCount = 0, int16_t size = 200) : ChartFixture(barCount) {
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(0, screen);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Prepare();
    KDXINFO& i = info();
    i.drawDC = dc;
    i.resX = i.resY = 200;  // one chart unit per pixel
    i.angleH = i.angleV = 0;
    i.axisOriginX = 50;
    i.axisOriginY = 150;
    i.currentPositionId = -1;
    i.positionCapacity = 0;
  }
  ~DrawFixture() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }

  // Read from the bitmap itself: GetPixel answers nothing outside the clip region.
  COLORREF Pixel(int16_t x, int16_t y) const { return win16::GetBitmapPixels(bitmap).at(x, y); }

  // A position block of `capacity` entries, owned by the header as the driver leaves it.
  void GivePositions(int16_t capacity) {
    positions = std::make_unique<FarBlock>(static_cast<DWORD>(21 * capacity));
    hdr().positions = positions->far();
    hdr().positionCount = 0;
    info().positionCapacity = capacity;
  }

  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  std::unique_ptr<FarBlock> positions;
};

}  // namespace kdx
