// Numbers in data: strictly decimal, and the 64-bit arithmetic on them checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kdxfront {

struct Decimal {
  double value;
  int decimals;  // digits after the point as written, the exponent counted in (1.5e-3: 4)
};

// [+-]digits[.digits][e[+-]digits], or [+-].digits...: nothing else (no hex, no inf or nan,
// no spaces); nothing also for a magnitude beyond a double's, and then `outOfRange` is set.
std::optional<Decimal> ParseDecimal(std::string_view text, bool* outOfRange = nullptr);

// `value` * 10^power rounded to an integer, when it lies within +-2^62.
std::optional<int64_t> ScaleToInteger(double value, int power);

// Checked 64-bit arithmetic: nothing on overflow.
std::optional<int64_t> CheckedAdd(int64_t a, int64_t b);
std::optional<int64_t> CheckedSub(int64_t a, int64_t b);
std::optional<int64_t> CheckedMul(int64_t a, int64_t b);

}  // namespace kdxfront
