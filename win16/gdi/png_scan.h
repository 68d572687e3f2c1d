// The scans of a PNG's rows, in a plain form and an SSE2 form. Both are built wherever SSE2 is
// (every x86-64 build), and the suite checks each fast scan against its plain one.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win16::gdi::png {

// Where the run of pixels equal to data[x] ends, at most at `end`.
inline size_t RunEndPlain(const uint32_t* data, size_t x, size_t end) {
  const uint32_t colour = data[x++];
  while (x < end && data[x] == colour) ++x;
  return x;
}

// Which of the eight pixels at x equal the ones above them, one bit each.
inline unsigned EqualAbovePlain(const uint32_t* row, const uint32_t* above, size_t x) {
  unsigned bits = 0;
  for (unsigned i = 0; i < 8; ++i) bits |= (row[x + i] == above[x + i] ? 1u : 0u) << i;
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

inline unsigned EqualAboveFast(const uint32_t* row, const uint32_t* above, size_t x) {
  auto four = [&](size_t at) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + at));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))));
  };
  return four(x) | four(x + 4) << 4;
}
#else
constexpr bool kFastScans = false;
inline size_t RunEndFast(const uint32_t* data, size_t x, size_t end) { return RunEndPlain(data, x, end); }
inline unsigned EqualAboveFast(const uint32_t* row, const uint32_t* above, size_t x) {
  return EqualAbovePlain(row, above, x);
}
#endif

}  // namespace win16::gdi::png
