// The code page's table follows its published definition: 0x00-0x7F as ASCII, 0xA0-0xFF as
// ISO 8859-1, and 0x80-0x9F holding typographic marks and letters, five codes left undefined.
#include "frontend/text.h"

#include <cstdio>

namespace kdxfront {
namespace {

// Converts text between UTF-8 and a one-byte code page and reports what cannot be converted.
// ToCodePage and Utf8ErrorAt both loop over NextCodePoint, which alone decides what counts as
// well-formed. CodePageToUnicode and CodePageByte read this one table in opposite directions, so
// they cannot disagree; a 0 in it marks a code without a character. When ToCodePage fails, its
// result carries what CodePageFailure needs to word the message.
constexpr uint32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

// One code point from `s` at `i`, advancing `i`; false for a sequence that is not UTF-8
// (overlong, a surrogate, beyond U+10FFFF, cut short).
bool NextCodePoint(std::string_view s, size_t& i, uint32_t& code) {
  // The caller must make sure that i is less than s.size().
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t extra;
  uint32_t least;
  if (c < 0x80) {
    code = c, ++i;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, least = 0x80, code = c & 0x1Fu;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, least = 0x800, code = c & 0x0Fu;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, least = 0x10000, code = c & 0x07u;
  } else {
    return false;
  }
  // The length left counts the lead byte too, so it must exceed extra; this keeps the loop below
  // from reading past the end.
  if (s.size() - i <= extra) return false;
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    // Each following byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and ends as 0x20AC.
    code = code << 6 | (t & 0x3Fu);
  }
  // The value least is the smallest code that needs this many bytes, so C0 80, which decodes to 0,
  // is refused as overlong.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  // The index moves only on success, so after a failure it still points at the bad sequence.
  i += extra + 1;
  return true;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

int CodePageByte(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  // U+0080 to U+009F are searched for as well and give -1, since no table entry has such a value.
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] && kHigh[k] == code) return 0x80 + k;
  return -1;
}

}  // namespace

uint32_t CodePageToUnicode(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

CodePageText ToCodePage(std::string_view utf8) {
  CodePageText out;
  size_t i = 0, n = 0;
  while (i < utf8.size()) {
    uint32_t code;
    // Counting before decoding makes n the number, from 1, of the character that fails. The bytes
    // converted before it stay in the result.
    ++n;
    if (!NextCodePoint(utf8, i, code)) {
      out.ok = false, out.malformed = true, out.character = n;
      return out;
    }
    int byte = CodePageByte(code);
    if (byte < 0) {
      out.ok = false, out.character = n, out.code = code;
      return out;
    }
    out.bytes += static_cast<char>(byte);
  }
  return out;
}

std::string FromCodePage(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    uint32_t code = CodePageToUnicode(static_cast<unsigned char>(c));
    // A code of 0 has two causes: a real zero byte, kept as it is, and an undefined byte such as
    // 0x81, which becomes U+FFFD.
    AppendUtf8(out, code ? code : (c ? 0xFFFD : 0));
  }
  return out;
}

size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

size_t Utf8ErrorAt(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t at = i;
    uint32_t code;
    if (!NextCodePoint(text, i, code)) return at;
  }
  return std::string_view::npos;
}

std::string_view SkipByteOrderMark(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

std::string DescribeCharacter(uint32_t code) {
  char u[16];
  std::snprintf(u, sizeof u, "U+%04X", static_cast<unsigned>(code));
  std::string c;
  // Control characters would garble a message, so a tab is given only as U+0009.
  if (code >= 0x20 && code != 0x7F) AppendUtf8(c, code);
  return c.empty() ? u : "'" + c + "' (" + u + ")";
}

std::string CodePageFailure(const CodePageText& text) {
  // This case must come first, because code is still 0 when the bytes could not be decoded.
  if (text.malformed) return "character " + std::to_string(text.character) + " is not UTF-8";
  return DescribeCharacter(text.code) + " is not in the Windows-1252 code page";
}

}  // namespace kdxfront
