// Global memory, selectors and the protection faults of bad far ranges.
#include "tests/support/far_block.h"

#include <gtest/gtest.h>

namespace {

TEST(GlobalMemory, MoveableBlockRoundTrip) {
  int before = win16::GetLiveCounts().globalBlocks;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  ASSERT_NE(h, 0);
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before + 1);
  EXPECT_EQ(GlobalSize(h), 100u);
  FARPTR p = GlobalLock(h);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(OFFSETOF(p), 0);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1);
  // GlobalHandle answers with two values in one: the handle in the low word and the selector in
  // the high word.
  EXPECT_EQ(LOWORD(GlobalHandle(SELECTOROF(p))), h);
  EXPECT_EQ(HIWORD(GlobalHandle(SELECTOROF(p))), SELECTOROF(p));
  // Asking for all 100 bytes checks the range as well; the last byte shows that the clearing
  // reached the end.
  EXPECT_EQ(win16::ResolveFar<BYTE>(p, 100)[99], 0);
  // GlobalFree returns 0 when it succeeds and the handle itself when it does not.
  EXPECT_EQ(GlobalFree(h), h) << "a locked block is not freed";
  // FALSE is the good answer here: it says that the lock count has fallen to zero, so the next
  // GlobalFree can succeed.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalLock(h), 0u);
}

TEST(GlobalMemory, SizesUpToOneSegment) {
  struct Case {
    UINT flags;
    DWORD bytes;
    bool allocated;
  };
  // An offset has 16 bits, so one segment ends at 0x10000 bytes, whose last offset is 0xFFFF. One
  // byte more is refused. A fixed block of no bytes is refused too, while a moveable one gets a
  // handle, as the next test shows.
  const Case cases[] = {
      {GMEM_MOVEABLE, 1, true},      {GMEM_MOVEABLE, 0x10000, true}, {GMEM_MOVEABLE, 0x10001, false},
      {GMEM_FIXED, 0x10000, true},   {GMEM_FIXED, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " bytes " << c.bytes);
    HGLOBAL h = GlobalAlloc(c.flags, c.bytes);
    EXPECT_EQ(h != 0, c.allocated);
    if (h) {
      EXPECT_EQ(GlobalSize(h), c.bytes);
      EXPECT_EQ(GlobalFree(h), 0);
    }
  }
}

TEST(GlobalMemory, ZeroByteMoveableBlockIsDiscarded) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalLock(h), 0u);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
  EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemory, UnclearedBlocksAreNotZero) {
  FarBlock block(16, GMEM_MOVEABLE);
  EXPECT_NE(block.bytes()[0], 0) << "a block allocated without GMEM_ZEROINIT must not look cleared";
}

TEST(GlobalMemory, ReAllocKeepsContents) {
  FarBlock block(4);
  // The four bytes include the closing zero, which the string comparison at the end relies on.
  std::memcpy(block.bytes(), "abc", 4);
  // The block is unlocked so that it may move while it grows. Its bytes are asked for again
  // afterwards, as an address from before could be stale.
  GlobalUnlock(block.handle());
  ASSERT_EQ(GlobalReAlloc(block.handle(), 8000, GMEM_MOVEABLE), block.handle());
  GlobalLock(block.handle());
  EXPECT_EQ(GlobalSize(block.handle()), 8000u);
  EXPECT_STREQ(reinterpret_cast<char*>(block.bytes()), "abc");
}

TEST(FarPointers, BadRangesFault) {
  // With the trap in place a fault arrives as an exception that the test can catch. Without it the
  // default handler ends the process, as a later test shows.
  win16::FaultTrap trap;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  FARPTR p = GlobalLock(h);
  FARPTR code = FarProcOf(+[](int16_t v) -> int16_t { return v; });
  struct Case {
    const char* name;
    FARPTR address;
    DWORD bytes;
    bool faults;
  };
  // The block has 16 bytes. From offset 15 one byte ends exactly at the limit, and two would end
  // at 17. Clearing the low three bits of a selector takes away its table bit and its privilege
  // level, so it no longer names the block's entry in the local table.
  const Case cases[] = {
      {"inside", p, 16, false},
      {"last byte", p + 15, 1, false},
      {"empty range at the limit", p + 16, 0, false},
      {"one past the limit", p + 15, 2, true},
      {"null", 0, 1, true},
      {"offset within null selector", 0x0000'0010, 1, true},
      {"unallocated selector", MAKELP(0xFFF7, 0), 1, true},
      {"selector without LDT bits", MAKELP(static_cast<WORD>(SELECTOROF(p) & ~7), 0), 1, true},
      {"code segment", code, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.faults) {
      EXPECT_THROW(win16::ResolveFarRange(c.address, c.bytes), win16::ProtectionFault);
    } else {
      EXPECT_NO_THROW(win16::ResolveFarRange(c.address, c.bytes));
    }
  }
  GlobalUnlock(h);
  GlobalFree(h);
  // The far pointer still holds the old selector, which must stop resolving once its block is
  // freed.
  EXPECT_THROW(win16::ResolveFarRange(p, 1), win16::ProtectionFault) << "freed block";
}

// A cached range is the plain resolution for as long as nothing changes, and follows a block
// that is reallocated, shrunk, discarded or freed as a fresh resolution would, faults included.
TEST(FarPointers, ACachedRangeFollowsItsBlock) {
  win16::FaultTrap trap;
  // One object goes through all the steps, so each begins with what the step before left in the
  // cache. Their order is part of the test.
  win16::CachedRange cached;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
  FARPTR p = GlobalLock(h);
  GlobalUnlock(h);
  HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE, 16);
  EXPECT_EQ(cached.Resolve(p, 32), win16::ResolveFarRange(p, 32));
  EXPECT_EQ(cached.Resolve(p + 8, 32), win16::ResolveFarRange(p + 8, 32)) << "another address";
  EXPECT_THROW(cached.Resolve(p, 65), win16::ProtectionFault) << "another size";
  GlobalFree(other);
  EXPECT_EQ(cached.Resolve(p, 32), win16::ResolveFarRange(p, 32)) << "after another block went";
  ASSERT_EQ(GlobalReAlloc(h, 25000, GMEM_MOVEABLE), h);
  EXPECT_EQ(cached.Resolve(p, 32), win16::ResolveFarRange(p, 32)) << "reallocated";
  ASSERT_EQ(GlobalReAlloc(h, 16, GMEM_MOVEABLE), h);
  EXPECT_THROW(cached.Resolve(p, 32), win16::ProtectionFault) << "shrunk below the range";
  ASSERT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), h);
  // The fault just before must not stick: once the block is large enough again, the same range
  // resolves.
  EXPECT_EQ(cached.Resolve(p, 32), win16::ResolveFarRange(p, 32));
  ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_THROW(cached.Resolve(p, 32), win16::ProtectionFault) << "discarded";
  GlobalFree(h);
  EXPECT_THROW(cached.Resolve(p, 32), win16::ProtectionFault) << "freed";
  // Asked twice, because the first fault must not leave behind an entry that the second call would
  // take as good.
  EXPECT_THROW(cached.Resolve(p, 32), win16::ProtectionFault) << "and again";
}

TEST(FarPointers, FaultNamesModuleAndAddress) {
  win16::FaultTrap trap;
  FarBlock block(16);
  try {
    // Four bytes from offset 14 end at 18, past the block's 16. The range begins inside the block,
    // and the fault reports that beginning, offset 000E, with the full length of 4.
    win16::ResolveFar<DWORD>(block.far() + 14);
    FAIL() << "no fault";
  } catch (const win16::ProtectionFault& f) {
    char where[16];
    std::snprintf(where, sizeof where, "%04X:000E", SELECTOROF(block.far()));
    EXPECT_NE(std::string(f.what()).find("General protection fault in module TESTS at " + std::string(where)),
              std::string::npos)
        << f.what();
    EXPECT_EQ(f.address, block.far() + 14);
    EXPECT_EQ(f.length, 4u);
  }
}

TEST(FarPointers, DefaultHandlerEndsTheTask) {
  // No trap is set here. The call runs in a child process, so its exit does not end the other
  // tests.
  EXPECT_EXIT(win16::ResolveFarRange(0, 1), testing::ExitedWithCode(1),
              "General protection fault in module TESTS at 0000:0000");
}

}  // namespace

namespace {

TEST(FarPointers, ArithmeticStaysInTheSegment) {
  // 0xFFF0 + 0x20 is 0x10010, of which the offset keeps the low 16 bits, 0x0010. A carry into the
  // high word would name another selector.
  EXPECT_EQ(FarAdd(MAKELP(0x0107, 0xFFF0), 0x20), MAKELP(0x0107, 0x0010)) << "the offset wraps, the selector stays";
  EXPECT_EQ(FarAdd(MAKELP(0x0107, 0x0010), -0x10), MAKELP(0x0107, 0));
}

}  // namespace
