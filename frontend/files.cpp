// Bounded reading and whole-or-nothing writing of the kdx command's files.
#include "frontend/files.h"

#include <fcntl.h>
#include <sys/mman.h>  // memfd_create
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kdxfront {
namespace {

std::string Reason() { return std::strerror(errno); }

// Closes on every path out, as a file's owner should.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string SizeText(size_t bytes) {
  if (bytes % (size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string ReadAll(int fd, const std::string& path, const std::string& what, size_t limit) {
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError("cannot read " + what + " " + path + ": " + Reason(), ErrorKind::Input);
    if (n == 0) return text;
    if (text.size() + static_cast<size_t>(n) > limit)
      throw FileError(what + " " + path + " is larger than " + SizeText(limit), ErrorKind::Input);
    text.append(buffer, static_cast<size_t>(n));
  }
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a target names: itself, or for a symbolic link the file the link leads to.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) throw FileError("cannot write " + path + ": it is a link to nothing (" + Reason() + ")");
  std::string resolved = real;
  std::free(real);
  return resolved;
}

std::string FdName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool WriteAllTo(int fd, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Standard output takes the content as one piece; the writer works on an anonymous file, since
// reopening a redirected output by name would truncate what it was appending to.
void WriteStandardOutput(const ContentWriter& write) {
  Fd memory(memfd_create("kdx-output", MFD_CLOEXEC));
  if (memory.get() < 0) throw FileError("cannot write standard output: " + Reason());
  std::string error;
  if (!write(FdName(memory.get()), &error)) throw FileError("cannot write standard output: " + error);
  if (lseek(memory.get(), 0, SEEK_SET) != 0) throw FileError("cannot write standard output: " + Reason());
  const std::string content = ReadAll(memory.get(), "standard output", "the content for", SIZE_MAX);
  if (!WriteAllTo(STDOUT_FILENO, content)) throw FileError("cannot write standard output: " + Reason());
}

void RefuseInputs(const std::string& path, const struct stat& target, const OutputRules& rules) {
  for (const std::string& input : rules.inputs) {
    struct stat st;
    if (input == "-" || stat(input.c_str(), &st) != 0) continue;
    if (st.st_dev == target.st_dev && st.st_ino == target.st_ino)
      throw FileError("cannot write " + path + ": it is the input " + input);
  }
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string ReadInputFile(const std::string& path, const std::string& what, size_t limit) {
  if (path == "-") return ReadAll(STDIN_FILENO, "(standard input)", what, limit);
  // Non-blocking, so opening a FIFO returns at once and is refused below.
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) throw FileError("cannot open " + what + " " + path + ": " + Reason(), ErrorKind::Input);
  struct stat st;
  if (fstat(fd.get(), &st) != 0) throw FileError("cannot read " + what + " " + path + ": " + Reason(), ErrorKind::Input);
  if (!S_ISREG(st.st_mode)) throw FileError(what + " " + path + " is not a regular file", ErrorKind::Input);
  if (static_cast<unsigned long long>(st.st_size) > limit)
    throw FileError(what + " " + path + " is larger than " + SizeText(limit), ErrorKind::Input);
  return ReadAll(fd.get(), path, what, limit);
}

void WriteOutputFile(const std::string& path, const ContentWriter& write, const OutputRules& rules) {
  if (path == "-") return WriteStandardOutput(write);
  if (path.empty()) throw FileError("cannot write a file without a name");
  const std::string target = ResolveTarget(path);
  struct stat existing;
  bool exists = stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) throw FileError("cannot write " + path + ": " + Reason());
  if (exists && !S_ISREG(existing.st_mode)) throw FileError("cannot write " + path + ": not a regular file");
  if (exists && !rules.replace) throw FileError(path + " exists; give --force to replace it");
  if (exists) RefuseInputs(path, existing, rules);

  std::string temp = FolderOf(target) + "/." + BaseOf(target) + ".XXXXXX";
  // Created exclusively with a fresh name: a file or link planted under any name is never used.
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) throw FileError("cannot write " + path + ": cannot create a file in " + FolderOf(target) + ": " + Reason());
  const std::string fdName = FdName(fd.get());
  auto fail = [&](std::string why) {
    unlink(temp.c_str());
    // The writer knows the file by its descriptor's name; the user knows it by the target's.
    for (size_t at; (at = why.find(fdName)) != std::string::npos;) why.replace(at, fdName.size(), path);
    throw FileError("cannot write " + path + ": " + why);
  };
  std::string error;
  bool written = false;
  try {
    // The writer reaches the file through its descriptor, so a rename of the name cannot redirect it.
    written = write(fdName, &error);
  } catch (...) {
    unlink(temp.c_str());  // a writer that gives up by throwing leaves nothing either
    throw;
  }
  if (!written) fail(error.empty() ? "the content could not be written" : error);
  if (fsync(fd.get()) != 0) fail(Reason());
  if (exists) {
    // The owner's and the mode's as they were; only root may give a file back to its owner.
    if (fchown(fd.get(), existing.st_uid, existing.st_gid) != 0 && errno != EPERM) fail(Reason());
    if (fchmod(fd.get(), existing.st_mode & 07777) != 0) fail(Reason());
  } else if (fchmod(fd.get(), NewFileMode()) != 0) {
    fail(Reason());
  }
  if (rename(temp.c_str(), target.c_str()) != 0) fail(Reason());
  Fd folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) fsync(folder.get());  // the rename itself on disk; best effort
}

void WriteOutputText(const std::string& path, const std::string& text, const OutputRules& rules) {
  WriteOutputFile(
      path,
      [&](const std::string& fileName, std::string* error) {
        Fd fd(open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (fd.get() < 0 || !WriteAllTo(fd.get(), text)) {
          *error = Reason();
          return false;
        }
        return true;
      },
      rules);
}

}  // namespace kdxfront
