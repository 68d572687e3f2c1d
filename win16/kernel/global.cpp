// Global memory: moveable and fixed blocks of at most 64 KB, each behind a selector of its own.
#include "win16/kernel/segments.h"

#include "win16_layer.h"

#include <cstring>

namespace {

constexpr DWORD kMaxBlock = 0x10000;
constexpr BYTE kUnclearedByte = 0xCD;  // what an uncleared block holds, so reliance on zeros shows

// A moveable block's handle is its selector less one, as in protected-mode Windows.
bool IsMoveableHandle(HGLOBAL h) { return (h & 7) == (win16::kSelectorRpl - 1); }

win16::Segment* SegmentOfHandle(HGLOBAL h) {
  WORD selector = IsMoveableHandle(h) ? static_cast<WORD>(h + 1) : h;
  win16::Segment* s = win16::FindSegment(selector);
  if (!s || s->code) return nullptr;
  if (IsMoveableHandle(h) != ((s->flags & GMEM_MOVEABLE) != 0)) return nullptr;
  return s;
}

HGLOBAL HandleOfSelector(WORD selector, const win16::Segment& s) {
  return (s.flags & GMEM_MOVEABLE) ? static_cast<HGLOBAL>(selector - 1) : selector;
}

bool FillBlock(win16::Segment& s, DWORD bytes, UINT flags) {
  ++win16::segmentGeneration;  // the block's memory is replaced
  s.data.reset(new (std::nothrow) BYTE[bytes]);
  if (!s.data) return false;
  std::memset(s.data.get(), (flags & GMEM_ZEROINIT) ? 0 : kUnclearedByte, bytes);
  s.size = bytes;
  s.discarded = false;
  return true;
}

int allocationBudget = -1;    // blocks that may still be had; -1: no limit
int allocationFailures = -1;  // allocations that fail once the budget is spent; -1: all of them

void ReleaseBlock(DWORD block, WORD) {
  HGLOBAL h = static_cast<HGLOBAL>(block);
  while (GlobalUnlock(h)) {
  }
  GlobalFree(h);
}
const bool kReleaserRegistered = (win16::RegisterReleaser(win16::MadeKind::GlobalBlock, ReleaseBlock), true);

bool Refused() {
  if (allocationBudget < 0) return false;
  if (allocationBudget > 0) {
    --allocationBudget;
    return false;
  }
  if (allocationFailures == 0) return false;
  if (allocationFailures > 0) --allocationFailures;
  return true;
}

HGLOBAL Allocate(UINT flags, DWORD bytes, bool internal) {
  if (bytes > kMaxBlock || (!internal && Refused())) return 0;
  // A zero-byte moveable block is born discarded; a fixed one cannot exist.
  if (bytes == 0 && !(flags & GMEM_MOVEABLE)) return 0;
  WORD selector = win16::AllocateSelector(false);
  if (!selector) return 0;
  win16::Segment& s = *win16::FindSegment(selector);
  s.flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE | GMEM_NODISCARD | GMEM_NOCOMPACT);
  s.internal = internal;
  if (bytes == 0) {
    s.discarded = true;
  } else if (!FillBlock(s, bytes, flags)) {
    win16::ReleaseSelector(selector);
    return 0;
  }
  return HandleOfSelector(selector, s);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  HGLOBAL block = Allocate(flags, bytes, false);
  // A shared block outlives the call that made it: its owner hands it on.
  if (block && !(flags & GMEM_SHARE)) win16::NoteMade(win16::MadeKind::GlobalBlock, block);
  return block;
}

void win16::SetGlobalAllocBudget(int blocks, int failures) {
  allocationBudget = blocks;
  allocationFailures = failures;
}

namespace win16 {
HGLOBAL AllocInternalBlock(DWORD bytes) { return Allocate(GMEM_FIXED | GMEM_ZEROINIT, bytes, true); }
}  // namespace win16

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
  win16::Segment* s = SegmentOfHandle(mem);
  if (!s) return 0;
  if (flags & GMEM_MODIFY) {
    s->flags = (s->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
    return mem;
  }
  if (bytes > kMaxBlock) return 0;
  if (bytes == 0) {
    if (!(s->flags & GMEM_MOVEABLE) || s->lockCount) return 0;
    ++win16::segmentGeneration;
    s->data.reset();
    s->size = 0;
    s->discarded = true;
    return mem;
  }
  std::unique_ptr<BYTE[]> old = std::move(s->data);
  DWORD oldSize = s->size;
  if (!FillBlock(*s, bytes, flags)) {
    s->data = std::move(old);
    return 0;
  }
  if (old) std::memcpy(s->data.get(), old.get(), oldSize < bytes ? oldSize : bytes);
  return mem;
}

FARPTR GlobalLock(HGLOBAL mem) {
  win16::Segment* s = SegmentOfHandle(mem);
  if (!s || s->discarded) return 0;
  WORD selector = IsMoveableHandle(mem) ? static_cast<WORD>(mem + 1) : mem;
  if ((s->flags & GMEM_MOVEABLE) && s->lockCount < 0xFF) ++s->lockCount;
  return MAKELP(selector, 0);
}

BOOL GlobalUnlock(HGLOBAL mem) {
  win16::Segment* s = SegmentOfHandle(mem);
  if (!s) return FALSE;
  if (s->lockCount) --s->lockCount;
  return s->lockCount != 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  win16::Segment* s = SegmentOfHandle(mem);
  // A locked block is not freed, as the Windows 3.1 documentation says.
  if (!s || s->lockCount) return mem;
  win16::ReleaseSelector(IsMoveableHandle(mem) ? static_cast<WORD>(mem + 1) : mem);
  win16::NoteGone(win16::MadeKind::GlobalBlock, mem);
  return 0;
}

DWORD GlobalSize(HGLOBAL mem) {
  win16::Segment* s = SegmentOfHandle(mem);
  return (s && !s->discarded) ? s->size : 0;
}

UINT GlobalFlags(HGLOBAL mem) {
  win16::Segment* s = SegmentOfHandle(mem);
  if (!s) return 0;
  return static_cast<UINT>(s->lockCount | (s->flags & GMEM_DISCARDABLE) | (s->discarded ? GMEM_DISCARDED : 0));
}

DWORD GlobalHandle(UINT selector) {
  win16::Segment* s = win16::FindSegment(selector);
  if (!s || s->code) return 0;
  return MAKELONG(HandleOfSelector(selector, *s), selector);
}
