// Painting spans: raster operations, solid and hatched brushes.
#include "win16/gdi/gdi.h"

#include <algorithm>

namespace win16::gdi {
namespace {

// Rows top to bottom, bit 7 the leftmost pixel, as Windows draws them: the horizontal line in
// row 3, the vertical one in column 4, "\\" on x == y and "/" on x + y == 7.
constexpr uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// Calls op(row, y, x0, x1) for each span of each row. A band's xs list is shared by all its rows
// and holds start and end values in pairs, so band.count counts endpoints, not spans. Both
// band.bottom and x1 are exclusive.
template <class Op>
void PaintSpans(Surface& surface, const Region& region, Op op) {
  for (const Band& band : region.Bands()) {
    const int32_t* xs = region.Spans(band);
    for (int32_t y = band.top; y < band.bottom; ++y) {
      uint32_t* row = surface.Row(y);
      for (uint32_t i = 0; i < band.count; i += 2) op(row, y, xs[i], xs[i + 1]);
    }
  }
}

}  // namespace

// The HS_ constants number the table's rows from 0 to 5, so the code is itself the index. The
// result points at eight static bytes that nobody has to free.
const uint8_t* HatchPattern(int16_t hatch) { return kHatches[hatch]; }

// The ROP2 code less one is a truth table: bit (pen * 2 + dest) gives the result bit.
uint32_t Rop2(int16_t rop2, uint32_t pen, uint32_t dest) {
  // Shortcuts for common codes. Pen and dest come back here with their top byte as given, while
  // the table path below clears it.
  switch (rop2) {
    case R2_COPYPEN: return pen;
    case R2_XORPEN: return (pen ^ dest) & 0x00FFFFFF;
    case R2_NOP: return dest;
    default: break;
  }
  // R2_MASKPEN is 9, for example, so the table is 8 and only pen & dest is kept.
  unsigned table = static_cast<unsigned>(rop2 - 1);
  uint32_t out = 0;
  if (table & 8) out |= pen & dest;
  if (table & 4) out |= pen & ~dest;
  if (table & 2) out |= ~pen & dest;
  if (table & 1) out |= ~pen & ~dest;
  return out & 0x00FFFFFF;
}

// A ternary code's middle byte is its truth table: bit (pattern * 4 + source * 2 + dest).
uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0x00FFFFFF;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x33: return ~s & 0x00FFFFFF;
    case 0x55: return ~d & 0x00FFFFFF;
    case 0x5A: return p ^ d;
    case 0xC0: return p & s;
    default: break;
  }
  uint32_t out = 0;
  // Each set bit adds the pixels' bits where p, s and d have that combination. For 0xB8, bits 3
  // and 7 give s & d and bits 4 and 5 give p & ~s.
  for (int bit = 0; bit < 8; ++bit) {
    if (!(rop & (1 << bit))) continue;
    out |= ((bit & 4) ? p : ~p) & ((bit & 2) ? s : ~s) & ((bit & 1) ? d : ~d);
  }
  return out & 0x00FFFFFF;
}

namespace {

// The raster operation is chosen once per call; `spans(op)` hands op every span to paint.
template <class Spans>
void PaintWith(const Spans& spans, const Paint& paint) {
  int16_t rop = paint.rop2;
  uint32_t color = paint.color;
  if (!paint.hatched) {
    // These four results don't depend on the destination, so one value computed with dest 0 fills
    // every span without reading the row.
    if (rop == R2_COPYPEN || rop == R2_BLACK || rop == R2_WHITE || rop == R2_NOTCOPYPEN) {
      uint32_t value = Rop2(rop, color, 0);
      spans([value](uint32_t* row, int32_t, int32_t x0, int32_t x1) {
        std::fill(row + x0, row + x1, value);
      });
      return;
    }
    spans([rop, color](uint32_t* row, int32_t, int32_t x0, int32_t x1) {
      for (int32_t x = x0; x < x1; ++x) row[x] = Rop2(rop, color, row[x]);
    });
    return;
  }
  const Paint& p = paint;
  // An opaque hatch copied over the destination needs no read either: each pixel is either color
  // or bk.
  if (rop == R2_COPYPEN && p.opaque) {
    spans([&p](uint32_t* row, int32_t y, int32_t x0, int32_t x1) {
      // The unsigned cast makes the pattern repeat on both sides of the origin: one row above it,
      // -1 & 7 picks pattern row 7.
      uint8_t bits = p.pattern[static_cast<uint32_t>(y - p.originY) & 7];
      uint32_t colours[8];
      // Resolves the pattern row to eight colours once per span, leaving a plain lookup for each
      // pixel.
      for (int i = 0; i < 8; ++i) colours[i] = bits & (0x80 >> i) ? p.color : p.bk;
      for (int32_t x = x0; x < x1; ++x) row[x] = colours[static_cast<uint32_t>(x - p.originX) & 7];
    });
    return;
  }
  spans([&p, rop](uint32_t* row, int32_t y, int32_t x0, int32_t x1) {
    uint8_t bits = p.pattern[static_cast<uint32_t>(y - p.originY) & 7];
    for (int32_t x = x0; x < x1; ++x) {
      bool on = bits & (0x80 >> (static_cast<uint32_t>(x - p.originX) & 7));
      if (on) {
        row[x] = Rop2(rop, p.color, row[x]);
      } else if (p.opaque) {
        row[x] = Rop2(rop, p.bk, row[x]);
      }
    }
  });
}

}  // namespace

void PaintRegion(Surface& surface, const Region& region, const Paint& paint) {
  PaintWith([&](auto op) { PaintSpans(surface, region, op); }, paint);
}

// Takes xs in the same paired layout as a region's band, so count must be even. Nothing here
// clips, so the spans must already lie within the row.
void PaintRow(Surface& surface, int32_t y, const int32_t* xs, uint32_t count, const Paint& paint) {
  PaintWith(
      [&](auto op) {
        uint32_t* row = surface.Row(y);
        for (uint32_t i = 0; i < count; i += 2) op(row, y, xs[i], xs[i + 1]);
      },
      paint);
}

bool BrushPaint(Dc& dc, HBRUSH handle, Paint& paint) {
  auto* brush = Get<BrushObject>(handle);
  Surface* surface = DcSurface(dc);
  if (!brush || !surface || brush->log.lbStyle == BS_NULL) return false;
  // Starts from defaults so a reused Paint keeps no hatch from an earlier brush; on the false
  // return above it is left untouched.
  paint = Paint{};
  paint.rop2 = dc.state.rop2;
  paint.color = surface->Map(brush->log.lbColor);
  if (brush->log.lbStyle == BS_HATCHED) {
    paint.hatched = true;
    std::copy_n(HatchPattern(brush->log.lbHatch), 8, paint.pattern);
    paint.bk = surface->Map(dc.state.bkColor);
    paint.opaque = dc.state.bkMode == OPAQUE;
    // The pattern is anchored to the DC's area, not the surface: with area.left 100 and brushOrg.x
    // 3, surface pixel 105 takes pattern column 2.
    Box area = DcArea(dc);
    paint.originX = area.left + dc.state.brushOrg.x;
    paint.originY = area.top + dc.state.brushOrg.y;
  }
  return true;
}

}  // namespace win16::gdi
