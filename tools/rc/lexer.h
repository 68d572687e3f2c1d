// Tokens of a resource script after its directives: #include, #define, #undef, #pragma once.
#pragma once

#include "tools/rc/script.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
  TokenKind kind;
  std::string text;     // identifier, punctuation or the string's bytes
  uint32_t value = 0;   // numbers
  bool isLong = false;  // a number with the L suffix
  std::string file;
  int line = 0;
};

// Reads path and what it includes into one token stream ending in TokenKind::End; macros of
// #define are replaced where they are used.
std::vector<Token> TokenizeScript(const std::string& path, const FileReader& read);

}  // namespace rc
