// Module calls: what a call made stays when it returns, and goes when it ends by an exception,
// without touching what was there before or what it handed on.
#include "win16.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

struct Made {
  HGLOBAL block = 0, shared = 0;
  HBRUSH brush = 0;
  HDC memory = 0, window = 0;
  HBITMAP bitmap = 0;
  FARPROC instance = 0;
};

BOOL Proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Makes one of each, selects the bitmap and brush into the memory DC and a brush into the
// host's DC after saving its state, frees what it made first; throws when asked.
int16_t Body(HDC host, Made* made, bool fail) {
  GlobalFree(GlobalAlloc(GMEM_MOVEABLE, 8));
  made->block = GlobalAlloc(GMEM_MOVEABLE, 32);
  GlobalLock(made->block);
  made->shared = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 32);
  made->brush = CreateSolidBrush(RGB(1, 2, 3));
  made->window = GetDC(0);
  made->memory = CreateCompatibleDC(made->window);
  made->bitmap = CreateCompatibleBitmap(made->window, 8, 8);
  SelectObject(made->memory, made->bitmap);
  SelectObject(made->memory, made->brush);
  SaveDC(host);
  SelectObject(host, made->brush);
  SetMapMode(host, MM_ANISOTROPIC);
  made->instance = MakeProcInstance(Proc, 0);
  if (fail) throw std::runtime_error("stopped");
  return 1;
}

int16_t Outer(HDC host, Made* made, bool fail) {
  win16::CallModule(Body, host, made, false);
  if (fail) throw std::runtime_error("stopped");
  return 1;
}

TEST(ModuleCall, AnExceptionReleasesWhatTheCallMadeAndRestoresTheHostDc) {
  struct Case {
    const char* name;
    int16_t (*call)(HDC, Made*, bool);
  };
  const Case cases[] = {{"the call itself throws", Body}, {"a call inside returned, the outer one throws", Outer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC host = CreateCompatibleDC(0);
    HBRUSH hostBrush = CreateSolidBrush(RGB(9, 9, 9));
    HGDIOBJ original = SelectObject(host, hostBrush);
    HGLOBAL before = GlobalAlloc(GMEM_MOVEABLE, 16);
    const win16::LiveCounts counts = win16::GetLiveCounts();
    Made made;
    EXPECT_THROW(win16::CallModule(c.call, host, &made, true), std::runtime_error);
    EXPECT_EQ(win16::GetLiveCounts().globalBlocks, counts.globalBlocks + 1) << "only the shared block stays";
    EXPECT_EQ(win16::GetLiveCounts().gdiObjects, counts.gdiObjects);
    EXPECT_EQ(win16::GetLiveCounts().deviceContexts, counts.deviceContexts);
    EXPECT_EQ(win16::GetLiveCounts().procInstances, counts.procInstances);
    EXPECT_EQ(GlobalSize(made.block), 0u);
    EXPECT_EQ(GlobalSize(made.shared), 32u);
    EXPECT_EQ(GlobalSize(before), 16u) << "what the host had before stays";
    EXPECT_EQ(GetMapMode(host), MM_TEXT);
    EXPECT_EQ(SelectObject(host, original), hostBrush) << "the host's brush is back in its DC";
    EXPECT_EQ(SaveDC(host), 1) << "no saved state left behind";
    GlobalFree(made.shared);
    GlobalFree(before);
    DeleteObject(hostBrush);
    DeleteDC(host);
  }
}

TEST(ModuleCall, ACallThatReturnsLeavesWhatItMadeToTheHost) {
  const win16::LiveCounts counts = win16::GetLiveCounts();
  HDC host = CreateCompatibleDC(0);
  Made made;
  EXPECT_EQ(win16::CallModule(Body, host, &made, false), 1);
  EXPECT_EQ(GlobalSize(made.block), 32u);
  EXPECT_EQ(win16::GetLiveCounts().gdiObjects, counts.gdiObjects + 2);
  EXPECT_EQ(win16::GetLiveCounts().deviceContexts, counts.deviceContexts + 3);
  // An exception after the call returned is not the call's.
  try {
    throw std::runtime_error("later");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(win16::GetLiveCounts().gdiObjects, counts.gdiObjects + 2);
  RestoreDC(host, -1);
  FreeProcInstance(made.instance);
  DeleteDC(made.memory);
  ReleaseDC(0, made.window);
  DeleteObject(made.bitmap);
  DeleteObject(made.brush);
  GlobalUnlock(made.block);
  GlobalFree(made.block);
  GlobalFree(made.shared);
  DeleteDC(host);
  EXPECT_EQ(win16::GetLiveCounts(), counts);
}

// A call that saves, restores, makes and deletes many times, as one measuring every label does,
// still releases exactly what it left when it ends by an exception.
int16_t ManyCycles(HDC host, Made* made, bool) {
  SaveDC(host);
  for (int i = 0; i < 20000; ++i) {
    SaveDC(host);
    DeleteObject(CreateSolidBrush(RGB(i & 255, 0, 0)));
    GlobalFree(GlobalAlloc(GMEM_MOVEABLE, 4));
    RestoreDC(host, -1);
    if (i % 1000 == 0) made->brush = CreateSolidBrush(RGB(0, 0, 1));  // left behind, 20 of them
  }
  made->block = GlobalAlloc(GMEM_MOVEABLE, 8);
  SetMapMode(host, MM_ANISOTROPIC);
  throw std::runtime_error("stopped");
}

TEST(ModuleCall, ManyCyclesInOneCallStillReleaseExactlyWhatWasLeft) {
  HDC host = CreateCompatibleDC(0);
  HBRUSH kept = CreateSolidBrush(RGB(7, 7, 7));
  const win16::LiveCounts counts = win16::GetLiveCounts();
  Made made;
  EXPECT_THROW(win16::CallModule(ManyCycles, host, &made, true), std::runtime_error);
  EXPECT_EQ(win16::GetLiveCounts(), counts) << win16::DescribeLiveCounts(win16::GetLiveCounts());
  EXPECT_EQ(GetMapMode(host), MM_TEXT);
  EXPECT_EQ(SaveDC(host), 1);
  EXPECT_EQ(GetObject(kept, 0, nullptr) > 0, true) << "the host's own brush stays";
  DeleteObject(kept);
  DeleteDC(host);
}

// Objects deleted in any order, between nested calls that hand theirs on: the ledger still
// finds each one, so what was deleted is not released twice and what is left is released.
int16_t Shuffled(HDC, Made*, bool) {
  std::mt19937 random(12);
  std::vector<HBRUSH> brushes;
  std::vector<FARPROC> instances;
  Made inner;
  for (int round = 0; round < 4; ++round) {
    win16::CallModule(+[](HDC, Made* made, bool) -> int16_t {
      made->brush = CreateSolidBrush(RGB(1, 1, 1));
      return 1;
    }, HDC{0}, &inner, false);
    for (int i = 0; i < 1500; ++i) brushes.push_back(CreateSolidBrush(RGB(i & 255, round, 0)));
    std::shuffle(brushes.begin(), brushes.end(), random);
    for (size_t i = 0; i < brushes.size() * 2 / 3; ++i) DeleteObject(brushes[i]);
    brushes.erase(brushes.begin(), brushes.begin() + static_cast<std::ptrdiff_t>(brushes.size() * 2 / 3));
    for (int i = 0; i < 12; ++i) instances.push_back(MakeProcInstance(Proc, 0));
    std::shuffle(instances.begin(), instances.end(), random);
    for (size_t i = 0; i < instances.size() / 2; ++i) FreeProcInstance(instances[i]);
    instances.erase(instances.begin(), instances.begin() + static_cast<std::ptrdiff_t>(instances.size() / 2));
  }
  throw std::runtime_error("stopped");
}

TEST(ModuleCall, ObjectsDeletedInAnyOrderAreEachReleasedOnce) {
  HBRUSH kept = CreateSolidBrush(RGB(7, 7, 7));
  const win16::LiveCounts counts = win16::GetLiveCounts();
  EXPECT_THROW(win16::CallModule(Shuffled, HDC{0}, static_cast<Made*>(nullptr), true), std::runtime_error);
  EXPECT_EQ(win16::GetLiveCounts(), counts) << win16::DescribeLiveCounts(win16::GetLiveCounts());
  LOGBRUSH log{};
  EXPECT_GT(GetObject(kept, sizeof log, &log), 0);
  const COLORREF colour = log.lbColor;  // a copy: the packed field may lie unaligned
  EXPECT_EQ(colour, RGB(7, 7, 7));
  DeleteObject(kept);
}

}  // namespace
