// Text as it crosses the front end: UTF-8 in files, queries and keyword arguments; the
// Windows-1252 code page, one byte a character, in the records the library draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kdxfront {

// UTF-8 text in the code page. On failure `ok` is false and `character` (from 1) and `code`
// name the first character the code page lacks; `malformed` when the bytes are not UTF-8.
struct CodePageText {
  std::string bytes;
  bool ok = true;
  bool malformed = false;
  size_t character = 0;
  uint32_t code = 0;
};
CodePageText ToCodePage(std::string_view utf8);

// The code page's bytes as UTF-8; a byte the code page leaves undefined becomes U+FFFD.
std::string FromCodePage(std::string_view bytes);

// The code point of one code-page byte, 0 for the five bytes it leaves undefined.
uint32_t CodePageToUnicode(unsigned char byte);

// Characters (code points) of well-formed UTF-8.
size_t CharacterCount(std::string_view utf8);

// Where well-formed UTF-8 stops: the byte offset of the first bad sequence, or npos.
size_t Utf8ErrorAt(std::string_view text);

// The text without a leading UTF-8 byte-order mark.
std::string_view SkipByteOrderMark(std::string_view text);

// "'€' (U+20AC)" for messages.
std::string DescribeCharacter(uint32_t code);

// The reason ToCodePage failed, for a message after the place it names.
std::string CodePageFailure(const CodePageText& text);

}  // namespace kdxfront
