// The palette pass of a PNG's rows, and the scans it is built on in a plain form and an SSE2 form,
// and on x86-64 an AVX2 form of its comparison with the row above. All are built wherever SSE2 is
// (every x86-64 build); the pass takes its scans as a parameter, and the suite checks each fast
// scan, and the pass with them, against the plain one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "win16/gdi/cpu.h"

namespace win16::gdi::png {

// Where the run of pixels equal to data[x] ends, at most at `end`.
inline size_t RunEndPlain(const uint32_t* data, size_t x, size_t end) {
  const uint32_t colour = data[x++];
  while (x < end && data[x] == colour) ++x;
  return x;
}

// Which of the sixteen pixels at x differ from the ones above them, one bit each.
inline unsigned ChangedPlain(const uint32_t* row, const uint32_t* above, size_t x) {
  unsigned bits = 0;
  for (unsigned i = 0; i < 16; ++i) bits |= (row[x + i] != above[x + i] ? 1u : 0u) << i;
  return bits;
}

#if defined(__SSE2__)
constexpr bool kFastScans = true;

// Charts are long runs of a few colours, so rows are compared eight pixels at a time.
inline size_t RunEndFast(const uint32_t* data, size_t x, size_t end) {
  const uint32_t colour = data[x];
  const __m128i same = _mm_set1_epi32(static_cast<int>(colour));
  for (++x; x + 8 <= end; x += 8) {
    __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + x)), same);
    __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + x + 4)), same);
    unsigned equal = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(low))) |
                     static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(high))) << 4;
    if (equal != 0xFF) return x + static_cast<unsigned>(__builtin_ctz(~equal));
  }
  while (x < end && data[x] == colour) ++x;
  return x;
}

// Most of a chart's row is the row above it: sixteen pixels are compared at once, their four
// comparisons packed into one bit each.
inline unsigned ChangedFast(const uint32_t* row, const uint32_t* above, size_t x) {
  auto four = [&](size_t at) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + at)));
  };
  __m128i equal = _mm_packs_epi16(_mm_packs_epi32(four(x), four(x + 4)), _mm_packs_epi32(four(x + 8), four(x + 12)));
  return ~static_cast<unsigned>(_mm_movemask_epi8(equal)) & 0xFFFF;
}
#else
constexpr bool kFastScans = false;
inline size_t RunEndFast(const uint32_t* data, size_t x, size_t end) { return RunEndPlain(data, x, end); }
inline unsigned ChangedFast(const uint32_t* row, const uint32_t* above, size_t x) { return ChangedPlain(row, above, x); }
#endif

// The two sets of scans, for the palette pass to be built with either.
struct PlainScans {
  static size_t RunEnd(const uint32_t* data, size_t x, size_t end) { return RunEndPlain(data, x, end); }
  static unsigned Changed(const uint32_t* row, const uint32_t* above, size_t x) { return ChangedPlain(row, above, x); }
};
struct FastScans {
  static size_t RunEnd(const uint32_t* data, size_t x, size_t end) { return RunEndFast(data, x, end); }
  static unsigned Changed(const uint32_t* row, const uint32_t* above, size_t x) { return ChangedFast(row, above, x); }
};

// A chart has a few dozen colours: with at most 256 the file is an 8-bit palette image, in the
// order colours first appear; any other picture is 24-bit RGB. Both decode to the same pixels.
struct Palette {
  std::vector<uint32_t> colours;
  // Open addressing over 512 slots, key + 1 so that 0 marks a free slot.
  uint32_t keys[512] = {};
  uint8_t index[512] = {};

  // The colour's palette index, or -1 once a 257th colour appears. A colour met before is mostly
  // in its own slot: that look is made inline, the rest out of line.
  int Find(uint32_t colour) {
    uint32_t key = (colour & 0x00FFFFFF) + 1;
    uint32_t slot = (key * 2654435761u) >> 23;
    if (keys[slot] == key) [[likely]]
      return index[slot];
    return FindFrom(key, slot);
  }

 private:
  [[gnu::noinline]] int FindFrom(uint32_t key, uint32_t slot) {
    while (keys[slot] != 0) {
      if (keys[slot] == key) return index[slot];
      slot = (slot + 1) & 511;
    }
    if (colours.size() == 256) return -1;
    keys[slot] = key;
    index[slot] = static_cast<uint8_t>(colours.size());
    colours.push_back(key - 1);
    return index[slot];
  }
};

// The palette indices of pixels [begin, end) of a row into `to`, which has room for kIndexSlack
// bytes past `end`; false when they bring a 257th colour.
constexpr size_t kIndexSlack = 8;
template <class Scans>
bool IndexSpan(const uint32_t* from, size_t begin, size_t end, Palette& palette, uint8_t* to) {
  uint32_t lastColour = 0;
  int lastIndex = -1;
  for (size_t x = begin; x < end;) {
    size_t runEnd = Scans::RunEnd(from, x, end);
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

// A pixel that differs from the one above it, looked up: its filter is its index's difference to
// the one above, in `indices`, which then holds its own. False at a 257th colour.
inline bool SetChanged(const uint32_t* row, size_t x, Palette& palette, uint8_t* indices, uint8_t* to) {
  int index = palette.Find(row[x]);
  to[x] = static_cast<uint8_t>(index - indices[x]);
  indices[x] = static_cast<uint8_t>(index);
  return index >= 0;
}

// The pixels of the `changed` bits (bit i for pixel x + i), left to right.
inline bool SetChangedBits(unsigned changed, const uint32_t* row, size_t x, Palette& palette, uint8_t* indices,
                           uint8_t* to) {
  do {
    if (!SetChanged(row, x + static_cast<unsigned>(__builtin_ctz(changed)), palette, indices, to)) return false;
    changed &= changed - 1;
  } while (changed != 0);
  return true;
}

// Pixels [x, width) one at a time.
inline bool SetChangedFrom(const uint32_t* row, const uint32_t* above, size_t x, size_t width, Palette& palette,
                           uint8_t* indices, uint8_t* to) {
  for (; x < width; ++x)
    if (row[x] != above[x] && !SetChanged(row, x, palette, indices, to)) return false;
  return true;
}

// A row of `width` pixels below another, filtered against it (PNG's "up" filter) into `to`, which
// arrives zeroed: the filter of every pixel equal to the one above. `indices` holds the palette
// indices of the row above, and then this row's. The row is compared sixteen pixels at a time,
// and only the pixels that differ are looked up, left to right, so that the palette keeps the
// order colours first appear in. Where a chart changes from one row to the next it changes in a
// few pixels, mostly fewer than a run's lookup and fill would pay for. False at a 257th colour.
template <class Scans>
bool IndexBelow(const uint32_t* row, const uint32_t* above, size_t width, Palette& palette, uint8_t* indices,
                uint8_t* to) {
  size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    unsigned changed = Scans::Changed(row, above, x);
    if (changed != 0 && !SetChangedBits(changed, row, x, palette, indices, to)) return false;
  }
  return SetChangedFrom(row, above, x, width, palette, indices, to);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Where the machine has AVX2 (each x86-64 build has this form; HasAvx2 tells whether to take it),
// 32 pixels at a time: the compilers' target attribute builds these two for AVX2 alone, and
// neither may be inlined into code built without it, nor take a lambda that uses AVX2.
constexpr bool kAvx2Built = true;
inline bool HasAvx2() { return cpu::Avx2(); }

// Which of the 32 pixels at x differ from the ones above them, one bit each. AVX2 packs within
// each half of a register: a permutation puts the 32 bytes back in order.
__attribute__((target("avx2"))) inline unsigned ChangedAvx2(const uint32_t* row, const uint32_t* above, size_t x) {
  const __m256i* r = reinterpret_cast<const __m256i*>(row + x);
  const __m256i* a = reinterpret_cast<const __m256i*>(above + x);
  __m256i e0 = _mm256_cmpeq_epi32(_mm256_loadu_si256(r), _mm256_loadu_si256(a));
  __m256i e1 = _mm256_cmpeq_epi32(_mm256_loadu_si256(r + 1), _mm256_loadu_si256(a + 1));
  __m256i e2 = _mm256_cmpeq_epi32(_mm256_loadu_si256(r + 2), _mm256_loadu_si256(a + 2));
  __m256i e3 = _mm256_cmpeq_epi32(_mm256_loadu_si256(r + 3), _mm256_loadu_si256(a + 3));
  // Bytes of pixels 0-3, 8-11, 16-19, 24-27 in the low half, 4-7, 12-15, 20-23, 28-31 in the high.
  __m256i equal = _mm256_packs_epi16(_mm256_packs_epi32(e0, e1), _mm256_packs_epi32(e2, e3));
  equal = _mm256_permutevar8x32_epi32(equal, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  return ~static_cast<unsigned>(_mm256_movemask_epi8(equal));
}

// IndexBelow, 32 pixels at a time, then sixteen.
__attribute__((target("avx2"))) inline bool IndexBelowAvx2(const uint32_t* row, const uint32_t* above, size_t width,
                                                            Palette& palette, uint8_t* indices, uint8_t* to) {
  size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    unsigned changed = ChangedAvx2(row, above, x);
    if (changed != 0 && !SetChangedBits(changed, row, x, palette, indices, to)) return false;
  }
  if (x + 16 <= width) {
    unsigned changed = ChangedFast(row, above, x);
    if (changed != 0 && !SetChangedBits(changed, row, x, palette, indices, to)) return false;
    x += 16;
  }
  return SetChangedFrom(row, above, x, width, palette, indices, to);
}
#else
constexpr bool kAvx2Built = false;
inline bool HasAvx2() { return false; }
#endif

// The fastest form of IndexBelow that this machine runs.
using IndexBelowFunction = bool (*)(const uint32_t* row, const uint32_t* above, size_t width, Palette& palette,
                                    uint8_t* indices, uint8_t* to);
inline IndexBelowFunction FastestIndexBelow() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (HasAvx2()) return IndexBelowAvx2;
#endif
  return IndexBelow<FastScans>;
}

}  // namespace win16::gdi::png
