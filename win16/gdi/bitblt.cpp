// BitBlt and StretchBlt: ternary raster operations between surfaces, with colour conversion.
#include "win16/gdi/gdi.h"

#include "win16/gdi/record.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace win16::gdi {
namespace {

// Works as a marker as long as real pixels keep their top byte zero; a black pixel is 0 and stays
// distinct from it.
constexpr uint32_t kAbsent = 0xFF000000;  // a source pixel outside its surface

struct Placed {
  Box box;  // surface coordinates, ordered
  bool flipX, flipY;
};

// Maps both corners to the device, moves them by the origin of the DC's area and orders them. The
// flip flags remember which axes ran backwards, whether through a negative extent or through the
// mapping.
Placed Place(Dc& dc, int32_t x, int32_t y, int32_t w, int32_t h) {
  Box area = DcArea(dc);
  IntPoint a = ToDevice(dc.state.mapping, x, y), b = ToDevice(dc.state.mapping, x + w, y + h);
  a.x += area.left, a.y += area.top, b.x += area.left, b.y += area.top;
  // A negative extent runs from the origin pixel back: x = 5, width -6 covers pixels 0 to 5.
  Placed placed{Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, b.x < a.x,
                b.y < a.y};
  // With x = 5 and width -6 at a scale of 1 the ordered box is -1 to 5; moved by one it is 0 to 6,
  // right edge excluded, which is pixels 0 to 5.
  if (placed.flipX) ++placed.box.left, ++placed.box.right;
  if (placed.flipY) ++placed.box.top, ++placed.box.bottom;
  return placed;
}

// The source rectangle copied out first, so a blit within one surface reads what was there.
std::vector<uint32_t> CopySource(const Surface& surface, const Box& box) {
  int32_t w = box.right - box.left;
  // Filled with the marker first, so whatever the copy below does not reach counts as outside the
  // source.
  std::vector<uint32_t> out(static_cast<size_t>(w) * (box.bottom - box.top), kAbsent);
  for (int32_t y = box.top; y < box.bottom; ++y) {
    if (y < 0 || y >= surface.height) continue;
    int32_t x0 = std::max(box.left, 0), x1 = std::min(box.right, surface.width);
    if (x0 >= x1) continue;
    // Only the part inside the surface is copied, at its place in the box: a box from -3 to 7
    // leaves three marked pixels and then takes seven from column 0 on.
    std::memcpy(out.data() + static_cast<size_t>(y - box.top) * w + (x0 - box.left), surface.Row(y) + x0,
                static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
  }
  return out;
}

// The upper four bits of the operation are its results with the pattern bit set, the lower four
// with it clear. If they agree, the pattern has no effect: 0xCC needs none, 0xF0 does.
bool UsesPattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }

uint32_t PatternAt(const Paint& p, int32_t x, int32_t y) {
  if (!p.hatched) return p.color;
  // Converting to unsigned before the mask makes the 8-pixel tile repeat to the left of and above
  // its origin too: an offset of -1 gives row 7.
  uint8_t bits = p.pattern[static_cast<uint32_t>(y - p.originY) & 7];
  return bits & (0x80 >> (static_cast<uint32_t>(x - p.originX) & 7)) ? p.color : p.bk;
}

}  // namespace

bool Blit(Dc& dest, int32_t x, int32_t y, int32_t w, int32_t h, Dc& src, int32_t sx, int32_t sy, int32_t sw,
          int32_t sh, DWORD code) {
  uint8_t rop = static_cast<uint8_t>(code >> 16);
  Placed to = Place(dest, x, y, w, h);
  Placed from = Place(src, sx, sy, sw, sh);
  Surface* target = DcSurface(dest);
  Surface* source = DcSurface(src);
  if (dest.vector) {
    // A vector page takes a plain copy only: the other operations need the pixels under it.
    if (!source || rop != 0xCC) return false;
    return dest.vector->Image(dest, to.box, to.flipX, to.flipY, *source, from.box, to.flipX != from.flipX,
                              to.flipY != from.flipY);
  }
  if (!target || !source) return false;
  int32_t dw = to.box.right - to.box.left, dh = to.box.bottom - to.box.top;
  int32_t srcW = from.box.right - from.box.left, srcH = from.box.bottom - from.box.top;
  if (dw == 0 || dh == 0 || srcW == 0 || srcH == 0) return true;
  bool mirrorX = to.flipX != from.flipX, mirrorY = to.flipY != from.flipY;
  if (rop == 0xCC && source != target && source->mono == target->mono && !mirrorX && !mirrorY && srcW == dw &&
      srcH == dh) {
    // The common case, a plain copy from another surface: straight row copies. Source pixels
    // outside their surface leave the target as it was, so only the part inside is copied.
    Box inside{std::max(from.box.left, 0), std::max(from.box.top, 0), std::min(from.box.right, source->width),
               std::min(from.box.bottom, source->height)};
    if (inside.left >= inside.right || inside.top >= inside.bottom) return true;
    int32_t shiftX = to.box.left - from.box.left, shiftY = to.box.top - from.box.top;
    Region clip = EffectiveClip(dest).Clipped(
        Box{inside.left + shiftX, inside.top + shiftY, inside.right + shiftX, inside.bottom + shiftY});
    // A copy onto every pixel of the target needs none of the target's own; one of a whole surface
    // of the same size to the same place takes the source's pixels as they are.
    if (clip.IsBox() && clip.Bounds() == target->Bounds()) {
      if (source->width == target->width && source->height == target->height && shiftX == 0 && shiftY == 0) {
        target->Share(*source);
        return true;
      }
      target->Discard();
    }
    const Surface& input = *source;
    for (const Band& band : clip.Bands()) {
      const int32_t* xs = clip.Spans(band);
      for (int32_t row = band.top; row < band.bottom; ++row) {
        const uint32_t* in = input.Row(row - to.box.top + from.box.top) + from.box.left - to.box.left;
        uint32_t* out = target->Row(row);
        for (uint32_t k = 0; k < band.count; k += 2)
          std::memcpy(out + xs[k], in + xs[k], static_cast<size_t>(xs[k + 1] - xs[k]) * sizeof(uint32_t));
      }
    }
    return true;
  }
  std::vector<uint32_t> pixels = CopySource(*source, from.box);

  // Monochrome to colour: black takes the text colour, white the background colour; colour to
  // monochrome: the source's background colour becomes white, every other colour black.
  bool toColour = source->mono && !target->mono, toMono = !source->mono && target->mono;
  uint32_t fore = target->Map(dest.state.textColor), back = target->Map(dest.state.bkColor);
  uint32_t srcBack = source->Map(src.state.bkColor);
  for (uint32_t& p : pixels) {
    if (p == kAbsent) continue;
    if (toColour) p = p ? back : fore;
    if (toMono) p = p == srcBack ? 0x00FFFFFF : 0;
  }

  Paint pattern;
  bool withPattern = UsesPattern(rop) && BrushPaint(dest, dest.state.brush, pattern);
  if (UsesPattern(rop) && !withPattern) pattern.color = 0;
  std::vector<int32_t> columns(static_cast<size_t>(dw));
  for (int32_t i = 0; i < dw; ++i) {
    int32_t j = static_cast<int32_t>((2 * int64_t(i) + 1) * srcW / (2 * int64_t(dw)));
    columns[static_cast<size_t>(i)] = mirrorX ? srcW - 1 - j : j;
  }
  bool straight = !mirrorX && srcW == dw;
  Region clip = EffectiveClip(dest).Clipped(to.box);
  for (const Band& band : clip.Bands()) {
    const int32_t* xs = clip.Spans(band);
    for (int32_t row = band.top; row < band.bottom; ++row) {
      int32_t j = static_cast<int32_t>((2 * int64_t(row - to.box.top) + 1) * srcH / (2 * int64_t(dh)));
      if (mirrorY) j = srcH - 1 - j;
      const uint32_t* in = pixels.data() + static_cast<size_t>(j) * srcW;
      uint32_t* out = target->Row(row);
      for (uint32_t k = 0; k < band.count; k += 2) {
        int32_t x0 = xs[k], x1 = xs[k + 1];
        if (rop == 0xCC && straight) {
          const uint32_t* s = in + (x0 - to.box.left);
          for (int32_t px = x0; px < x1; ++px, ++s)
            if (*s != kAbsent) out[px] = *s;
          continue;
        }
        for (int32_t px = x0; px < x1; ++px) {
          uint32_t s = in[columns[static_cast<size_t>(px - to.box.left)]];
          if (s == kAbsent) continue;
          uint32_t p = withPattern ? PatternAt(pattern, px, row) : 0;
          out[px] = Rop3(rop, p, s, out[px]);
        }
      }
    }
  }
  return true;
}

}  // namespace win16::gdi

using namespace win16::gdi;

namespace {

// Compares the results for source bit 1 with those for source bit 0, which lie two places apart.
// For 0xF0 both sides are 0x30, so no source is needed; for 0xCC they are 0x33 and 0.
bool UsesSourceBits(DWORD rop) {
  uint8_t r = static_cast<uint8_t>(rop >> 16);
  return ((r >> 2) & 0x33) != (r & 0x33);
}

}  // namespace

BOOL StretchBlt(HDC hdest, int16_t x, int16_t y, int16_t width, int16_t height, HDC hsrc, int16_t srcX,
                int16_t srcY, int16_t srcWidth, int16_t srcHeight, DWORD rop) {
  Dc* dest = FindDc(hdest);
  if (!dest) return FALSE;
  if (dest->recorder) {
    // Recorded with the logical coordinates as passed, since no mapping has been applied yet. The
    // operation is split into 16-bit halves, low word first: 0x00CC0020 becomes 0x0020 and 0x00CC.
    dest->recorder->Record(META_STRETCHBLT, {x, y, width, height, srcX, srcY, srcWidth, srcHeight,
                                             static_cast<int16_t>(LOWORD(rop)), static_cast<int16_t>(HIWORD(rop))});
    return TRUE;
  }
  // Comes before the lookup of hsrc, so an operation such as PATCOPY works without a valid source
  // DC.
  if (!UsesSourceBits(rop)) return PatBlt(hdest, x, y, width, height, rop);
  Dc* src = FindDc(hsrc);
  if (!src) return FALSE;
  return Blit(*dest, x, y, width, height, *src, srcX, srcY, srcWidth, srcHeight, rop) ? TRUE : FALSE;
}

BOOL BitBlt(HDC hdest, int16_t x, int16_t y, int16_t width, int16_t height, HDC hsrc, int16_t srcX, int16_t srcY,
            DWORD rop) {
  Dc* dest = FindDc(hdest);
  if (!dest) return FALSE;
  if (dest->recorder) {
    dest->recorder->Record(META_BITBLT, {x, y, width, height, srcX, srcY, static_cast<int16_t>(LOWORD(rop)),
                                         static_cast<int16_t>(HIWORD(rop))});
    return TRUE;
  }
  if (!UsesSourceBits(rop)) return PatBlt(hdest, x, y, width, height, rop);
  Dc* src = FindDc(hsrc);
  if (!src) return FALSE;
  // The source's extent is the destination's, in the source's own logical units.
  IntPoint a = ToDevice(dest->state.mapping, x, y), b = ToDevice(dest->state.mapping, x + width, y + height);
  IntPoint s = ToDevice(src->state.mapping, srcX, srcY);
  // Carries the target's device extent over to the source's units. With 50 target pixels and a
  // source mapping of 2 pixels per unit the source width is 25, which Blit maps back to 50 pixels,
  // so nothing is stretched.
  IntPoint e = ToLogical(src->state.mapping, s.x + (b.x - a.x), s.y + (b.y - a.y));
  return Blit(*dest, x, y, width, height, *src, srcX, srcY, e.x - srcX, e.y - srcY, rop) ? TRUE : FALSE;
}
