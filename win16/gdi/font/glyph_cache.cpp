// Glyphs rendered once per font and code, bilevel as Windows 3.1 draws them.
#include "win16/gdi/font/font_internal.h"

#include FT_SYNTHESIS_H

namespace win16::font {

namespace {

// One byte per pixel from FreeType's one bit per pixel, most significant bit first.
void CopyBitmap(const FT_Bitmap& bitmap, bool widen, Glyph& glyph) {
  int32_t width = static_cast<int32_t>(bitmap.width);
  int32_t height = static_cast<int32_t>(bitmap.rows);
  // Drawing a bitmap glyph twice for bold puts the second strike one pixel right, so a width of 7
  // needs 8 columns. An empty bitmap, such as a space, stays empty.
  glyph.width = static_cast<int16_t>(width + (widen && width > 0 ? 1 : 0));
  glyph.height = static_cast<int16_t>(height);
  glyph.coverage.assign(static_cast<size_t>(glyph.width) * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* out = glyph.coverage.data() + static_cast<size_t>(y) * glyph.width;
    for (int32_t x = 0; x < width; ++x) {
      // For x = 10 the mono branch reads bit 5 of row[1]; other pixel modes are read as one byte
      // per pixel and cut at half intensity.
      bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
      if (!on) continue;
      out[x] = 255;
      if (widen) out[x + 1] = 255;
    }
  }
}

// Reduces each row of coverage to its runs of set pixels, left to right, with an exclusive end: 0
// 255 255 0 255 gives spans 1 to 3 and 4 to 5.
void FindInk(Glyph& glyph) {
  glyph.ink.clear();
  for (int32_t y = 0; y < glyph.height; ++y) {
    const uint8_t* row = glyph.coverage.data() + static_cast<size_t>(y) * glyph.width;
    for (int32_t x = 0; x < glyph.width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int32_t end = x;
      while (end < glyph.width && row[end]) ++end;
      glyph.ink.push_back(InkSpan{static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(end)});
      x = end;
    }
  }
}

// Each early return leaves coverage and ink empty. The advance is set before rasterising, so a
// glyph that then fails to render still moves the pen.
void RenderGlyph(const RealizedFont& font, BYTE code, Glyph& glyph) {
  const FontSource* found = SourceOf(font);
  if (!found) {
    glyph.advanceX = font.widths[code] * 64;
    return;
  }
  const FontSource& source = *found;
  FT_Face face = source.Use();
  bool outline = FT_IS_SCALABLE(face) != 0;
  FT_Int32 flags = outline ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
  if (FT_Load_Glyph(face, source.glyphIndex[code], flags) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  // Emboldening reshapes the outline, so it has to come before FT_Render_Glyph turns the slot into
  // a bitmap.
  if (source.emboldenOutline) FT_GlyphSlot_Embolden(slot);
  // The pen moves by the measured width, so drawing and GetTextExtent agree.
  int64_t width = font.widths[code] - font.metrics.tmOverhang;
  Direction d = DirectionOf(font.escapement);
  // The direction is 16.16 and the advance is in 64ths of a pixel: unrotated, a measured width of
  // 8 with overhang 1 gives 7 * 64 = 448.
  glyph.advanceX = static_cast<int32_t>((d.alongX * width * 64 + 0x8000) >> 16);
  glyph.advanceY = static_cast<int32_t>((d.alongY * width * 64 + 0x8000) >> 16);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
  if (slot->bitmap.width > static_cast<unsigned>(kMaxGlyphSide) || slot->bitmap.rows > static_cast<unsigned>(kMaxGlyphSide))
    return;
  ++Counts().glyphsRendered;
  CopyBitmap(slot->bitmap, source.emboldenBitmap, glyph);
  FindInk(glyph);
  glyph.left = static_cast<int16_t>(slot->bitmap_left);
  glyph.top = static_cast<int16_t>(slot->bitmap_top);
}

}  // namespace

// A glyph that failed to render is stored as well, so it is not tried again. The reference lasts
// as long as the font.
const Glyph& RenderGlyphOnce(const RealizedFont& font, BYTE code) {
  std::unique_ptr<Glyph>& slot = font.glyphs[code];
  if (!slot) {
    slot = std::make_unique<Glyph>();
    RenderGlyph(font, code, *slot);
    // RealizeFont checks this total against its budget only when it adds a font, so filling a
    // glyph here never empties the cache.
    Counts().glyphBytes += slot->coverage.size() + slot->ink.size() * sizeof(InkSpan);
    Kept().Changed(font);
  }
  return *slot;
}

}  // namespace win16::font
