// Listening addresses, the loopback rule and the bearer token.
#include "service/access.h"

#include "frontend/errors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace kdxservice {
namespace {

// Checks the gate in front of the service: which listening addresses parse, which of them count as
// loopback, and which token a request must carry. ParseListen splits the text into host and port,
// and IsLoopback then judges the host alone. ReadTokenFile yields the token that a Bearer header
// has to equal byte for byte. Bad addresses and token files surface as UsageError, while a header
// that does not match is a plain false.
TEST(Listen, AddressesAreParsedAndTheLoopbackToldApart) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    bool loopback;
  };
  for (const Case& c : {Case{"127.0.0.1:8080", "127.0.0.1", 8080, true}, Case{"127.3.2.1:0", "127.3.2.1", 0, true},
                        Case{"[::1]:65535", "::1", 65535, true}, Case{"0.0.0.0:80", "0.0.0.0", 80, false},
                        Case{"[::]:80", "::", 80, false}, Case{"192.0.2.7:1", "192.0.2.7", 1, false},
                        Case{"[::ffff:127.0.0.1]:1", "::ffff:127.0.0.1", 1, false}}) {
    SCOPED_TRACE(c.text);
    ListenAddress a = ParseListen(c.text);
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(IsLoopback(a.host), c.loopback);
  }
  // Names are refused even for the local host, and an IPv6 address without brackets is refused
  // because its last colon would be ambiguous.
  for (const char* bad : {"localhost:80", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:8o", "::1:80",
                          "[::1]", "[::1]80", "", ":80", "127.0.0.1:-1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseListen(bad), kdxfront::UsageError);
  }
}

TEST(Token, OnlyTheExactBearerTokenMatches) {
  struct Case {
    const char* header;
    bool matches;
  };
  for (const Case& c : {Case{"Bearer abc123", true}, Case{"Bearer abc12", false}, Case{"Bearer abc1234", false},
                        Case{"Bearer abc124", false}, Case{"bearer abc123", false}, Case{"Basic abc123", false},
                        Case{"Bearer  abc123", false}, Case{"", false}, Case{"Bearer ", false},
                        Case{"abc123", false}}) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(BearerMatches(c.header, "abc123"), c.matches);
  }
  // The explicit lengths keep the NUL: 7 bytes of "Bearer " plus 3 of token make 10. A comparison
  // that stopped at the NUL would accept the second header too.
  EXPECT_TRUE(BearerMatches(std::string("Bearer a\0b", 10), std::string("a\0b", 3)));
  EXPECT_FALSE(BearerMatches(std::string("Bearer a\0c", 10), std::string("a\0b", 3)));
}

TEST(Token, TheFileMustBeItsOwnersAlone) {
  char path[] = "/tmp/kdx-token-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The blank inside the token must survive reading; only the line end is dropped.
  ASSERT_EQ(write(fd, "tok en\n", 7), 7);
  close(fd);
  struct Case {
    mode_t mode;
    const char* error;  // nullptr: read
  };
  // The last octal digit decides: 0640 ends in 0 and is read, 0604 and 0602 are refused.
  for (const Case& c : {Case{0600, nullptr}, Case{0640, nullptr}, Case{0400, nullptr}, Case{0604, "read or written by others"},
                        Case{0602, "read or written by others"}, Case{0644, "read or written by others"}}) {
    SCOPED_TRACE(c.mode);
    chmod(path, c.mode);
    if (!c.error) {
      EXPECT_EQ(ReadTokenFile(path), "tok en");
      continue;
    }
    try {
      ReadTokenFile(path);
      ADD_FAILURE() << "accepted";
    } catch (const kdxfront::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // The last case left 0644, which would be refused for its mode before the emptiness came into
  // play.
  chmod(path, 0600);
  FILE* f = std::fopen(path, "w");
  std::fclose(f);
  EXPECT_THROW(ReadTokenFile(path), kdxfront::UsageError);
  unlink(path);
  EXPECT_THROW(ReadTokenFile(path), kdxfront::UsageError);
}

}  // namespace
}  // namespace kdxservice
