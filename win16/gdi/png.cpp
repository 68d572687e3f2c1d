// Pixels out of bitmaps, DCs and the screen, and PNG files of them.
#include "win16/gdi/gdi.h"

#include "win16/gdi/display.h"
#include "win16_gdi_layer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace win16 {
namespace {

Pixels Cut(const gdi::Surface& surface, const gdi::Box& box) {
  Pixels out;
  int32_t x0 = std::max(box.left, 0), y0 = std::max(box.top, 0);
  int32_t x1 = std::min(box.right, surface.width), y1 = std::min(box.bottom, surface.height);
  if (x0 >= x1 || y0 >= y1) return out;
  out.width = static_cast<int16_t>(x1 - x0);
  out.height = static_cast<int16_t>(y1 - y0);
  out.data.reserve(static_cast<size_t>(out.width) * out.height);
  for (int32_t y = y0; y < y1; ++y) out.data.insert(out.data.end(), surface.Row(y) + x0, surface.Row(y) + x1);
  return out;
}

// Owns the file and libpng's structures; closing happens in the destructor whatever failed.
class PngWriter {
 public:
  explicit PngWriter(const std::string& fileName) : file_(std::fopen(fileName.c_str(), "wb")) {
    if (!file_) return;
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngWriter() {
    if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
    if (file_) std::fclose(file_);
  }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool Opened() const { return file_ && png_ && info_; }

  // libpng reports errors by longjmp; nothing with a destructor lives in this frame.
  bool Write(const Pixels& pixels, const std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_init_io(png_, file_);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
    png_write_image(png_, const_cast<png_bytepp>(rows.data()));
    png_write_end(png_, nullptr);
    return std::fflush(file_) == 0;
  }

 private:
  FILE* file_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace

Pixels GetBitmapPixels(HBITMAP bitmap) {
  auto* b = gdi::Get<gdi::BitmapObject>(bitmap);
  return b ? Cut(b->surface, b->surface.Bounds()) : Pixels{};
}

Pixels GetScreenPixels() {
  const gdi::Surface& screen = gdi::ScreenSurface();
  return Cut(screen, screen.Bounds());
}

Pixels GetDCPixels(HDC hdc) {
  gdi::Dc* dc = gdi::FindDc(hdc);
  if (!dc) return Pixels{};
  gdi::Surface* surface = gdi::DcSurface(*dc);
  return surface ? Cut(*surface, gdi::DcArea(*dc)) : Pixels{};
}

bool WritePng(const Pixels& pixels, const std::string& fileName, std::string* error) {
  if (pixels.width <= 0 || pixels.height <= 0) {
    if (error) *error = "cannot write " + fileName + ": the image is empty";
    return false;
  }
  std::vector<png_byte> bytes(static_cast<size_t>(pixels.width) * pixels.height * 3);
  for (size_t i = 0; i < pixels.data.size(); ++i) {
    bytes[i * 3] = GetRValue(pixels.data[i]);
    bytes[i * 3 + 1] = GetGValue(pixels.data[i]);
    bytes[i * 3 + 2] = GetBValue(pixels.data[i]);
  }
  std::vector<png_bytep> rows(static_cast<size_t>(pixels.height));
  for (int16_t y = 0; y < pixels.height; ++y) rows[static_cast<size_t>(y)] = &bytes[static_cast<size_t>(y) * pixels.width * 3];
  PngWriter writer(fileName);
  if (!writer.Opened() || !writer.Write(pixels, rows)) {
    if (error) *error = "cannot write " + fileName;
    return false;
  }
  return true;
}

bool WriteBitmapPng(HBITMAP bitmap, const std::string& fileName, std::string* error) {
  return WritePng(GetBitmapPixels(bitmap), fileName, error);
}

bool WriteScreenPng(const std::string& fileName, std::string* error) {
  return WritePng(GetScreenPixels(), fileName, error);
}

}  // namespace win16
