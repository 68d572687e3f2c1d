// Bounded reading and whole-or-nothing writing of the kdx command's files.
#include "frontend/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>  // memfd_create
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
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

// Reads into the string itself, sized from `expected` (the file's size where it has one), so a
// file is read in one call and copied nowhere; one byte more than expected sees its end.
std::string ReadAll(int fd, const std::string& path, const std::string& what, size_t limit, size_t expected = 0) {
  std::string text(std::min(std::max(expected, size_t{65535}), limit) + 1, '\0');
  size_t have = 0;
  for (;;) {
    if (have == text.size()) text.resize(have + std::min(have, limit - have + 1));
    ssize_t n = read(fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError("cannot read " + what + " " + path + ": " + Reason(), ErrorKind::Input);
    if (n == 0) {
      text.resize(have);
      return text;
    }
    if (have + static_cast<size_t>(n) > limit)
      throw FileError(what + " " + path + " is larger than " + SizeText(limit), ErrorKind::Input);
    have += static_cast<size_t>(n);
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
// What `write` writes, through an anonymous file in memory; failures start with `failure`.
std::string InMemory(const ContentWriter& write, const std::string& failure) {
  Fd memory(memfd_create("kdx-output", MFD_CLOEXEC));
  if (memory.get() < 0) throw FileError(failure + Reason());
  std::string error;
  if (!write(FdName(memory.get()), &error)) throw FileError(failure + error);
  if (lseek(memory.get(), 0, SEEK_SET) != 0) throw FileError(failure + Reason());
  return ReadAll(memory.get(), "memory", "the output in", SIZE_MAX);
}

void WriteStandardOutput(const ContentWriter& write) {
  const std::string content = InMemory(write, "cannot write standard output: ");
  if (!WriteAllTo(STDOUT_FILENO, content)) throw FileError("cannot write standard output: " + Reason());
}

// Named temporaries still on disk, for the signal handlers to remove; fixed slots, since a
// handler may neither allocate nor lock.
constexpr int kTemporarySlots = 64;
char gTemporaries[kTemporarySlots][PATH_MAX];
volatile sig_atomic_t gTemporaryUsed[kTemporarySlots];

void RemoveTemporariesAndDie(int signal) {
  for (int i = 0; i < kTemporarySlots; ++i)
    if (gTemporaryUsed[i]) unlink(gTemporaries[i]);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// Once per process: interruptions remove what they would leave, unless the host handles them
// itself; a file-size limit becomes a failed write ("File too large") instead of a kill.
void GuardSignals() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction now {};
    now.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&now.sa_mask);
    sigaction(s, &now, nullptr);
  }
  struct sigaction old {};
  if (sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
}

// The signals whose handlers look at the slots, held off while a slot or a name changes.
class HoldSignals {
 public:
  HoldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~HoldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// A temporary's name tells the process that made it: ".NAME.kdx-PID-XXXXXX".
std::string TemporaryPattern(const std::string& folder, const std::string& base) {
  return folder + "/." + base + ".kdx-" + std::to_string(getpid()) + "-XXXXXX";
}

// Removes the temporaries of `base` whose process is gone: what a SIGKILL between a temporary's
// link and its rename, or a file system without unnamed files, left. A live writer's are kept.
void SweepTemporaries(const std::string& folder, const std::string& base) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = "." + base + ".kdx-";
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = name.substr(prefix.size());
    size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || rest.size() - dash - 1 != 6 ||
        rest.find_first_not_of("0123456789") != dash)
      continue;
    pid_t pid = static_cast<pid_t>(std::strtol(rest.substr(0, dash).c_str(), nullptr, 10));
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) unlinkat(dirfd(dir), name.c_str(), 0);
  }
  closedir(dir);
}

// The file an output is written into before it takes the target's place.
class NewFile {
 public:
  NewFile(const std::string& folder, const std::string& pattern) {
    fd_ = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return;
    HoldSignals hold;
    name_ = pattern;
    // Created exclusively with a fresh name: a file or link planted under any name is never used.
    fd_ = mkostemp(name_.data(), O_CLOEXEC);
    if (fd_ < 0) name_.clear();
    else Track(name_);
  }
  ~NewFile() {
    if (fd_ >= 0) close(fd_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  int fd() const { return fd_; }

  void Remove() {
    HoldSignals hold;
    if (!name_.empty()) unlink(name_.c_str());
    Untrack();
    name_.clear();
  }

  // Puts the whole file in the target's place in one step; false with errno set.
  bool Place(const std::string& target, const std::string& pattern) {
    HoldSignals hold;
    if (name_.empty()) {
      // A new target is linked straight in; an existing one is replaced by a rename, which needs
      // a name to rename from, held for the moment between the two calls.
      if (linkat(AT_FDCWD, FdName(fd_).c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
      if (errno != EEXIST) return false;
      for (int tries = 0; tries < 100 && name_.empty(); ++tries) {
        std::string name = pattern.substr(0, pattern.size() - 6) + RandomSuffix();
        if (linkat(AT_FDCWD, FdName(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) name_ = name;
        else if (errno != EEXIST) return false;
      }
      if (name_.empty()) return false;
      Track(name_);
    }
    if (rename(name_.c_str(), target.c_str()) != 0) {
      int saved = errno;
      unlink(name_.c_str());
      Untrack();
      errno = saved;
      return false;
    }
    Untrack();
    name_.clear();
    return true;
  }

 private:
  static std::string RandomSuffix() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
      for (unsigned char& c : random) c = static_cast<unsigned char>(std::rand());
    std::string suffix;
    for (unsigned char c : random) suffix += kLetters[c % (sizeof kLetters - 1)];
    return suffix;
  }

  // Called with the signals held.
  void Track(const std::string& name) {
    if (name.size() >= PATH_MAX) return;
    for (int i = 0; i < kTemporarySlots; ++i) {
      if (gTemporaryUsed[i]) continue;
      std::memcpy(gTemporaries[i], name.c_str(), name.size() + 1);
      gTemporaryUsed[i] = 1;
      slot_ = i;
      return;
    }
  }
  void Untrack() {
    if (slot_ >= 0) gTemporaryUsed[slot_] = 0;
    slot_ = -1;
  }

  int fd_ = -1;
  std::string name_;  // empty while the file has no name
  int slot_ = -1;
};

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
  return ReadAll(fd.get(), path, what, limit, static_cast<size_t>(st.st_size));
}

void WriteOutputFile(const std::string& path, const ContentWriter& write, const OutputRules& rules) {
  if (path == "-") return WriteStandardOutput(write);
  if (path.empty()) throw FileError("cannot write a file without a name");
  GuardSignals();
  const std::string target = ResolveTarget(path);
  struct stat existing;
  bool exists = stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) throw FileError("cannot write " + path + ": " + Reason());
  if (exists && !S_ISREG(existing.st_mode)) throw FileError("cannot write " + path + ": not a regular file");
  if (exists && !rules.replace) throw FileError(path + " exists; give --force to replace it");
  if (exists) RefuseInputs(path, existing, rules);

  const std::string folder = FolderOf(target);
  SweepTemporaries(folder, BaseOf(target));
  const std::string pattern = TemporaryPattern(folder, BaseOf(target));
  // A file without a name until it is whole, so not even SIGKILL leaves a part behind; where the
  // file system has no such files, a fresh name that the signal handlers remove.
  NewFile file(folder, pattern);
  if (file.fd() < 0) throw FileError("cannot write " + path + ": cannot create a file in " + folder + ": " + Reason());
  const std::string fdName = FdName(file.fd());
  auto fail = [&](std::string why) {
    file.Remove();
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
    file.Remove();  // a writer that gives up by throwing leaves nothing either
    throw;
  }
  if (!written) fail(error.empty() ? "the content could not be written" : error);
  if (fsync(file.fd()) != 0) fail(Reason());
  if (exists) {
    // The owner's and the mode's as they were; only root may give a file back to its owner.
    if (fchown(file.fd(), existing.st_uid, existing.st_gid) != 0 && errno != EPERM) fail(Reason());
    if (fchmod(file.fd(), existing.st_mode & 07777) != 0) fail(Reason());
  } else if (fchmod(file.fd(), NewFileMode()) != 0) {
    fail(Reason());
  }
  if (!file.Place(target, pattern)) fail(Reason());
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) fsync(dir.get());  // the rename itself on disk; best effort
}

std::string WriteOutputBytes(const ContentWriter& write) { return InMemory(write, "cannot make the output in memory: "); }

void Sink::Write(const ContentWriter& write) const {
  if (bytes) *bytes = WriteOutputBytes(write);
  else WriteOutputFile(path, write, rules);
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
