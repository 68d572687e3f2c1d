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
  out.data = gdi::TakeSparePixels(static_cast<size_t>(out.width) * out.height);
  out.data.reserve(static_cast<size_t>(out.width) * out.height);
  for (int32_t y = y0; y < y1; ++y) out.data.insert(out.data.end(), surface.Row(y) + x0, surface.Row(y) + x1);
  return out;
}

// A chart has a few dozen colours: with at most 256 the file is an 8-bit palette image, in the
// order colours first appear, which deflates fast at level 1 and comes out small; any other picture
// is 24-bit RGB. Both decode to the same pixels.
struct Palette {
  std::vector<uint32_t> colours;
  // Open addressing over 512 slots, key + 1 so that 0 marks a free slot.
  uint32_t keys[512] = {};
  uint8_t index[512] = {};

  // The colour's palette index, or -1 once a 257th colour appears.
  int Find(uint32_t colour) {
    uint32_t key = (colour & 0x00FFFFFF) + 1;
    uint32_t slot = (key * 2654435761u) >> 23;
    while (keys[slot] != 0) {
      if (keys[slot] == key) return index[slot];
      slot = (slot + 1) & 511;
    }
    if (colours.size() == 256) return -1;
    keys[slot] = key;
    index[slot] = static_cast<uint8_t>(colours.size());
    colours.push_back(colour & 0x00FFFFFF);
    return index[slot];
  }
};

// True with every colour of the picture in `palette`, false when there are more than 256.
bool CollectPalette(const uint32_t* data, size_t count, Palette& palette) {
  uint32_t last = 0xFFFFFFFF;
  for (size_t i = 0; i < count; ++i) {
    if (data[i] == last) continue;
    last = data[i];
    if (palette.Find(last) < 0) return false;
  }
  return true;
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

  // libpng reports errors by longjmp; nothing with a destructor lives in this frame. `row` is the
  // caller's buffer of one row of bytes in the image's format; `fill(y)` fills it.
  template <class Fill>
  bool Write(int32_t width, int32_t height, const Palette* palette, png_bytep row, Fill& fill) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_init_io(png_, file_);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
      png_color colours[256];
      for (size_t i = 0; i < palette->colours.size(); ++i)
        colours[i] = png_color{GetRValue(palette->colours[i]), GetGValue(palette->colours[i]), GetBValue(palette->colours[i])};
      png_set_PLTE(png_, info_, colours, static_cast<int>(palette->colours.size()));
      png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
      png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_set_compression_level(png_, 1);
    png_write_info(png_, info_);
    for (int32_t y = 0; y < height; ++y) {
      fill(y);
      png_write_row(png_, row);
    }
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

namespace {

// A PNG of width x height pixels whose row y is `rows(y)`, a pointer to `width` COLORREF values.
template <class Rows>
bool WriteRowsPng(Rows& rows, int32_t width, int32_t height, const std::string& fileName, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "cannot write " + fileName + ": the image is empty";
    return false;
  }
  size_t w = static_cast<size_t>(width);
  Palette palette;
  bool indexed = true;
  for (int32_t y = 0; y < height && indexed; ++y) indexed = CollectPalette(rows(y), w, palette);
  std::vector<png_byte> row(w * (indexed ? 1 : 3));
  auto fill = [&](int32_t y) {
    const uint32_t* from = rows(y);
    if (indexed) {
      uint32_t last = 0xFFFFFFFF;
      png_byte at = 0;
      for (size_t x = 0; x < w; ++x) {
        if (from[x] != last) at = static_cast<png_byte>(palette.Find(last = from[x]));
        row[x] = at;
      }
      return;
    }
    for (size_t x = 0; x < w; ++x) {
      row[x * 3] = GetRValue(from[x]);
      row[x * 3 + 1] = GetGValue(from[x]);
      row[x * 3 + 2] = GetBValue(from[x]);
    }
  };
  PngWriter writer(fileName);
  if (!writer.Opened() || !writer.Write(width, height, indexed ? &palette : nullptr, row.data(), fill)) {
    if (error) *error = "cannot write " + fileName;
    return false;
  }
  return true;
}

}  // namespace

bool gdi::WritePixelsPng(const uint32_t* data, int32_t width, int32_t height, const std::string& fileName,
                         std::string* error) {
  auto rows = [&](int32_t y) { return data + static_cast<size_t>(y) * static_cast<size_t>(width); };
  return WriteRowsPng(rows, width, height, fileName, error);
}

bool WritePng(const Pixels& pixels, const std::string& fileName, std::string* error) {
  size_t count = static_cast<size_t>(std::max<int16_t>(pixels.width, 0)) * std::max<int16_t>(pixels.height, 0);
  if (pixels.data.size() == count) return gdi::WritePixelsPng(pixels.data.data(), pixels.width, pixels.height, fileName, error);
  // Pixels of another size than width x height: what is missing is black, what is over is left out.
  std::vector<COLORREF> exact(pixels.data.begin(), pixels.data.begin() + std::min(count, pixels.data.size()));
  exact.resize(count, 0);
  return gdi::WritePixelsPng(exact.data(), pixels.width, pixels.height, fileName, error);
}

// Straight from the bitmap's own pixels, without a copy.
bool WriteBitmapPng(HBITMAP bitmap, const std::string& fileName, std::string* error) {
  auto* b = gdi::Get<gdi::BitmapObject>(bitmap);
  if (!b) return WritePng(Pixels{}, fileName, error);
  return gdi::WritePixelsPng(b->surface.pixels.data(), b->surface.width, b->surface.height, fileName, error);
}

// Each row made in one buffer: the background, with the bitmap's row over it where it lies.
bool WriteBitmapPngOnCanvas(HBITMAP bitmap, int16_t width, int16_t height, int16_t x, int16_t y, COLORREF background,
                            const std::string& fileName, std::string* error) {
  auto* b = gdi::Get<gdi::BitmapObject>(bitmap);
  if (!b) return WritePng(Pixels{}, fileName, error);
  const gdi::Surface& from = b->surface;
  int32_t x0 = std::max<int32_t>(x, 0), x1 = std::min<int32_t>(x + from.width, width);
  int32_t y0 = std::max<int32_t>(y, 0), y1 = std::min<int32_t>(y + from.height, height);
  std::vector<uint32_t> blank(static_cast<size_t>(std::max<int16_t>(width, 0)), background & 0x00FFFFFF);
  std::vector<uint32_t> line = blank;
  // Rows the bitmap spans from edge to edge are its own; others are put together in `line`.
  const bool spans = x == 0 && from.width == width;
  auto rows = [&](int32_t row) -> const uint32_t* {
    if (row < y0 || row >= y1 || x0 >= x1) return blank.data();
    if (spans) return from.Row(row - y);
    std::copy(from.Row(row - y) + (x0 - x), from.Row(row - y) + (x1 - x), line.begin() + x0);
    return line.data();
  };
  return WriteRowsPng(rows, width, height, fileName, error);
}

bool WriteScreenPng(const std::string& fileName, std::string* error) {
  return WritePng(GetScreenPixels(), fileName, error);
}

}  // namespace win16
