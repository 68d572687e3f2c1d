// The resource compiler's entry: a resource script in, binary Windows 3.1 resources out.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

// RT_ ids of the resource types the compiler writes.
constexpr uint16_t kTypeDialog = 5;
constexpr uint16_t kTypeRcdata = 10;

struct Resource {
  uint16_t type;
  uint16_t id;       // integer id, or 0 when named
  std::string name;  // upper-case name when id is 0
  std::vector<uint8_t> data;
};

// Bad input, reported as "file:line: message".
class RcError : public std::runtime_error {
 public:
  RcError(const std::string& file, int line, const std::string& message);
};

// Fills text with the file's contents; false when it cannot be read.
using FileReader = std::function<bool(const std::string& path, std::string& text)>;

bool ReadDiskFile(const std::string& path, std::string& text);

// Compiles the script at path; #include names a file relative to the including file.
// Throws RcError at the first fault.
std::vector<Resource> CompileScript(const std::string& path, const FileReader& read = ReadDiskFile);

}  // namespace rc
