// String functions and wsprintf on far memory.
#include "tests/support/far_block.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the lstr functions and wsprintf on far blocks of known size, so that both the results and
// the faults at a block's limit can be checked. Put copies a string with its NUL to an offset in a
// block and returns the far address, which the tests pass on and later read back through
// ResolveFar. Put writes through the host pointer, so the caller must pick offsets that leave room
// for the text and do not overlap.
FARPTR Put(const FarBlock& block, WORD offset, const char* text) {
  std::memcpy(block.bytes() + offset, text, std::strlen(text) + 1);
  return block.far() + offset;
}

TEST(Strings, CopyCatLength) {
  FarBlock block(64);
  FARPTR src = Put(block, 0, "High");
  FARPTR dst = block.far() + 32;
  EXPECT_EQ(lstrcpy(dst, src), dst);
  EXPECT_EQ(lstrcat(dst, Put(block, 8, "-Low")), dst);
  // Nine bytes are resolved: the eight characters and the NUL.
  EXPECT_STREQ(win16::ResolveFar<char>(dst, 9), "High-Low");
  EXPECT_EQ(lstrlen(dst), 8);
  // A null far pointer counts as an empty string here.
  EXPECT_EQ(lstrlen(0), 0);
}

TEST(Strings, UnterminatedOrOversizedFaults) {
  win16::FaultTrap trap;
  FarBlock small(4);
  std::memcpy(small.bytes(), "abcd", 4);  // no NUL before the limit
  EXPECT_THROW(lstrlen(small.far()), win16::ProtectionFault);
  FarBlock text(32);
  Put(text, 0, "longer than four");
  // The text needs 17 bytes with its NUL, and the target has 4.
  EXPECT_THROW(lstrcpy(small.far(), text.far()), win16::ProtectionFault);
}

TEST(Strings, CompareOrder) {
  struct Case {
    const char *a, *b;
    int cmp, cmpi;
  };
  // Letters are compared first and case only breaks a tie, with lower case before upper case:
  // "abc" sorts before "ABC", yet "b" comes after "A".
  const Case cases[] = {
      {"abc", "abc", 0, 0}, {"abc", "abd", -1, -1}, {"abc", "ABC", -1, 0}, {"ABC", "abc", 1, 0},
      {"ab", "abc", -1, -1}, {"b", "A", 1, 1},       {"Value", "value", 1, 0},
  };
  FarBlock block(64);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    FARPTR a = Put(block, 0, c.a), b = Put(block, 32, c.b);
    EXPECT_EQ(lstrcmp(a, b), c.cmp);
    EXPECT_EQ(lstrcmpi(a, b), c.cmpi);
  }
}

TEST(Wsprintf, Conversions) {
  FarBlock block(1100);
  // wsprintf writes at most 1024 bytes, so a source string at offset 1024 lies beyond the reach of
  // the output.
  FARPTR far = Put(block, 1024, "far text");
  FARPTR out = block.far();
  auto text = [&] { return std::string(win16::ResolveFar<char>(out, 1)); };
  struct Case {
    std::string want;
    int16_t n;
  };
  EXPECT_EQ(wsprintf(out, "%d", int16_t{-5}), 2);
  EXPECT_EQ(text(), "-5");
  wsprintf(out, "%d %u", 70000, 65535);  // 16-bit conversions take the low word
  // 70000 - 65536 leaves 4464.
  EXPECT_EQ(text(), "4464 65535");
  wsprintf(out, "%ld %lu", int32_t{-70000}, uint32_t{4000000000u});
  EXPECT_EQ(text(), "-70000 4000000000");
  wsprintf(out, "%x %X %#x %04x %lx", 255, 255, 255, 10, uint32_t{0xDEADBEEF});
  EXPECT_EQ(text(), "ff FF 0xff 000a deadbeef");
  // The sign counts towards the width and the zeros go after it, so -42 in five places is -0042.
  wsprintf(out, "[%5d][%-5d][%05d]", 42, 42, -42);
  EXPECT_EQ(text(), "[   42][42   ][-0042]");
  // A far string has to be wrapped in PrintfArg::Far, while "near" is passed as a plain host
  // pointer.
  wsprintf(out, "%s|%s|%.3s|%c|%%", "near", win16::PrintfArg::Far(far), "abcdef", 'Z');
  EXPECT_EQ(text(), "near|far text|abc|Z|%");
  wsprintf(out, "Bar %d: %s", 3, "Low Value Greater Than High Value");
  EXPECT_EQ(text(), "Bar 3: Low Value Greater Than High Value");
}

TEST(Wsprintf, OutputLimitsAndFaults) {
  win16::FaultTrap trap;
  FarBlock big(2048);
  std::string many(1500, 'x');
  EXPECT_EQ(wsprintf(big.far(), "%s", many.c_str()), 1023) << "1024 bytes with the NUL at most";
  EXPECT_EQ(big.bytes()[1023], 0);
  FarBlock small(4);
  // Three digits and the NUL just fill the 4 bytes; the fourth digit in the next call needs a
  // fifth byte.
  EXPECT_EQ(wsprintf(small.far(), "%d", 123), 3);
  EXPECT_THROW(wsprintf(small.far(), "%d", 1234), win16::ProtectionFault);
  // Here the output has room, and the fault comes from reading the argument at offset 8 of a
  // 4-byte block.
  EXPECT_THROW(wsprintf(big.far(), "%s", win16::PrintfArg::Far(small.far() + 8)), win16::ProtectionFault);
}

}  // namespace
