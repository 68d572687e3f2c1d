// Kept fonts of any content decoded and, when taken, laid out and drawn: taken with every glyph
// inside its bitmap or refused whole, never a fault.
#include "win16/gdi/font/font_internal.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace win16::font;
  RealizedFont font;
  if (!DecodeFace(std::string_view(reinterpret_cast<const char*>(data), size), font)) {
    for (const auto& glyph : font.glyphs)
      if (glyph) __builtin_trap();
    return 0;
  }
  static const char kText[] = "Ag\xE9 1";
  TextRun run;
  LayoutText(font, kText, sizeof kText - 1, 8, 8, run);
  RgbImage image;
  image.width = 40;
  image.height = 24;
  image.pixels.assign(static_cast<size_t>(image.width) * image.height * 3, 255);
  DrawTextRun(image, run, 0);
  return 0;
}
