// Command-line arguments read strictly, for every command to share.
#pragma once

#include <stdexcept>
#include <string>

namespace kdxcli {

class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decimal digits with an optional leading minus, nothing else (no spaces, no "300abc"), within
// lo..hi. Throws ArgumentError naming `what` and the bound.
long ParseNumberArgument(const std::string& text, const std::string& what, long lo, long hi);

}  // namespace kdxcli
