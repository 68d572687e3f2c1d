// Strict reading of command-line arguments.
#include "tools/kdx/arguments.h"

namespace kdxcli {

// The text is checked character by character and the value built by hand, so a leading plus, a
// space or a trailing letter fails.
long ParseNumberArgument(const std::string& text, const std::string& what, long lo, long hi) {
  const std::string bound = what + " must be a whole number in " + std::to_string(lo) + ".." + std::to_string(hi);
  size_t digits = text.size() > 0 && text[0] == '-' ? 1 : 0;
  // At most 12 characters, sign included, keeps n below 10^12, within a 64-bit long. A lone minus
  // fails here too.
  if (text.size() == digits || text.size() > 12) throw ArgumentError(bound + ", not '" + text.substr(0, 20) + "'");
  long n = 0;
  for (size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') throw ArgumentError(bound + ", not '" + text.substr(0, 20) + "'");
    n = n * 10 + (text[i] - '0');
  }
  if (digits) n = -n;
  if (n < lo || n > hi) throw ArgumentError(bound + ", not '" + text + "'");
  return n;
}

}  // namespace kdxcli
