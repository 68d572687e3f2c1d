// A host that reaches KDX only through LoadLibrary, as a Windows program without an import would.
#include "kdx/kdx.h"
#include "tests/support/far_block.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

TEST(LoadLibrary, LoadUnloadAndLoadAgain) {
  // Taken before the first load and compared at the end of both rounds, so whatever the first load
  // leaves behind shows up.
  win16::LiveCounts baseline = win16::GetLiveCounts();
  ASSERT_EQ(GetModuleHandle("KDX"), 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HINSTANCE kdx = LoadLibrary("KDX.DLL");
    // A 16-bit LoadLibrary reports failure as a value below 32, an error code and not a handle, so
    // the test stops here.
    ASSERT_GE(kdx, 32) << "error " << kdx;
    EXPECT_EQ(GetModuleHandle("kdx"), kdx);
    EXPECT_EQ(GetModuleUsage(kdx), 1);
    // Loading by the bare name finds the same module and raises its usage count to 2. It therefore
    // takes two FreeLibrary calls to unload it: the one below and the one after the exports are
    // tried.
    EXPECT_EQ(LoadLibrary("KDX"), kdx);
    EXPECT_EQ(GetModuleUsage(kdx), 2);
    FreeLibrary(kdx);

    struct Export {
      WORD ordinal;
      const char* name;
    };
    for (Export e : {Export{1, "WEP"}, Export{2, "SHOWKDX"}, Export{3, "EDITKDX"}, Export{4, "INITKDXHDR"},
                     Export{5, "INITKDXLEGEND"}, Export{6, "INITKDX"}, Export{7, "LOCATEKDX"}, Export{8, "DLGAXIS"},
                     Export{9, "DLGTITLE"}, Export{10, "DLGKDX"}, Export{11, "DLGLEGEND"}, Export{12, "DLGBRUSH"},
                     Export{13, "DLGHEADER"}, Export{14, "ENUMFONTPROC"}}) {
      SCOPED_TRACE(e.name);
      FARPROC byName = GetProcAddress(kdx, e.name);
      EXPECT_NE(byName, 0u);
      EXPECT_EQ(GetProcAddress(kdx, MAKEINTRESOURCE(e.ordinal)), byName);
    }
    {
      // The inner block ends the header's life before the live counts are compared.
      FarRecord<KDXHDR> header;
      FARPROC init = GetProcAddress(kdx, "INITKDXHDR");
      EXPECT_EQ(win16::CallFarProc<int16_t>(init, header.far()), 1);
      EXPECT_EQ(header->widthMM, 150);
      EXPECT_EQ(win16::CallFarProc<int16_t>(GetProcAddress(kdx, "WEP"), int16_t{WEP_SYSTEM_EXIT}), 1);
    }
    FARPROC stale = GetProcAddress(kdx, "INITKDX");
    FreeLibrary(kdx);
    EXPECT_EQ(GetModuleHandle("KDX"), 0);
    // RTLD_NOLOAD loads nothing and returns a handle only for a library already in the process, so
    // null proves the unload.
    EXPECT_EQ(dlopen("libkdx.so", RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module left memory";
    win16::FaultTrap trap;
    EXPECT_THROW(win16::CallFarProc<int16_t>(stale, FARPTR{0}), win16::ProtectionFault)
        << "an export of an unloaded module";
    EXPECT_EQ(win16::GetLiveCounts(), baseline) << win16::DescribeLiveCounts(win16::GetLiveCounts());
  }
}

}  // namespace
