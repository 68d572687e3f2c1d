// wsprintf: the Windows conversions into a far buffer of at most 1024 bytes.
#include "win16_kernel.h"
#include "win16_layer.h"

#include <cstring>
#include <string>

namespace {

// Builds the whole result in a host-side string and copies it to the far buffer once, after the
// format has been walked, so the destination is resolved for exactly the final length plus its
// NUL. FormatFar parses each conversion into a field (digits or text) and a prefix (sign or 0x),
// then pads the two to the width. Digits and FarString supply the raw fields, and a bad far string
// faults before anything reaches the output buffer.
constexpr size_t kMaxOutput = 1024;  // with its NUL, the documented limit of the buffer

// FarBytesAvailable gives 0 for a bad pointer instead of faulting, so resolving one byte is what
// raises the fault, before memchr runs.
std::string FarString(FARPTR p) {
  if (!p) return "(null)";
  DWORD available = win16::FarBytesAvailable(p);
  const char* s = static_cast<const char*>(win16::ResolveFarRange(p, 1));
  const void* nul = std::memchr(s, 0, available);
  if (!nul) win16::RaiseFault(p + available, 1, "string runs past the segment limit");
  return std::string(s, static_cast<const char*>(nul));
}

// The loop body runs once even for zero, so 0 yields "0" and not an empty string; 255 in base 16
// yields "ff".
std::string Digits(uint64_t v, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string d;
  do {
    d.insert(d.begin(), set[v % base]);
    v /= base;
  } while (v);
  return d;
}

}  // namespace

namespace win16 {

int16_t FormatFar(LPSTR out, const char* format, const PrintfArg* args, size_t count) {
  std::string text;
  size_t next = 0;
  // Running out of arguments yields null: numbers then print as 0 and %s prints nothing.
  auto take = [&]() -> const PrintfArg* { return next < count ? &args[next++] : nullptr; };
  for (const char* f = format; *f; ++f) {
    if (*f != '%') {
      text += *f;
      continue;
    }
    ++f;
    bool left = false, zero = false, alt = false;
    for (;; ++f) {
      if (*f == '-') left = true;
      else if (*f == '0') zero = true;
      else if (*f == '#') alt = true;
      else break;
    }
    size_t width = 0, precision = 0;
    bool hasPrecision = false;
    while (*f >= '0' && *f <= '9') width = width * 10 + static_cast<size_t>(*f++ - '0');
    if (*f == '.') {
      hasPrecision = true;
      ++f;
      while (*f >= '0' && *f <= '9') precision = precision * 10 + static_cast<size_t>(*f++ - '0');
    }
    bool isLong = false;
    if (*f == 'l' || *f == 'L') {
      isLong = true;
      ++f;
    }
    // A format that ends inside a conversion stops here, and the unfinished piece is dropped.
    if (*f == 0) break;
    std::string field, prefix;
    char conv = *f;
    if (conv == '%') {
      text += '%';
      continue;
    }
    const PrintfArg* a = take();
    int64_t v = (a && a->kind == PrintfArg::Integer) ? a->value : 0;
    switch (conv) {
      case 'd':
      case 'i': {
        // Without the l modifier only the low 16 bits count, so 70000 under %d prints 4464.
        // Holding the value in 64 bits lets the most negative 32-bit number be negated without
        // overflow.
        int64_t s = isLong ? static_cast<int32_t>(v) : static_cast<int16_t>(v);
        if (s < 0) prefix = "-";
        field = Digits(static_cast<uint64_t>(s < 0 ? -s : s), 10, false);
        break;
      }
      case 'u':
        field = Digits(isLong ? static_cast<uint32_t>(v) : static_cast<uint16_t>(v), 10, false);
        break;
      case 'x':
      case 'X':
        field = Digits(isLong ? static_cast<uint32_t>(v) : static_cast<uint16_t>(v), 16, conv == 'X');
        if (alt) prefix = conv == 'X' ? "0X" : "0x";
        break;
      case 'c':
        field = std::string(1, static_cast<char>(v));
        break;
      case 's':
        if (a && a->kind == PrintfArg::NearString) field = a->text ? a->text : "(null)";
        else if (a) field = FarString(static_cast<FARPTR>(a->value));
        if (hasPrecision && field.size() > precision) field.resize(precision);
        break;
      default:
        field = std::string(1, conv);
        break;
    }
    // Precision is a minimum digit count that leaves out the sign: %.4d of -7 gives "-0007".
    if (hasPrecision && conv != 's' && conv != 'c' && field.size() < precision)
      field.insert(0, precision - field.size(), '0');
    // Zeros go between prefix and digits, spaces before the prefix: -42 is "-00042" under %06d and
    // "   -42" under %6d. A minus flag overrides the zero flag.
    size_t len = prefix.size() + field.size();
    if (len < width) {
      if (left) field.append(width - len, ' ');
      else if (zero && conv != 's' && conv != 'c') field.insert(0, width - len, '0');
      else prefix.insert(0, width - len, ' ');
    }
    text += prefix + field;
    if (text.size() >= kMaxOutput) break;
  }
  // Leaves room for the NUL, so the returned length is at most 1023.
  if (text.size() > kMaxOutput - 1) text.resize(kMaxOutput - 1);
  char* dest = ResolveFar<char>(out, static_cast<DWORD>(text.size() + 1));
  std::memcpy(dest, text.c_str(), text.size() + 1);
  return static_cast<int16_t>(text.size());
}

}  // namespace win16
