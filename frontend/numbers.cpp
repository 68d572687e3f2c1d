// Parsing by hand first: strtod would also take hex, inf, nan and the locale's own point.
#include "frontend/numbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kdxfront {
namespace {

// Compares characters directly, so the locale has no say and negative char values are simply not
// digits.
bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<Decimal> ParseDecimal(std::string_view s, bool* outOfRange) {
  if (outOfRange) *outOfRange = false;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t start = i;
  size_t whole = 0, fraction = 0;
  while (i < s.size() && Digit(s[i])) ++i, ++whole;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && Digit(s[i])) ++i, ++fraction;
  }
  // Refuses "", "+" and "."; past this point s is not empty, which the look at s[0] below relies
  // on.
  if (whole + fraction == 0) return std::nullopt;
  long exponent = 0;
  const size_t mantissaEnd = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i] == '-', ++i;
    size_t digits = 0;
    while (i < s.size() && Digit(s[i])) {
      // Stops growing at six digits, so a long exponent cannot overflow; the remaining digits are
      // still consumed and checked.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i, ++digits;
    }
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (!digits) return std::nullopt;
    if (negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  // from_chars takes no leading '+'; the grammar above is already checked.
  std::string plain(s.substr(start, mantissaEnd - start));
  if (exponent) plain += "e" + std::to_string(exponent);
  double v = 0;
  auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is refused below.
    if (exponent > 0) {
      if (outOfRange) *outOfRange = true;
      return std::nullopt;
    }
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  if (s[0] == '-') v = -v;
  // The exponent moves the point: "2.50e1" has 2 - 1 = 1 decimal, while "5e3" gives -3, raised to
  // 0.
  long decimals = static_cast<long>(fraction) - exponent;
  if (decimals < 0) decimals = 0;
  if (decimals > 400) decimals = 400;
  return Decimal{v, static_cast<int>(decimals)};
}

std::optional<int64_t> ScaleToInteger(double value, int power) {
  double scaled = value * std::pow(10.0, power);
  // Checked before llround, whose result is unspecified outside the 64-bit range. Rounding then
  // absorbs the product's error: 0.29 * 100 falls just below 29 and still gives 29.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 4.6e18) return std::nullopt;
  return static_cast<int64_t>(std::llround(scaled));
}

std::optional<int64_t> CheckedAdd(int64_t a, int64_t b) {
  int64_t r;
  // The builtin reports overflow instead of running into undefined signed arithmetic; r is
  // returned only when exact.
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

std::optional<int64_t> CheckedSub(int64_t a, int64_t b) {
  int64_t r;
  // Computes a - b, so the order matters: 0 minus the lowest int64_t overflows and gives nothing.
  if (__builtin_sub_overflow(a, b, &r)) return std::nullopt;
  return r;
}

std::optional<int64_t> CheckedMul(int64_t a, int64_t b) {
  int64_t r;
  // Also catches the lowest int64_t times -1, whose result is one above the highest.
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

}  // namespace kdxfront
