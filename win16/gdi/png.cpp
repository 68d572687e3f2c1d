// Pixels out of bitmaps, DCs and the screen, and PNG files of them.
#include "win16/gdi/gdi.h"

#include "win16/gdi/display.h"
#include "win16/gdi/png_scan.h"
#include "win16_gdi_layer.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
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
  out.data.clear();
  out.data.reserve(static_cast<size_t>(out.width) * out.height);
  for (int32_t y = y0; y < y1; ++y) out.data.insert(out.data.end(), surface.Row(y) + x0, surface.Row(y) + x1);
  return out;
}

// A chart has a few dozen colours: with at most 256 the file is an 8-bit palette image, in the
// order colours first appear; any other picture is 24-bit RGB. Both decode to the same pixels.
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

using gdi::png::EqualAboveFast;
using gdi::png::RunEndFast;

// The palette indices of pixels [begin, end) of a row into `to`, which has room for kIndexSlack
// bytes past `end`; false when they bring a 257th colour.
constexpr size_t kIndexSlack = 8;
bool IndexSpan(const uint32_t* from, size_t begin, size_t end, Palette& palette, uint8_t* to) {
  uint32_t lastColour = 0;
  int lastIndex = -1;
  for (size_t x = begin; x < end;) {
    size_t runEnd = RunEndFast(from, x, end);
    // Text and thin lines alternate two colours: the one before the last run is often the next.
    int index = lastIndex >= 0 && from[x] == lastColour ? lastIndex : palette.Find(from[x]);
    if (index < 0) return false;
    if (x > begin) {
      lastColour = from[x - 1];
      lastIndex = to[x - 1];
    }
    if (runEnd - x > kIndexSlack) {
      std::memset(to + x, index, runEnd - x);
    } else {
      // A short run is stored as eight bytes at once; what follows writes over what is past it.
      uint64_t eight = 0x0101010101010101ull * static_cast<uint8_t>(index);
      std::memcpy(to + x, &eight, sizeof eight);
    }
    x = runEnd;
  }
  return true;
}

// Where the stretch of pixels equal to those above them that starts at x ends.
inline size_t SameAboveEnd(const uint32_t* row, const uint32_t* above, size_t x, size_t end) {
  for (; x + 8 <= end; x += 8) {
    unsigned equal = EqualAboveFast(row, above, x);
    if (equal != 0xFF) return x + static_cast<unsigned>(__builtin_ctz(~equal));
  }
  while (x < end && row[x] == above[x]) ++x;
  return x;
}

// Where the stretch that differs from the row above, starting at x, ends: at the first eight
// pixels in a row that equal those above them, so that a stray equal pixel does not split it.
inline size_t ChangedEnd(const uint32_t* row, const uint32_t* above, size_t x, size_t end) {
  while (x + 8 <= end) {
    unsigned equal = EqualAboveFast(row, above, x);
    if (equal == 0xFF) return x;
    // Past the last differing pixel of the eight.
    x += 32 - static_cast<unsigned>(__builtin_clz(~equal & 0xFF));
  }
  return end;
}

// A row below another, filtered against it into `to`, which arrives zeroed: the filter of every
// pixel equal to the one above. Only what changed is looked up, into `scratch`, and written into
// the row's indices and into `last`, the row above as it was given, which then hold this row.
bool IndexRowBelow(const uint32_t* from, uint32_t* last, uint8_t* indices, uint8_t* scratch, size_t width,
                   Palette& palette, uint8_t* to) {
  for (size_t x = 0; x < width;) {
    size_t same = SameAboveEnd(from, last, x, width);
    if (same == width) break;
    size_t changed = ChangedEnd(from, last, same, width);
    if (!IndexSpan(from, same, changed, palette, scratch)) return false;
    for (size_t i = same; i < changed; ++i) {
      to[i] = static_cast<uint8_t>(scratch[i] - indices[i]);
      indices[i] = scratch[i];
    }
    std::memcpy(last + same, from + same, (changed - same) * sizeof(uint32_t));
    x = changed;
  }
  return true;
}

// The zlib stream of a PNG's rows, deflated by ISA-L at its fast level: several times faster than
// zlib's fastest on charts, and smaller. Rows are handed over in batches of about `kBatch` bytes.
// ISA-L initialises its state and tables itself, so none of its memory is cleared here first:
// pages that are never written are never touched.
class Deflater {
 public:
  static constexpr size_t kBatch = 32 * 1024;

  Deflater()
      : stream_(new isal_zstream), levelBuffer_(new uint8_t[ISAL_DEF_LVL1_MIN]), out_(new uint8_t[kBatch]), capacity_(kBatch) {
    isal_deflate_init(stream_.get());
    stream_->level = 1;
    stream_->level_buf = levelBuffer_.get();
    stream_->level_buf_size = ISAL_DEF_LVL1_MIN;
    stream_->gzip_flag = IGZIP_ZLIB;
    batch_.reserve(kBatch * 2);
  }

  // Room for one more row of `size` bytes after its filter byte, zeroed, for the caller to fill.
  uint8_t* AddRow(uint8_t filter, size_t size) {
    if (batch_.size() + 1 + size > kBatch && !batch_.empty()) Deflate(false);
    batch_.push_back(filter);
    batch_.resize(batch_.size() + size);
    return batch_.data() + batch_.size() - size;
  }

  // The whole stream, or false when ISA-L refused it.
  bool Finish() {
    Deflate(true);
    return ok_;
  }
  const uint8_t* Output() const { return out_.get(); }
  size_t OutputSize() const { return used_; }

 private:
  void Deflate(bool last) {
    stream_->next_in = batch_.data();
    stream_->avail_in = static_cast<uint32_t>(batch_.size());
    stream_->end_of_stream = last ? 1 : 0;
    while (ok_ && (stream_->avail_in > 0 || (last && stream_->internal_state.state != ZSTATE_END))) {
      // Twice the room when less than a batch is left: a batch that does not repeat deflates to
      // about its own size.
      if (capacity_ - used_ < kBatch) {
        std::unique_ptr<uint8_t[]> more(new uint8_t[capacity_ * 2]);
        std::memcpy(more.get(), out_.get(), used_);
        out_ = std::move(more);
        capacity_ *= 2;
      }
      stream_->next_out = out_.get() + used_;
      stream_->avail_out = static_cast<uint32_t>(capacity_ - used_);
      ok_ = isal_deflate(stream_.get()) == COMP_OK;
      used_ = capacity_ - stream_->avail_out;
    }
    batch_.clear();
  }

  std::unique_ptr<isal_zstream> stream_;
  std::unique_ptr<uint8_t[]> levelBuffer_;
  std::vector<uint8_t> batch_;
  std::unique_ptr<uint8_t[]> out_;
  size_t capacity_;
  size_t used_ = 0;
  bool ok_ = true;
};

void PutBigEndian(std::vector<uint8_t>& to, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC-32 of type and data.
bool WriteChunk(FILE* file, const char (&type)[5], const uint8_t* data, size_t size) {
  std::vector<uint8_t> head;
  PutBigEndian(head, static_cast<uint32_t>(size));
  head.insert(head.end(), type, type + 4);
  uint32_t crc = crc32_gzip_refl(0, head.data() + 4, 4);
  crc = crc32_gzip_refl(crc, data, size);
  std::vector<uint8_t> tail;
  PutBigEndian(tail, crc);
  return std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
         (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
}

// The rows of a palette picture, each but the first as the difference to the row above (PNG's
// "up" filter), which turns what repeats down a chart into zeros. False at a 257th colour.
template <class Rows>
bool DeflateIndexed(Rows& rows, size_t width, int32_t height, Palette& palette, Deflater& deflater) {
  std::vector<uint8_t> indices(width + kIndexSlack), scratch(width + kIndexSlack);
  // The row above as it was given, since `rows` may hand each row over in one buffer.
  std::vector<uint32_t> last(width);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* from = rows(y);
    uint8_t* to = deflater.AddRow(y == 0 ? 0 : 2, width);
    if (y == 0) {
      if (!IndexSpan(from, 0, width, palette, indices.data())) return false;
      std::memcpy(to, indices.data(), width);
      std::memcpy(last.data(), from, width * sizeof(uint32_t));
    } else if (std::memcmp(from, last.data(), width * sizeof(uint32_t)) != 0 &&
               !IndexRowBelow(from, last.data(), indices.data(), scratch.data(), width, palette, to)) {
      return false;
    }
  }
  return true;
}

// The rows of any other picture as RGB, each byte as the difference to the same channel of the
// pixel to its left (PNG's "sub" filter).
template <class Rows>
void DeflateRgb(Rows& rows, size_t width, int32_t height, Deflater& deflater) {
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* from = rows(y);
    uint8_t* to = deflater.AddRow(1, width * 3);
    uint8_t left[3] = {0, 0, 0};
    for (size_t x = 0; x < width; ++x) {
      const uint8_t rgb[3] = {GetRValue(from[x]), GetGValue(from[x]), GetBValue(from[x])};
      for (int c = 0; c < 3; ++c) {
        to[x * 3 + c] = static_cast<uint8_t>(rgb[c] - left[c]);
        left[c] = rgb[c];
      }
    }
  }
}

// False with the errno of the failed call in `errorNumber`.
bool WriteFile(const std::string& fileName, int32_t width, int32_t height, const Palette* palette,
               const uint8_t* data, size_t size, int* errorNumber) {
  FILE* file = std::fopen(fileName.c_str(), "wb");
  if (!file) {
    *errorNumber = errno;
    return false;
  }
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  // 8 bits, palette (3) or RGB (2), deflate, adaptive filtering by row, not interlaced.
  header.insert(header.end(), {8, static_cast<uint8_t>(palette ? 3 : 2), 0, 0, 0});
  bool ok = std::fwrite(kSignature, 1, sizeof kSignature, file) == sizeof kSignature &&
            WriteChunk(file, "IHDR", header.data(), header.size());
  if (ok && palette) {
    std::vector<uint8_t> colours;
    for (uint32_t c : palette->colours) colours.insert(colours.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    ok = WriteChunk(file, "PLTE", colours.data(), colours.size());
  }
  // A chunk holds less than 2 GiB; the rows' stream (never empty) may be split anywhere.
  constexpr size_t kMaxChunk = size_t(1) << 30;
  for (size_t at = 0; ok && at < size; at += kMaxChunk)
    ok = WriteChunk(file, "IDAT", data + at, std::min(kMaxChunk, size - at));
  ok = ok && WriteChunk(file, "IEND", nullptr, 0);
  ok = std::fflush(file) == 0 && ok;
  if (!ok) *errorNumber = errno;
  if (std::fclose(file) != 0 && ok) {
    *errorNumber = errno;
    ok = false;
  }
  return ok;
}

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
// The palette is complete only after the last row, and the file holds it before the rows, so the
// rows are deflated in memory first; a picture of more than 256 colours starts over as RGB.
template <class Rows>
bool WriteRowsPng(Rows& rows, int32_t width, int32_t height, const std::string& fileName, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "cannot write " + fileName + ": the image is empty";
    return false;
  }
  size_t w = static_cast<size_t>(width);
  Palette palette;
  auto deflater = std::make_unique<Deflater>();
  bool indexed = DeflateIndexed(rows, w, height, palette, *deflater);
  if (!indexed) {
    deflater = std::make_unique<Deflater>();
    DeflateRgb(rows, w, height, *deflater);
  }
  if (!deflater->Finish()) {
    if (error) *error = "the picture could not be compressed";
    return false;
  }
  int errorNumber = 0;
  if (!WriteFile(fileName, width, height, indexed ? &palette : nullptr, deflater->Output(), deflater->OutputSize(),
                 &errorNumber)) {
    if (error) *error = errorNumber ? std::strerror(errorNumber) : "the file could not be written";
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
  return gdi::WritePixelsPng(std::as_const(b->surface).Data(), b->surface.width, b->surface.height, fileName, error);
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
