// PNG files read back with libpng's simplified reader, independent of the layer's writer.
#pragma once

#include "win16_gdi_layer.h"

#include <png.h>

#include <string>
#include <vector>

namespace test {

// The file's pixels as RGB; empty when it cannot be read. `palette` tells whether the file was
// stored as a colour-mapped image.
inline win16::Pixels ReadPng(const std::string& name, bool* palette = nullptr) {
  win16::Pixels out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, name.c_str())) return out;
  if (palette) *palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return out;
  out.width = static_cast<int16_t>(image.width);
  out.height = static_cast<int16_t>(image.height);
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) out.data.push_back(RGB(bytes[i], bytes[i + 1], bytes[i + 2]));
  return out;
}

}  // namespace test
