// Far code pointers, procedure instances and modules registered in the host.
#include "tests/support/far_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

namespace {

// Calls functions through far pointers, directly and through procedure instances, then looks up
// and uses a module that is linked into this same program. Twice and Sum are the targets of the
// pointer tests, while the module tests use the tables and entry points further down. The
// registrar object hands that module over before the tests run, and its entry points leave their
// traces in libMainCalls, wepCalls and testInstance. The module's usage count is shared state too:
// a test that raises it has to lower it again, because one test expects to find it at 1.
int16_t Twice(int16_t v) { return static_cast<int16_t>(v * 2); }
int16_t Sum(int16_t a, int16_t b, FARPTR) { return static_cast<int16_t>(a + b); }

TEST(CodePointers, CallsThroughTheLayer) {
  FARPROC twice = FarProcOf(Twice);
  EXPECT_EQ(FarProcOf(Twice), twice) << "one address per function";
  EXPECT_EQ(win16::CallFarProc<int16_t>(twice, int16_t{21}), 42);
  // Sum ignores its far pointer, but the call must still pass one of type FARPTR, as argument
  // types are checked against the function.
  EXPECT_EQ(win16::CallFarProc<int16_t>(FarProcOf(Sum), int16_t{2}, int16_t{3}, FARPTR{0}), 5);
}

TEST(CodePointers, BadCallsFault) {
  win16::FaultTrap trap;
  FARPROC twice = FarProcOf(Twice);
  FarBlock data(16);
  EXPECT_THROW(win16::CallFarProc<int16_t>(twice, 21), win16::ProtectionFault) << "int is not a 16-bit int";
  // The result type is checked as well: Twice returns 16 bits, so asking for 32 faults although
  // the argument is right.
  EXPECT_THROW(win16::CallFarProc<int32_t>(twice, int16_t{21}), win16::ProtectionFault);
  EXPECT_THROW(win16::CallFarProc<int16_t>(FARPROC{0}, int16_t{1}), win16::ProtectionFault);
  // A data block has a valid far address, but no function is registered there.
  EXPECT_THROW(win16::CallFarProc<int16_t>(data.far(), int16_t{1}), win16::ProtectionFault);
  // The pointer must be the exact address handed out, so an offset into it is refused.
  EXPECT_THROW(win16::CallFarProc<int16_t>(twice + 4, int16_t{1}), win16::ProtectionFault);
}

TEST(CodePointers, ProcedureInstances) {
  win16::FaultTrap trap;
  // Counts are compared with a starting value, so instances that already live elsewhere do not
  // matter.
  int before = win16::GetLiveCounts().procInstances;
  FARPROC thunk = MakeProcInstance(Twice, 0);
  ASSERT_NE(thunk, 0u);
  EXPECT_NE(thunk, FarProcOf(Twice));
  EXPECT_EQ(win16::GetLiveCounts().procInstances, before + 1);
  EXPECT_EQ(win16::CallFarProc<int16_t>(thunk, int16_t{4}), 8);
  FreeProcInstance(thunk);
  EXPECT_EQ(win16::GetLiveCounts().procInstances, before);
  EXPECT_THROW(win16::CallFarProc<int16_t>(thunk, int16_t{4}), win16::ProtectionFault);
}

// A host that makes and frees an instance per call: a freed one keeps faulting until hundreds
// more are freed, and then its slot serves again, so the table stops growing.
TEST(CodePointers, FreedInstancesServeAgainOnlyLate) {
  win16::FaultTrap trap;
  FARPROC first = MakeProcInstance(Twice, 0);
  FreeProcInstance(first);
  std::deque<FARPROC> recent{first};
  std::set<FARPROC> seen{first};
  for (int i = 0; i < 5000; ++i) {
    FARPROC thunk = MakeProcInstance(Sum, 0);
    ASSERT_EQ(std::find(recent.begin(), recent.end(), thunk), recent.end()) << "freed too recently, at " << i;
    EXPECT_EQ(win16::CallFarProc<int16_t>(thunk, int16_t{2}, int16_t{3}, FARPTR{0}), 5);
    // By now 101 instances have been freed, the first included, and its address must still fault
    // rather than reach a newer function.
    if (i == 100) {
      EXPECT_THROW(win16::CallFarProc<int16_t>(first, int16_t{4}), win16::ProtectionFault);
    }
    FreeProcInstance(thunk);
    seen.insert(thunk);
    recent.push_back(thunk);
    // The window holds the last 256 freed addresses, so `first` drops out at i = 255 and may be
    // handed out again after that.
    if (recent.size() > 256) recent.pop_front();
  }
  // The test makes 5001 instances, one at a time. Fewer than 2500 distinct addresses means that an
  // address served twice or more on average.
  EXPECT_LT(seen.size(), 2500u) << "slots are reused once enough are free";
}

// A module linked into this host: loaded before the tests start.
int libMainCalls = 0;
int wepCalls = 0;
HINSTANCE testInstance = 0;
int16_t TestLibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  ++libMainCalls;
  testInstance = instance;
  // A nonzero result tells the loader that initialisation succeeded.
  return 1;
}
int16_t TestWep(int16_t) {
  ++wepCalls;
  return 1;
}
int16_t Probe(FARPTR p) {
  // Faults inside the module name it.
  win16::ResolveFar<BYTE>(p);
  return 1;
}
const BYTE kData[] = {1, 2, 3};
const win16::ExportEntry kExports[] = {{1, "WEP", true, win16::MakeProcEntry(TestWep)},
                                       {2, "PROBE", false, win16::MakeProcEntry(Probe)}};
// Type 10 is RT_RCDATA. The first entry is found by number 7 and covers all of kData; the second
// is found by name and covers the bytes 2 and 3.
const win16::ResourceEntry kResources[] = {{10, 7, nullptr, kData, 3}, {10, 0, "NAMED", kData + 1, 2}};
// The two counts of 2 are written by hand and must follow the lengths of kExports and kResources.
const win16::ModuleDescriptor kTestModule = {"TESTMOD", kExports, 2, kResources, 2, 0, TestLibMain, TestWep};
const win16::ModuleRegistrar kRegistrar(kTestModule);

TEST(Modules, LinkedModuleIsLoadedAtStart) {
  EXPECT_EQ(libMainCalls, 1);
  // The lookup ignores case and the .dll extension.
  HMODULE module = GetModuleHandle("testmod.dll");
  ASSERT_EQ(module, testInstance);
  EXPECT_EQ(GetModuleUsage(module), 1);
  // Loading a module that is already present returns the same handle and raises its count, without
  // a second call of TestLibMain.
  EXPECT_EQ(LoadLibrary("TESTMOD"), module);
  EXPECT_EQ(GetModuleUsage(module), 2);
  // This takes the count from 2 back to 1, so the module stays loaded and TestWep does not run.
  FreeLibrary(module);
  EXPECT_EQ(wepCalls, 0);
  EXPECT_EQ(libMainCalls, 1);
}

TEST(Modules, ExportsByNameAndOrdinal) {
  HMODULE module = GetModuleHandle("TESTMOD");
  FARPROC byName = GetProcAddress(module, "probe");
  EXPECT_NE(byName, 0u);
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(2)), byName);
  EXPECT_EQ(GetProcAddress(module, "NOSUCH"), 0u);
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(9)), 0u);

  win16::FaultTrap trap;
  try {
    // Probe resolves the null pointer while the module's code is running, which is why the message
    // names TESTMOD.
    win16::CallFarProc<int16_t>(byName, FARPTR{0});
    FAIL();
  } catch (const win16::ProtectionFault& f) {
    EXPECT_NE(std::string(f.what()).find("in module TESTMOD at 0000:0000"), std::string::npos) << f.what();
  }
  EXPECT_STREQ(win16::CurrentModuleName(), "TESTS") << "the module scope ends with the call";
}

TEST(Modules, Resources) {
  HMODULE module = GetModuleHandle("TESTMOD");
  HRSRC r = FindResource(module, MAKEINTRESOURCE(7), RT_RCDATA);
  ASSERT_NE(r, 0);
  EXPECT_EQ(SizeofResource(module, r), 3u);
  // Names match without regard to case, and NAMED, second in kResources, has handle 2. Zero means
  // not found.
  EXPECT_EQ(FindResource(module, "named", RT_RCDATA), 2);
  // A name of "#" and digits is read as a number.
  EXPECT_EQ(FindResource(module, "#7", RT_RCDATA), r);
  EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(7), RT_DIALOG), 0);
  int before = win16::GetLiveCounts().globalBlocks;
  HGLOBAL h = LoadResource(module, r);
  FARPTR p = LockResource(h);
  EXPECT_EQ(win16::ResolveFar<BYTE>(p, 3)[2], 3);
  // FreeResource returns FALSE on success, and the block count then shows that the memory is gone.
  EXPECT_EQ(FreeResource(h), FALSE);
  EXPECT_EQ(win16::GetLiveCounts().globalBlocks, before);
}

// Values below 32 are error codes, not handles.
TEST(Modules, MissingModule) { EXPECT_LT(LoadLibrary("NOSUCHMODULE"), 32); }

}  // namespace
