// Listening addresses and bearer tokens.
#include "service/access.h"

#include "frontend/errors.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kdxservice {

using kdxfront::UsageError;

// Splits the text, then checks the address and the port. "[::1]:8080" gives host "::1", without
// its brackets, and port 8080.
ListenAddress ParseListen(const std::string& text) {
  const std::string form = "--listen takes HOST:PORT with HOST an address (127.0.0.1, [::1]), not '" + text + "'";
  ListenAddress address;
  std::string port;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find("]:");
    if (close == std::string::npos) throw UsageError(form);
    address.host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    size_t colon = text.rfind(':');
    // A second colon is refused, so an IPv6 address has to stand in brackets; otherwise its last
    // group could be taken for the port.
    if (colon == std::string::npos || text.find(':') != colon) throw UsageError(form);
    address.host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  unsigned char bytes[16];
  bool v6 = address.host.find(':') != std::string::npos;
  // inet_pton takes numeric addresses only, so a name such as localhost is refused.
  if (inet_pton(v6 ? AF_INET6 : AF_INET, address.host.c_str(), bytes) != 1) throw UsageError(form);
  // The length and digit tests come before stoi, which then sees at most 99999 and cannot throw.
  // Port 0 is accepted.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(port) > 65535)
    throw UsageError("--listen's port must be 0..65535, not '" + port + "'");
  address.port = std::stoi(port);
  return address;
}

// Any 127.x.x.x address counts, but of the IPv6 addresses only ::1. Text that is no numeric
// address gives false.
bool IsLoopback(const std::string& host) {
  unsigned char bytes[16];
  if (inet_pton(AF_INET, host.c_str(), bytes) == 1) return bytes[0] == 127;
  if (inet_pton(AF_INET6, host.c_str(), bytes) != 1) return false;
  static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return std::memcmp(bytes, loopback, 16) == 0;
}

// Reading stops once limit bytes are held, without an error, and the last chunk may run past it.
// With contents false the file is only opened and checked, and the result is empty.
std::string ReadServiceFile(const std::string& path, const std::string& what, bool ownerOnly, size_t limit,
                            bool contents) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw UsageError("cannot read the " + what + " " + path + ": " + std::strerror(errno));
  struct stat st {};
  // The mode is taken from the open descriptor, so it belongs to the very file that is read. A
  // failed fstat counts as shared. Only the bits for others matter: 0640 passes, 0644 is refused.
  const bool shared = ownerOnly && (fstat(fd, &st) != 0 || (st.st_mode & (S_IROTH | S_IWOTH)) != 0);
  std::string bytes;
  int error = 0;
  char chunk[4096];
  for (ssize_t n = 0; !shared && contents && bytes.size() < limit;) {
    n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Saved now because close may change errno.
    if (n < 0) error = errno;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  if (shared) throw UsageError("the " + what + " " + path + " may be read or written by others; chmod o-rwx " + path);
  if (error) throw UsageError("cannot read the " + what + " " + path + ": " + std::strerror(error));
  return bytes;
}

// Strips one line end at most: "abc\r\n" gives "abc", while spaces and further blank lines stay
// part of the token.
std::string ReadTokenFile(const std::string& path) {
  std::string token = ReadServiceFile(path, "token file", true, 65536);
  if (!token.empty() && token.back() == '\n') token.pop_back();
  if (!token.empty() && token.back() == '\r') token.pop_back();
  if (token.empty()) throw UsageError("the token file " + path + " is empty");
  return token;
}

bool BearerMatches(const std::string& header, const std::string& token) {
  const std::string prefix = "Bearer ";
  if (header.size() < prefix.size() || header.compare(0, prefix.size(), prefix) != 0) return false;
  // Every byte of the longer is compared, so the time tells neither where they differ nor the length.
  const char* given = header.data() + prefix.size();
  const size_t givenSize = header.size() - prefix.size();
  const size_t n = givenSize > token.size() ? givenSize : token.size();
  // Starting at 1 for unequal lengths keeps the zero padding below from making a token match
  // itself followed by NUL bytes. Being volatile, it is written on every pass, so the loop cannot
  // be cut short at the first difference.
  volatile unsigned char diff = givenSize == token.size() ? 0 : 1;
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = i < givenSize ? static_cast<unsigned char>(given[i]) : 0;
    unsigned char b = i < token.size() ? static_cast<unsigned char>(token[i]) : 0;
    diff = static_cast<unsigned char>(diff | (a ^ b));
  }
  return diff == 0;
}

}  // namespace kdxservice
