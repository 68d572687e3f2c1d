// Font subsets for SVG pages and PDF documents: a face's glyphs for the characters shown, cut by HarfBuzz.
#include "win16/gdi/vector/vector_device.h"

#include <hb-subset.h>
#include <hb.h>

namespace win16::gdi::vector {

std::string SubsetFont(const std::string& file, unsigned faceIndex, const std::set<uint32_t>& codepoints,
                       const std::set<uint32_t>& glyphs, bool keepGlyphIds) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (!blob) return {};
  hb_face_t* face = hb_face_create(blob, faceIndex);
  hb_blob_destroy(blob);
  // A file that is no font makes an empty face, which HarfBuzz would cut into an empty font.
  hb_subset_input_t* input = hb_face_get_glyph_count(face) > 0 ? hb_subset_input_create_or_fail() : nullptr;
  if (!input) {
    hb_face_destroy(face);
    return {};
  }
  hb_set_t* unicodes = hb_subset_input_unicode_set(input);
  for (uint32_t c : codepoints) hb_set_add(unicodes, c);
  hb_set_t* glyphSet = hb_subset_input_glyph_set(input);
  for (uint32_t g : glyphs) hb_set_add(glyphSet, g);
  // Every glyph is placed where the layer put it: a browser must neither substitute, kern nor
  // hint, so the tables that would let it are left out.
  hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GSUB", "GPOS", "GDEF", "kern", "morx", "kerx", "JSTF", "DSIG", "BASE", "MATH"})
    hb_set_add(dropped, hb_tag_from_string(tag, 4));
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_DESUBROUTINIZE |
                                       (keepGlyphIds ? HB_SUBSET_FLAGS_RETAIN_GIDS : 0));
  hb_face_t* subset = hb_subset_or_fail(face, input);
  hb_subset_input_destroy(input);
  hb_face_destroy(face);
  if (!subset) return {};
  hb_blob_t* out = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(out, &length);
  std::string bytes(data ? data : "", data ? length : 0);
  hb_blob_destroy(out);
  hb_face_destroy(subset);
  return bytes;
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace win16::gdi::vector
