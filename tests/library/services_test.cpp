// LibMain, WEP and the shared services: global blocks, far copy, the error box.
#include "kdx/kdx.h"
#include "library/module.h"
#include "library/services.h"
#include "tests/support/far_block.h"

#include <gtest/gtest.h>

using namespace kdx;

namespace {

TEST(LibraryLifecycle, LibMainStoresInstanceAndClearsSineFlag) {
  // The loaded handle is kept because LibMain overwrites it with the dummy 0x1234, and it is put
  // back at the end for tests that run later in this process.
  HINSTANCE loaded = kdxInstance;
  ASSERT_NE(loaded, 0) << "a linked module is loaded before the host starts";
  EXPECT_EQ(GetModuleHandle("KDX"), loaded);
  // Set to 1 first, so that the 0 checked below can only come from LibMain.
  sineTableReady = 1;
  EXPECT_EQ(LibMain(0x1234, 0x1234, 1024, 0), 1);
  EXPECT_EQ(kdxInstance, 0x1234);
  EXPECT_EQ(sineTableReady, 0);
  kdxInstance = loaded;
}

TEST(LibraryLifecycle, WepReturnsOneForEveryReason) {
  EXPECT_EQ(WEP(WEP_FREE_DLL), 1);
  EXPECT_EQ(WEP(WEP_SYSTEM_EXIT), 1);
}

TEST(GlobalServices, AllocZeroGivesAUsableByte) {
  win16::FaultTrap trap;
  int before = win16::GetLiveCounts().globalBlocks;
  FARPTR p = AllocGlobal(0);
  ASSERT_NE(p, 0u);
  EXPECT_NO_THROW(*win16::ResolveFar<BYTE>(p) = 7);
  // A request for 0 bytes still yields one usable byte, but no more: the write to the first
  // succeeds and a reach for two faults.
  EXPECT_THROW(win16::ResolveFar<BYTE>(p, 2), win16::ProtectionFault);
  HGLOBAL h = LOWORD(GlobalHandle(SELECTOROF(p)));
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1) << "locked for its whole life";
  FreeGlobal(p);
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before);
  // Freeing a null pointer is a no-op, so the live count stays where it was.
  FreeGlobal(0);
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before);
}

TEST(GlobalServices, AllocLargestBlock) {
  FARPTR p = AllocGlobal(0xFFFF);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(GlobalSize(LOWORD(GlobalHandle(SELECTOROF(p)))), 0xFFFFu);
  FreeGlobal(p);
}

TEST(GlobalServices, FarCopy) {
  win16::FaultTrap trap;
  FarBlock a(8), b(8);
  std::memcpy(a.bytes(), "abcdefg", 8);
  // The source comes first, then the target: 3 bytes from offset 1 of "abcdefg" are "bcd".
  FarCopy(a.far() + 1, b.far(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.bytes()), 3), "bcd");
  EXPECT_NO_THROW(FarCopy(0, 0xFFFF0000, 0)) << "a count of 0 touches neither pointer";
  // Offset 4 plus 5 bytes ends at 9, one past the 8-byte source, while the target has room for all
  // 5.
  EXPECT_THROW(FarCopy(a.far() + 4, b.far(), 5), win16::ProtectionFault);
}

TEST(GlobalServices, ErrorBox) {
  win16::ClearMessageBoxLog();
  // The result is 0 and not the box's answer, which is IDOK.
  EXPECT_EQ(ErrorBox("Error Creating Label Font"), 0);
  ASSERT_EQ(win16::MessageBoxLog().size(), 1u);
  const win16::MessageBoxRecord& box = win16::MessageBoxLog()[0];
  EXPECT_EQ(box.owner, 0);
  EXPECT_EQ(box.text, "Error Creating Label Font");
  EXPECT_EQ(box.caption, "Error") << "the system's default caption";
  EXPECT_EQ(box.type, MB_ICONHAND | MB_OK);
  EXPECT_EQ(box.answer, IDOK);
}

TEST(FontServices, EnumFontProcKeepsTheFirstMetrics) {
  // The buffer is one byte longer than a TEXTMETRIC; the 0xEE put there shows any write past the
  // end.
  FarBlock metrics(sizeof(TEXTMETRIC)), buffer(sizeof(TEXTMETRIC) + 1);
  for (size_t i = 0; i < sizeof(TEXTMETRIC); ++i) metrics.bytes()[i] = static_cast<BYTE>(i + 1);
  buffer.bytes()[sizeof(TEXTMETRIC)] = 0xEE;
  // A result of 0 ends a font enumeration, which is why the first metrics are the ones kept.
  EXPECT_EQ(ENUMFONTPROC(0, metrics.far(), 4, static_cast<LPARAM>(buffer.far())), 0);
  EXPECT_EQ(std::memcmp(metrics.bytes(), buffer.bytes(), sizeof(TEXTMETRIC)), 0);
  EXPECT_EQ(buffer.bytes()[sizeof(TEXTMETRIC)], 0xEE) << "exactly 31 bytes";
}

}  // namespace
