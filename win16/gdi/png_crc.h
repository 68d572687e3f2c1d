// The CRC-32 of PNG chunks (zlib's and gzip's: polynomial 0xEDB88320, reflected), in a plain form,
// a byte at a time from a table, and on x86-64 a carry-less multiplication (PCLMULQDQ) form that
// folds sixteen bytes at a time. Both are built in every x86-64 build and the suite checks one
// against the other and against zlib. The writer computes its own rather than calling ISA-L's
// crc32_gzip_refl: that function picks its implementation on its first call by asking the
// processor (CPUID), which in a virtual machine costs more than the whole CRC of a chart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "win16/gdi/cpu.h"

namespace win16::gdi::png {

constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

// The CRC register (the CRC inverted) after `size` more bytes.
inline uint32_t CrcBytes(uint32_t reg, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) reg = kCrcTable[(reg ^ data[i]) & 0xFF] ^ (reg >> 8);
  return reg;
}

// zlib's crc32(crc, data, size): the CRC of what `crc` was the CRC of, followed by the bytes.
inline uint32_t CrcPlain(uint32_t crc, const uint8_t* data, size_t size) { return ~CrcBytes(~crc, data, size); }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
constexpr bool kCrcFoldBuilt = true;
inline bool HasCarrylessMultiply() { return cpu::CarrylessMultiply(); }

// x times the two halves of k, folded onto `next`. (A lambda would not take the target attribute.)
__attribute__((target("pclmul,sse2"), always_inline)) inline __m128i CrcFold16(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The register after `size` bytes, a multiple of 16 and at least 64: four lanes of sixteen bytes
// folded forward 64 bytes at a time by x^(512±32) mod P, then into one lane by x^(128±32) mod P,
// then 128 bits to 64 and 64 to 32, and Barrett's reduction to the remainder. The constants are
// those of Intel's "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ" for this
// polynomial, bit-reflected and shifted left by one: k1 = 0x154442bd4, k2 = 0x1c6e41596,
// k3 = 0x1751997d0, k4 = 0x0ccaa009e, k5 = 0x163cd6124, P' = 0x1db710641, mu' = 0x1f7011641.
__attribute__((target("pclmul,sse2"))) inline uint32_t CrcFold(uint32_t reg, const uint8_t* data, size_t size) {
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x2 = load(data + 16), x3 = load(data + 32), x4 = load(data + 48);
  size_t at = 64;
  for (; at + 64 <= size; at += 64) {
    x1 = CrcFold16(x1, k1k2, load(data + at));
    x2 = CrcFold16(x2, k1k2, load(data + at + 16));
    x3 = CrcFold16(x3, k1k2, load(data + at + 32));
    x4 = CrcFold16(x4, k1k2, load(data + at + 48));
  }
  // x1 onto x2, that onto x3, that onto x4, then sixteen bytes at a time.
  x1 = CrcFold16(CrcFold16(CrcFold16(x1, k3k4, x2), k3k4, x3), k3k4, x4);
  for (; at + 16 <= size; at += 16) x1 = CrcFold16(x1, k3k4, load(data + at));
  // 128 bits to 64, with 32 zero bits appended: the low half times k4, into the high half.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
  // 64 to 32.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
  // Barrett: the quotient's estimate from mu', times P', off the value.
  __m128i q = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10), low32);
  x1 = _mm_xor_si128(x1, _mm_clmulepi64_si128(q, poly, 0x00));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

// zlib's crc32(crc, data, size), folded where the machine can and the data is long enough.
inline uint32_t CrcFast(uint32_t crc, const uint8_t* data, size_t size) {
  uint32_t reg = ~crc;
  if (size >= 64 && HasCarrylessMultiply()) {
    size_t folded = size & ~size_t{15};
    reg = CrcFold(reg, data, folded);
    data += folded;
    size -= folded;
  }
  return ~CrcBytes(reg, data, size);
}
#else
constexpr bool kCrcFoldBuilt = false;
inline bool HasCarrylessMultiply() { return false; }
inline uint32_t CrcFast(uint32_t crc, const uint8_t* data, size_t size) { return CrcPlain(crc, data, size); }
#endif

}  // namespace win16::gdi::png
