// Files the kdx command reads and writes. Inputs are regular files or standard input, of a
// bounded size, so a device or a FIFO is refused rather than read forever. Outputs are written
// whole or not at all: a file without a name (or, where the file system has none, a fresh
// temporary beside the target) that takes the target's place once complete.
#pragma once

#include "frontend/errors.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kdxfront {

// A file that cannot be read is an input fault, one that cannot be written an output fault.
class FileError : public Error {
 public:
  explicit FileError(const std::string& message, ErrorKind kind = ErrorKind::Output) : Error(kind, message) {}
};

constexpr size_t kMaxInputBytes = size_t(64) << 20;

// The whole of a regular file, or of standard input for "-". `what` names the file's role in
// messages ("chart file", "script"). Throws FileError.
std::string ReadInputFile(const std::string& path, const std::string& what, size_t limit = kMaxInputBytes);

struct OutputRules {
  bool replace = true;              // false: an existing file is refused (kdx new without --force)
  std::vector<std::string> inputs;  // files this output must not be
};

// Writes `path` through `write`, which must write the whole content to the file name it is
// given and report failure with false and a reason. The content goes to a temporary file created
// exclusively in the target's folder (never through a link), is flushed to disk and renamed over
// the target, whose mode and owner are kept; on any failure the temporary is removed and the
// target stays as it was. A target that is a symbolic link is written through to the file it
// names. Targets that are not regular files (devices, FIFOs, folders) are refused, and so is a
// target that is one of the inputs. "-" is standard output. Throws FileError.
using ContentWriter = std::function<bool(const std::string& fileName, std::string* error)>;
void WriteOutputFile(const std::string& path, const ContentWriter& write, const OutputRules& rules = {});
void WriteOutputText(const std::string& path, const std::string& text, const OutputRules& rules = {});
// What `write` writes, as bytes in memory. Throws FileError.
std::string WriteOutputBytes(const ContentWriter& write);

// Where an output goes: the file `path`, written whole under `rules`, or `bytes` when set.
struct Sink {
  std::string path;
  OutputRules rules;
  std::string* bytes = nullptr;
  void Write(const ContentWriter& write) const;
};

}  // namespace kdxfront
