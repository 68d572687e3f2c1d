// What both vector writers put into their files: numbers, deflated streams and PNG images.
#include "win16/gdi/vector/vector_device.h"

#include <isa-l/crc.h>
#include <libdeflate.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace win16::gdi::vector {

void AppendNumber(std::string& out, double v) {
  // Far beyond any page, written as printf writes them.
  if (!(std::fabs(v) < 999999999)) {
    double r = std::round(v * 100) / 100;
    char buffer[512];
    if (r == std::floor(r) && std::fabs(r) < 1e9) {
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(r));
    } else {
      std::snprintf(buffer, sizeof buffer, "%.2f", r);
      char* end = buffer + std::strlen(buffer);
      while (end[-1] == '0') *--end = 0;
    }
    out += buffer;
    return;
  }
  long long hundredths = std::llround(v * 100);
  if (hundredths == 0) {
    out += '0';
    return;
  }
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* p = end;
  unsigned long long n = hundredths < 0 ? 0ull - static_cast<unsigned long long>(hundredths) : hundredths;
  unsigned fraction = static_cast<unsigned>(n % 100);
  n /= 100;
  if (fraction) {
    if (fraction % 10) {
      *--p = static_cast<char>('0' + fraction % 10);
      *--p = static_cast<char>('0' + fraction / 10);
    } else {
      *--p = static_cast<char>('0' + fraction / 10);
    }
    *--p = '.';
  }
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  if (hundredths < 0) *--p = '-';
  out.append(p, end);
}

std::string Deflate(const std::string& bytes) {
  // libdeflate, a whole buffer at once: the same bytes always give the same stream (ISA-L now and
  // then chose other matches in some processes), and at its first level it is several times as
  // fast as zlib's and smaller. The compressor's tables are made once a thread.
  struct Free {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
  };
  thread_local std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(1));
  if (!compressor) return {};
  std::string out(libdeflate_zlib_compress_bound(compressor.get(), bytes.size()), '\0');
  size_t size = libdeflate_zlib_compress(compressor.get(), bytes.data(), bytes.size(), out.data(), out.size());
  if (size == 0) return {};
  out.resize(size);
  return out;
}

namespace {

void PutBigEndian(std::string& to, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) to += static_cast<char>(value >> shift);
}

// One chunk: length, type, data, and the CRC-32 of type and data.
void PutChunk(std::string& png, const char* type, const std::string& data) {
  PutBigEndian(png, static_cast<uint32_t>(data.size()));
  size_t typeAt = png.size();
  png.append(type, 4);
  png += data;
  PutBigEndian(png, crc32_gzip_refl(0, reinterpret_cast<const uint8_t*>(png.data()) + typeAt, data.size() + 4));
}

}  // namespace

std::string RgbOf(const Surface& source, const Box& from, bool filterBytes) {
  int32_t w = from.right - from.left, h = from.bottom - from.top;
  std::string rgb;
  rgb.reserve(static_cast<size_t>(h) * ((filterBytes ? 1 : 0) + 3 * static_cast<size_t>(w)));
  for (int32_t y = 0; y < h; ++y) {
    if (filterBytes) rgb += '\0';  // no filter
    for (int32_t x = 0; x < w; ++x) {
      COLORREF c = SourcePixel(source, from.left + x, from.top + y);
      rgb += static_cast<char>(GetRValue(c));
      rgb += static_cast<char>(GetGValue(c));
      rgb += static_cast<char>(GetBValue(c));
    }
  }
  return rgb;
}

std::string PngOf(const Surface& source, const Box& from) {
  int32_t w = from.right - from.left, h = from.bottom - from.top;
  std::string rows = RgbOf(source, from, true);
  std::string deflated = Deflate(rows);
  if (deflated.empty()) return {};
  std::string png("\x89PNG\r\n\x1a\n", 8), header;
  PutBigEndian(header, static_cast<uint32_t>(w));
  PutBigEndian(header, static_cast<uint32_t>(h));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", deflated);
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace win16::gdi::vector
