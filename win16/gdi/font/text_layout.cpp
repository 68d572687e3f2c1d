// Text runs in device space: glyph placement along the escapement, cells and decorations.
#include "win16/gdi/font/font_internal.h"

#include <algorithm>

namespace win16::font {

// Angles are tenths of a degree; the vectors are 16.16 fixed point with y growing downwards, hence
// the minus on unit.y. Right angles are spelled out to be exact, as FT_Vector_Unit approximates.
// At 900 the baseline runs up the device.
Direction DirectionOf(int16_t angle) {
  switch (angle) {
    case 0: return {0x10000, 0, 0, 0x10000};
    case 900: return {0, -0x10000, 0x10000, 0};
    case 1800: return {-0x10000, 0, 0, -0x10000};
    case 2700: return {0, 0x10000, -0x10000, 0};
    default: break;
  }
  FT_Vector unit;
  FT_Vector_Unit(&unit, static_cast<FT_Angle>((static_cast<int64_t>(angle) << 16) / 10));
  return {unit.x, -unit.y, unit.y, unit.x};
}

namespace {

// Halves go towards positive infinity on both sides of zero: 2.5 becomes 3, -2.5 becomes -2.
int32_t Round16(int64_t v) { return static_cast<int32_t>((v + 0x8000) >> 16); }

// The point `along` pixels along the baseline and `down` pixels down the cell from (x, y).
DevicePoint Offset(const Direction& d, int32_t x, int32_t y, int32_t along, int32_t down) {
  // Both terms are summed before the one rounding. At 450, ten pixels along come to about 7.07 on
  // each axis, giving (x + 7, y - 7).
  return {x + Round16(d.alongX * along + d.downX * down), y + Round16(d.alongY * along + d.downY * down)};
}

DeviceQuad QuadOf(const Direction& d, int32_t x, int32_t y, int32_t along0, int32_t along1, int32_t down0,
                  int32_t down1) {
  // The corners go round the outline, so neighbours in the array share an edge, which Inside
  // depends on.
  return QuadFromCorners(Offset(d, x, y, along0, down0), Offset(d, x, y, along1, down0),
                         Offset(d, x, y, along1, down1), Offset(d, x, y, along0, down1));
}

int64_t Cross(const DevicePoint& a, const DevicePoint& b, int64_t px2, int64_t py2) {
  // The sign tells on which side of the edge a-b the point lies. Coordinates are doubled so that a
  // pixel centre, x + 0.5, stays an integer, 2x + 1.
  return (int64_t{b.x - a.x} * 2) * (py2 - int64_t{a.y} * 2) - (int64_t{b.y - a.y} * 2) * (px2 - int64_t{a.x} * 2);
}

// Pixel centres inside the quad, on either winding.
bool Inside(const DeviceQuad& q, int32_t x, int32_t y) {
  int64_t px2 = int64_t{x} * 2 + 1, py2 = int64_t{y} * 2 + 1;
  bool negative = false, positive = false;
  for (int i = 0; i < 4; ++i) {
    int64_t c = Cross(q.corner[i], q.corner[(i + 1) % 4], px2, py2);
    if (c < 0) negative = true;
    if (c > 0) positive = true;
  }
  // A centre on an edge gives 0 and counts as inside. The test holds for convex outlines only.
  return !(negative && positive);
}

}  // namespace

TextExtent MeasureText(const RealizedFont& font, const char* text, size_t length) {
  TextExtent extent;
  extent.cy = font.metrics.tmHeight;
  if (length == 0) return extent;
  int32_t overhang = font.metrics.tmOverhang;
  // Each width includes the overhang, which neighbours share, so it counts once per run: three
  // widths of 8 with overhang 1 give 7 * 3 + 1 = 22. The cast keeps characters above 127 from
  // indexing below the table.
  for (size_t i = 0; i < length; ++i) extent.cx += font.widths[static_cast<BYTE>(text[i])] - overhang;
  extent.cx += overhang;
  return extent;
}

void LayoutText(const RealizedFont& font, const char* text, size_t length, int32_t x, int32_t y, TextRun& run) {
  run.glyphs.clear();
  run.decorations.clear();
  Direction d = DirectionOf(font.escapement);
  const TEXTMETRIC& tm = font.metrics;
  // The pen runs along the baseline, an ascent down the cell from the reference point, in 1/64.
  int64_t penX = int64_t{x} * 64 + ((d.downX * tm.tmAscent * 64 + 0x8000) >> 16);
  int64_t penY = int64_t{y} * 64 + ((d.downY * tm.tmAscent * 64 + 0x8000) >> 16);
  run.glyphs.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const Glyph& g = GetGlyph(font, static_cast<BYTE>(text[i]));
    // A blank places nothing but still moves the pen. The run stores the glyph's address, so the
    // glyph must outlive the run's drawing.
    if (g.width > 0 && g.height > 0) {
      // Only the placed position is rounded; the pen keeps its fraction, so errors do not add up
      // along the run.
      int32_t gx = static_cast<int32_t>((penX + 32) >> 6) + g.left;
      int32_t gy = static_cast<int32_t>((penY + 32) >> 6) - g.top;
      run.glyphs.push_back({&g, gx, gy});
    }
    penX += g.advanceX;
    penY += g.advanceY;
  }
  // Cell, end and decorations use the measured width, not the pen, so they agree with MeasureText.
  int32_t extent = MeasureText(font, text, length).cx;
  run.cell = QuadOf(d, x, y, 0, extent, 0, tm.tmHeight);
  run.end = Offset(d, x, y, extent, 0);
  if (tm.tmUnderlined) {
    // underlineTop counts down from the baseline, strikeOutTop below counts up from it.
    int32_t top = tm.tmAscent + font.underlineTop;
    run.decorations.push_back(QuadOf(d, x, y, 0, extent, top, top + font.underlineThickness));
  }
  if (tm.tmStruckOut) {
    int32_t top = tm.tmAscent - font.strikeOutTop;
    run.decorations.push_back(QuadOf(d, x, y, 0, extent, top, top + font.strikeOutThickness));
  }
}

void FillQuad(RgbImage& image, const DeviceQuad& quad, COLORREF color) {
  // The bounds' right and bottom are exclusive here: a pixel starting at the largest corner has
  // its centre outside.
  int32_t left = std::max(0, quad.bounds.left), right = std::min(image.width, quad.bounds.right);
  int32_t top = std::max(0, quad.bounds.top), bottom = std::min(image.height, quad.bounds.bottom);
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) {
      if (!Inside(quad, x, y)) continue;
      uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 3;
      p[0] = GetRValue(color);
      p[1] = GetGValue(color);
      p[2] = GetBValue(color);
    }
  }
}

void DrawTextRun(RgbImage& image, const TextRun& run, COLORREF color) {
  const uint8_t rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  for (const PlacedGlyph& placed : run.glyphs) {
    const Glyph& g = *placed.glyph;
    for (int32_t row = 0; row < g.height; ++row) {
      int32_t y = placed.y + row;
      if (y < 0 || y >= image.height) continue;
      for (int32_t col = 0; col < g.width; ++col) {
        int32_t x = placed.x + col;
        uint32_t a = g.coverage[static_cast<size_t>(row) * g.width + col];
        if (a == 0 || x < 0 || x >= image.width) continue;
        uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 3;
        // Adding 127 rounds to nearest; coverage 255 gives the text colour exactly, and 128 of
        // black over 255 gives 127.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * (255 - a) + rgb[k] * a + 127) / 255);
      }
    }
  }
  for (const DeviceQuad& q : run.decorations) FillQuad(image, q, color);
}

DeviceQuad QuadFromCorners(DevicePoint c0, DevicePoint c1, DevicePoint c2, DevicePoint c3) {
  // Bounds start at a real corner, not at zero, which would stretch them to the origin.
  DeviceQuad q{{c0, c1, c2, c3}, {c0.x, c0.y, c0.x, c0.y}};
  for (const DevicePoint& p : q.corner) {
    q.bounds.left = std::min(q.bounds.left, p.x);
    q.bounds.top = std::min(q.bounds.top, p.y);
    q.bounds.right = std::max(q.bounds.right, p.x);
    q.bounds.bottom = std::max(q.bounds.bottom, p.y);
  }
  return q;
}

}  // namespace win16::font
