// Pixels out of bitmaps, DCs and the screen, and PNG files of them.
#include "win16/gdi/gdi.h"

#include "win16/gdi/display.h"
#include "win16/gdi/png_scan.h"
#include "win16_gdi_layer.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

using gdi::png::FastScans;
using gdi::png::kIndexSlack;
using gdi::png::Palette;

// A width x height picture of `background` with a bitmap's pixels over [x0, x1) x [y0, y1), its
// row y at pixels + (y - y0) * stride: a canvas that is never made. A picture of its own is the
// canvas its pixels cover whole.
struct Canvas {
  size_t width = 0;
  int32_t height = 0;
  uint32_t background = 0;
  const uint32_t* pixels = nullptr;
  size_t stride = 0;
  size_t x0 = 0, x1 = 0;
  int32_t y0 = 0, y1 = 0;

  // The bitmap's part of row y, or null where the row is the background alone.
  const uint32_t* Part(int32_t y) const {
    return y >= y0 && y < y1 && x0 < x1 ? pixels + static_cast<size_t>(y - y0) * stride : nullptr;
  }
};

// The zlib stream of a PNG's rows, deflated by ISA-L at its fast level: several times faster than
// zlib's fastest on charts, and smaller. Rows are handed over in batches of about `kBatch` bytes:
// ISA-L's stream depends on where its input is cut, so the cuts are part of the file's bytes.
// ISA-L initialises its state and tables itself, so none of its memory is cleared here first:
// pages that are never written are never touched.
class Deflater {
 public:
  static constexpr size_t kBatch = 32 * 1024;

  // Room for the stream of rows that add up to `rowBytes`: a chart deflates to a tenth of them or
  // less, so it fits at once; any other picture doubles the room as it needs.
  explicit Deflater(size_t rowBytes) : stream_(new isal_zstream), levelBuffer_(new uint8_t[ISAL_DEF_LVL1_MIN]) {
    batch_.reserve(kBatch * 2);
    StartFor(rowBytes);
  }

  // A stream anew for rows that add up to `rowBytes`, in the memory of the last one where it has
  // the room.
  void StartFor(size_t rowBytes) {
    if (capacity_ < kBatch + rowBytes / 8) {
      capacity_ = kBatch + rowBytes / 8;
      out_.reset(new uint8_t[capacity_]);
    }
    Start();
  }

  // A stream anew, in the same memory.
  void Start() {
    isal_deflate_init(stream_.get());
    stream_->level = 1;
    stream_->level_buf = levelBuffer_.get();
    stream_->level_buf_size = ISAL_DEF_LVL1_MIN;
    stream_->gzip_flag = IGZIP_ZLIB;
    batch_.clear();
    used_ = 0;
    ok_ = true;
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
  size_t OutputCapacity() const { return capacity_; }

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
      stream_->avail_out = static_cast<uint32_t>(std::min<size_t>(capacity_ - used_, UINT32_MAX));
      ok_ = isal_deflate(stream_.get()) == COMP_OK;
      used_ = static_cast<size_t>(stream_->next_out - out_.get());
    }
    batch_.clear();
  }

  std::unique_ptr<isal_zstream> stream_;
  std::unique_ptr<uint8_t[]> levelBuffer_;
  std::vector<uint8_t> batch_;
  std::unique_ptr<uint8_t[]> out_;
  size_t capacity_ = 0;
  size_t used_ = 0;
  bool ok_ = true;
};

void PutBigEndian(std::vector<uint8_t>& to, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk's length and type, and after its data the CRC-32 of type and data, into `to`.
void PutChunkHead(std::vector<uint8_t>& to, const char (&type)[5], size_t size) {
  PutBigEndian(to, static_cast<uint32_t>(size));
  to.insert(to.end(), type, type + 4);
}
void PutChunkTail(std::vector<uint8_t>& to, const char (&type)[5], const uint8_t* data, size_t size) {
  uint32_t crc = crc32_gzip_refl(0, reinterpret_cast<const uint8_t*>(type), 4);
  PutBigEndian(to, size == 0 ? crc : crc32_gzip_refl(crc, data, size));
}
void PutChunk(std::vector<uint8_t>& to, const char (&type)[5], const uint8_t* data, size_t size) {
  PutChunkHead(to, type, size);
  to.insert(to.end(), data, data + size);
  PutChunkTail(to, type, data, size);
}

// All of `pieces`, however many calls it takes.
bool WriteAll(int fd, std::vector<iovec>& pieces) {
  size_t next = 0;
  while (next < pieces.size()) {
    if (pieces[next].iov_len == 0) {
      ++next;
      continue;
    }
    ssize_t written = writev(fd, pieces.data() + next, static_cast<int>(std::min<size_t>(pieces.size() - next, IOV_MAX)));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (size_t n = static_cast<size_t>(written); n > 0;) {
      size_t part = std::min(n, pieces[next].iov_len);
      pieces[next].iov_base = static_cast<uint8_t*>(pieces[next].iov_base) + part;
      pieces[next].iov_len -= part;
      n -= part;
      if (pieces[next].iov_len == 0) ++next;
    }
  }
  return true;
}

// The rows of a palette picture, each but the first as the difference to the row above (PNG's
// "up" filter), which turns what repeats down a chart into zeros. False at a 257th colour. Rows
// below the first are compared with the row above where the bitmap lies: the canvas's margins
// repeat down it, and so filter to zeros.
bool DeflateIndexed(const Canvas& canvas, Palette& palette, Deflater& deflater) {
  const size_t width = canvas.width, part = canvas.x1 - canvas.x0;
  // The indices of the row above, which then become those of the row.
  std::vector<uint8_t> indices(width + kIndexSlack);
  // The background across the bitmap's columns, for the rows it leaves out.
  std::vector<uint32_t> blank;
  if (part > 0 && (canvas.y0 > 0 || canvas.y1 < canvas.height)) blank.assign(part, canvas.background);
  auto background = [&](size_t begin, size_t end) {
    if (begin == end) return true;
    int index = palette.Find(canvas.background);
    if (index < 0) return false;
    std::memset(indices.data() + begin, index, end - begin);
    return true;
  };
  // The first row is looked up whole, left to right.
  const uint32_t* above = canvas.Part(0);
  if (!background(0, above ? canvas.x0 : width)) return false;
  if (above && (!gdi::png::IndexSpan<FastScans>(above, 0, part, palette, indices.data() + canvas.x0) ||
                !background(canvas.x1, width)))
    return false;
  std::memcpy(deflater.AddRow(0, width), indices.data(), width);
  const gdi::png::IndexBelowFunction below = gdi::png::FastestIndexBelow();
  for (int32_t y = 1; y < canvas.height; ++y) {
    uint8_t* to = deflater.AddRow(2, width);
    const uint32_t* row = canvas.Part(y);
    if ((row || above) && !below(row ? row : blank.data(), above ? above : blank.data(), part, palette,
                                 indices.data() + canvas.x0, to + canvas.x0))
      return false;
    above = row;
  }
  return true;
}

// The rows of any other picture as RGB, each byte as the difference to the same channel of the
// pixel to its left (PNG's "sub" filter).
void DeflateRgb(const Canvas& canvas, Deflater& deflater) {
  const size_t width = canvas.width;
  // Rows with the bitmap put together on the background, where it does not span the canvas.
  std::vector<uint32_t> blank(width, canvas.background), line;
  const bool spans = canvas.x0 == 0 && canvas.x1 == width;
  for (int32_t y = 0; y < canvas.height; ++y) {
    const uint32_t* from = canvas.Part(y);
    if (!from) {
      from = blank.data();
    } else if (!spans) {
      if (line.empty()) line = blank;
      std::copy(from, from + (canvas.x1 - canvas.x0), line.begin() + static_cast<ptrdiff_t>(canvas.x0));
      from = line.data();
    }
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

// False with the errno of the failed call in `errorNumber`. The file is written in one call: the
// chunks before the rows' stream and after it are put together around it.
bool WriteFile(const std::string& fileName, int32_t width, int32_t height, const Palette* palette,
               const uint8_t* data, size_t size, size_t chunkLimit, int* errorNumber) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  // 8 bits, palette (3) or RGB (2), deflate, adaptive filtering by row, not interlaced.
  header.insert(header.end(), {8, static_cast<uint8_t>(palette ? 3 : 2), 0, 0, 0});
  // A chunk holds less than 2 GiB; the rows' stream may be split anywhere.
  const size_t chunks = std::max<size_t>(1, (size + chunkLimit - 1) / chunkLimit);
  auto part = [&](size_t i) { return std::min(chunkLimit, size - i * chunkLimit); };
  // Every byte but the stream's; `pieces` point into it once it is whole.
  std::vector<uint8_t> around;
  around.reserve(sizeof kSignature + 25 + 12 + 3 * 256 + 12 * chunks + 12);
  around.insert(around.end(), kSignature, kSignature + sizeof kSignature);
  PutChunk(around, "IHDR", header.data(), header.size());
  if (palette) {
    std::vector<uint8_t> colours;
    for (uint32_t c : palette->colours) colours.insert(colours.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    PutChunk(around, "PLTE", colours.data(), colours.size());
  }
  // The bytes of `around` before each part of the stream: the end of the chunk before, if any,
  // and the start of the part's.
  std::vector<std::pair<size_t, size_t>> before;
  size_t from = 0;
  for (size_t i = 0; i < chunks; ++i) {
    if (i > 0) PutChunkTail(around, "IDAT", data + (i - 1) * chunkLimit, part(i - 1));
    PutChunkHead(around, "IDAT", part(i));
    before.emplace_back(from, around.size());
    from = around.size();
  }
  PutChunkTail(around, "IDAT", data + (chunks - 1) * chunkLimit, part(chunks - 1));
  PutChunk(around, "IEND", nullptr, 0);
  std::vector<iovec> pieces;
  for (size_t i = 0; i < chunks; ++i) {
    pieces.push_back({around.data() + before[i].first, before[i].second - before[i].first});
    pieces.push_back({const_cast<uint8_t*>(data) + i * chunkLimit, part(i)});
  }
  pieces.push_back({around.data() + from, around.size() - from});

  // As fopen's "w" would, but a file that is empty already, as a fresh one is, is not truncated:
  // ext4 starts writing out a file that was truncated when it is closed, even one truncated from
  // nothing, which costs the closing call more than the rest of the writing.
  int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    *errorNumber = errno;
    return false;
  }
  struct stat status;
  bool ok = fstat(fd, &status) == 0 && (!S_ISREG(status.st_mode) || status.st_size == 0 || ftruncate(fd, 0) == 0) &&
            WriteAll(fd, pieces);
  if (!ok) *errorNumber = errno;
  if (close(fd) != 0 && ok) {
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

// A PNG of the canvas. The palette is complete only after the last row, and the file holds it
// before the rows, so the rows are deflated in memory first; a picture of more than 256 colours
// starts over as RGB.
// The deflater of the last picture this thread wrote, for its next: a host that writes a picture
// after each paint, a batch of charts and the service reuse its memory instead of having fresh
// pages faulted in for each. Not one whose output took more than kSpareOutput.
constexpr size_t kSpareOutput = size_t{8} << 20;
std::unique_ptr<Deflater>& SpareDeflater() {
  thread_local std::unique_ptr<Deflater> spare;
  return spare;
}

bool WriteCanvasPng(const Canvas& canvas, const std::string& fileName, std::string* error,
                    size_t chunkLimit = gdi::kPngChunkLimit) {
  if (canvas.width == 0 || canvas.height <= 0) {
    if (error) *error = "cannot write " + fileName + ": the image is empty";
    return false;
  }
  Palette palette;
  const size_t rowBytes = (canvas.width + 1) * static_cast<size_t>(canvas.height);
  std::unique_ptr<Deflater> deflater = std::move(SpareDeflater());
  if (deflater) {
    deflater->StartFor(rowBytes);
  } else {
    deflater = std::make_unique<Deflater>(rowBytes);
  }
  struct Keep {
    std::unique_ptr<Deflater>& deflater;
    ~Keep() {
      if (deflater->OutputCapacity() <= kSpareOutput) SpareDeflater() = std::move(deflater);
    }
  } keep{deflater};
  bool indexed = DeflateIndexed(canvas, palette, *deflater);
  if (!indexed) {
    deflater->Start();
    DeflateRgb(canvas, *deflater);
  }
  if (!deflater->Finish()) {
    if (error) *error = "the picture could not be compressed";
    return false;
  }
  int errorNumber = 0;
  if (!WriteFile(fileName, static_cast<int32_t>(canvas.width), canvas.height, indexed ? &palette : nullptr,
                 deflater->Output(), deflater->OutputSize(), chunkLimit, &errorNumber)) {
    if (error) *error = errorNumber ? std::strerror(errorNumber) : "the file could not be written";
    return false;
  }
  return true;
}

}  // namespace

bool gdi::WritePixelsPng(const uint32_t* data, int32_t width, int32_t height, const std::string& fileName,
                         std::string* error, size_t chunkLimit) {
  Canvas canvas;
  canvas.width = static_cast<size_t>(std::max(width, 0));
  canvas.height = height;
  canvas.pixels = data;
  canvas.stride = canvas.x1 = canvas.width;
  canvas.y1 = std::max(height, 0);
  return WriteCanvasPng(canvas, fileName, error, chunkLimit);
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

// The bitmap's rows where it lies on the canvas, the background everywhere else.
bool WriteBitmapPngOnCanvas(HBITMAP bitmap, int16_t width, int16_t height, int16_t x, int16_t y, COLORREF background,
                            const std::string& fileName, std::string* error) {
  auto* b = gdi::Get<gdi::BitmapObject>(bitmap);
  if (!b) return WritePng(Pixels{}, fileName, error);
  const gdi::Surface& from = b->surface;
  Canvas canvas;
  canvas.width = static_cast<size_t>(std::max<int16_t>(width, 0));
  canvas.height = height;
  canvas.background = background & 0x00FFFFFF;
  int32_t x0 = std::max<int32_t>(x, 0), x1 = std::min<int32_t>(x + from.width, width);
  int32_t y0 = std::max<int32_t>(y, 0), y1 = std::min<int32_t>(y + from.height, height);
  if (x0 < x1 && y0 < y1) {
    canvas.pixels = from.Row(y0 - y) + (x0 - x);
    canvas.stride = static_cast<size_t>(from.width);
    canvas.x0 = static_cast<size_t>(x0);
    canvas.x1 = static_cast<size_t>(x1);
    canvas.y0 = y0;
    canvas.y1 = y1;
  }
  return WriteCanvasPng(canvas, fileName, error);
}

bool WriteScreenPng(const std::string& fileName, std::string* error) {
  return WritePng(GetScreenPixels(), fileName, error);
}

}  // namespace win16
