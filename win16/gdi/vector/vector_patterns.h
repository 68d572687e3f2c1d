// The raster pens' dashes and brushes' hatches as geometry, in raster dots, for both vector writers.
#pragma once

#include "win16/gdi/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace win16::gdi::vector {

// The colour and blend a ROP2 mode paints with. Blend modes stand for the bitwise modes: on
// colour channels of 0 and 255 difference is XOR, multiply AND and screen OR.
enum class Blend : uint8_t { Normal, Difference, Multiply, Screen };
struct RopPaint {
  bool draws = true;
  COLORREF color = 0;
  Blend blend = Blend::Normal;
};

inline RopPaint PaintFor(COLORREF c, int16_t rop2) {
  const COLORREF inverted = ~c & 0x00FFFFFF;
  switch (rop2) {
    case R2_NOP: return {false, c, Blend::Normal};
    case R2_BLACK: return {true, RGB(0, 0, 0), Blend::Normal};
    case R2_WHITE: return {true, RGB(255, 255, 255), Blend::Normal};
    case R2_NOTCOPYPEN: return {true, inverted, Blend::Normal};
    case R2_NOT: return {true, RGB(255, 255, 255), Blend::Difference};
    case R2_XORPEN: return {true, c, Blend::Difference};
    case R2_NOTXORPEN: return {true, inverted, Blend::Difference};
    case R2_MASKPEN: return {true, c, Blend::Multiply};
    case R2_MASKNOTPEN: return {true, inverted, Blend::Multiply};
    case R2_MERGEPEN: return {true, c, Blend::Screen};
    case R2_MERGENOTPEN: return {true, inverted, Blend::Screen};
    // The modes that need the inverted destination have no blend mode: they paint as the pen.
    default: return {true, c, Blend::Normal};
  }
}

// Whether a fill with `rop2` paints with the brush at all; the other modes paint a colour of their own.
inline bool NeedsBrush(int16_t rop2) {
  return rop2 != R2_BLACK && rop2 != R2_WHITE && rop2 != R2_NOT && rop2 != R2_NOP;
}

// Dash lengths in raster printer dots, on and off in turn, for PS_DASH to PS_DASHDOTDOT; the
// raster pens' own lengths.
struct DashStyle {
  int count;
  double lengths[6];
};
constexpr DashStyle kDashes[4] = {
    {2, {18, 6}}, {2, {3, 3}}, {4, {9, 6, 3, 6}}, {6, {9, 3, 3, 3, 3, 3}}};

// The hatch as bands one dot wide over a box of dots (origin at the brush origin), drawn from
// the raster brush's own 8 x 8 pattern: its full rows and columns and its diagonals as lines
// through the centres of their pixels, any other pixel as a square. Whole lines rather than a
// tiling pattern, so every viewer draws them on the same dots. `sink` takes
// Rect(x, y, w, h) and Quad(x0, y0, ..., x3, y3), in dots; the caller fills them by winding.
template <class Sink>
void HatchBands(int16_t hatch, double x0, double y0, double x1, double y1, Sink& sink) {
  const uint8_t* rows = HatchPattern(hatch);
  auto bit = [rows](int x, int y) { return (rows[y & 7] & (0x80 >> (x & 7))) != 0; };
  bool covered[8][8] = {};
  auto find = [&](auto on, auto mark) {
    for (int c = 0; c < 8; ++c) {
      bool all = true;
      for (int i = 0; i < 8 && all; ++i) all = on(c, i);
      if (all) mark(c);
    }
  };
  int cellX0 = static_cast<int>(std::floor(x0 / 8)) - 1, cellX1 = static_cast<int>(std::ceil(x1 / 8)) + 1;
  int cellY0 = static_cast<int>(std::floor(y0 / 8)) - 1, cellY1 = static_cast<int>(std::ceil(y1 / 8)) + 1;
  // A band whose centre line runs x = y + c (falling) or x = c - y (rising), one dot wide along
  // each row, from the box's top to its bottom.
  auto diagonals = [&](bool falling, int c) {
    // a = x - y for falling lines and x + y for rising ones, over the box's corners.
    int first = falling ? cellX0 - cellY1 : cellX0 + cellY0, last = falling ? cellX1 - cellY0 : cellX1 + cellY1;
    for (int k = first - 1; k <= last + 1; ++k) {
      double a = c + 8.0 * k;
      double top = falling ? a + y0 : a - y0, bottom = falling ? a + y1 : a - y1;
      if (std::max(top, bottom) + 1 < x0 || std::min(top, bottom) - 1 > x1) continue;
      sink.Quad(top - 0.5, y0, top + 0.5, y0, bottom + 0.5, y1, bottom - 0.5, y1);
    }
  };
  find([&](int y, int x) { return bit(x, y); }, [&](int y) {
    for (int cy = cellY0; cy <= cellY1; ++cy) sink.Rect(x0, 8 * cy + y, x1 - x0, 1);
    for (int x = 0; x < 8; ++x) covered[y][x] = true;
  });
  find([&](int x, int y) { return bit(x, y); }, [&](int x) {
    for (int cx = cellX0; cx <= cellX1; ++cx) sink.Rect(8 * cx + x, y0, 1, y1 - y0);
    for (int y = 0; y < 8; ++y) covered[y][x] = true;
  });
  find([&](int c, int y) { return bit(y + c, y); }, [&](int c) {
    diagonals(true, c);
    for (int y = 0; y < 8; ++y) covered[y][(y + c) & 7] = true;
  });
  find([&](int c, int y) { return bit(c - y, y); }, [&](int c) {
    diagonals(false, c + 1);
    for (int y = 0; y < 8; ++y) covered[y][(c - y) & 7] = true;
  });
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (bit(x, y) && !covered[y][x])
        for (int cy = cellY0; cy <= cellY1; ++cy)
          for (int cx = cellX0; cx <= cellX1; ++cx) sink.Rect(8 * cx + x, 8 * cy + y, 1, 1);
}

}  // namespace win16::gdi::vector
