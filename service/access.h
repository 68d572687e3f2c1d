// Who may ask: where the service listens, and the bearer token a request must carry.
#pragma once

#include <cstddef>
#include <string>

namespace kdxservice {

struct ListenAddress {
  std::string host;  // an address literal: "127.0.0.1", "::1"
  int port = 0;
};

// "127.0.0.1:8080", "[::1]:8080"; throws UsageError naming what is wrong.
ListenAddress ParseListen(const std::string& text);
// 127.0.0.0/8 and ::1: no other machine reaches them.
bool IsLoopback(const std::string& host);

// The bytes of `path`, at most `limit`, read through the descriptor whose mode is checked: with
// `ownerOnly`, a file others may read or write is refused before anything is read, and with
// `contents` false only that is checked. Throws UsageError naming the file as `what`.
std::string ReadServiceFile(const std::string& path, const std::string& what, bool ownerOnly, size_t limit,
                            bool contents = true);

// The token in `path`, its last line break dropped. Throws UsageError when the file cannot be
// read, is empty, or others may read or write it.
std::string ReadTokenFile(const std::string& path);

// Whether `header` is "Bearer TOKEN"; the comparison takes the same time wherever they differ.
bool BearerMatches(const std::string& header, const std::string& token);

}  // namespace kdxservice
