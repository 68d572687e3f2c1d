// The CRC-32 of PNG chunks, plain and folded, against zlib's crc32.
#include "win16/gdi/png_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace win16::gdi::png {
namespace {

uint32_t Zlib(uint32_t crc, const uint8_t* data, size_t size) {
  // zlib's crc32 of no bytes at a null pointer is its start, 0, whatever `crc` is.
  return size == 0 ? crc : static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

TEST(PngCrc, TheFoldIsBuiltWhereTheMachineMayHaveIt) {
#if defined(__x86_64__)
  EXPECT_TRUE(kCrcFoldBuilt);
#endif
}

TEST(PngCrc, ThePlainAndTheFastCrcAreZlibs) {
  std::mt19937 random(5);
  std::vector<uint8_t> bytes(70000);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  const uint8_t iend[] = {'I', 'E', 'N', 'D'};
  EXPECT_EQ(CrcPlain(0, iend, 4), 0xAE426082u) << "the CRC every PNG ends with";
  EXPECT_EQ(CrcFast(0, iend, 4), 0xAE426082u);
  // Every length about the fold's steps of 16 and 64, at every offset of a 16-byte load, and
  // going on from a CRC already begun, as a chunk's data goes on from its type.
  for (size_t offset = 0; offset < 16; ++offset)
    for (size_t size = 0; size <= 300; ++size)
      for (uint32_t start : {0u, 0x9E83A5C1u}) {
        const uint8_t* data = bytes.data() + offset;
        uint32_t want = Zlib(start, data, size);
        ASSERT_EQ(CrcPlain(start, data, size), want) << "offset " << offset << " size " << size;
        ASSERT_EQ(CrcFast(start, data, size), want) << "offset " << offset << " size " << size;
      }
  for (size_t size : {1000, 4096, 24740, 65536, 69999}) {
    ASSERT_EQ(CrcFast(0, bytes.data() + 1, size), Zlib(0, bytes.data() + 1, size)) << "size " << size;
    ASSERT_EQ(CrcPlain(0, bytes.data() + 1, size), Zlib(0, bytes.data() + 1, size)) << "size " << size;
  }
  // Runs of zeros, as a chart's rows are mostly, and of ones.
  for (uint8_t fill : {0x00, 0xFF}) {
    std::vector<uint8_t> same(5000, fill);
    EXPECT_EQ(CrcFast(0, same.data(), same.size()), Zlib(0, same.data(), same.size()));
  }
}

#if defined(__x86_64__)
TEST(PngCrc, TheFoldAloneIsZlibs) {
  if (!HasCarrylessMultiply()) GTEST_SKIP() << "this machine has no PCLMULQDQ";
  std::mt19937 random(9);
  std::vector<uint8_t> bytes(4096 + 64);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  for (size_t size = 64; size <= 4096; size += 16)
    ASSERT_EQ(~CrcFold(~0u, bytes.data() + size % 61, size), Zlib(0, bytes.data() + size % 61, size)) << "size " << size;
}
#endif

}  // namespace
}  // namespace win16::gdi::png
