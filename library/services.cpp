// Global blocks, far copy and the error box.
#include "library/services.h"

#include "win16_layer.h"

namespace kdx {

namespace {

FARPTR AllocLocked(UINT flags, WORD size) {
  HGLOBAL block = GlobalAlloc(flags, size ? size : 1);
  if (!block) return 0;
  FARPTR p = GlobalLock(block);
  // Callers only ever see the pointer, so a handle that cannot be locked must be freed here or it
  // leaks.
  if (!p) GlobalFree(block);
  return p;
}

}  // namespace

FARPTR AllocGlobal(WORD size) { return AllocLocked(GMEM_MOVEABLE, size); }

FARPTR AllocHostGlobal(WORD size) { return AllocLocked(GMEM_MOVEABLE | GMEM_SHARE, size); }

void FreeGlobal(FARPTR block) {
  if (!block) return;
  // The selector alone finds the handle; the offset is ignored.
  HGLOBAL handle = LOWORD(GlobalHandle(SELECTOROF(block)));
  GlobalUnlock(handle);
  GlobalFree(handle);
}

void FarCopy(FARPTR source, FARPTR destination, WORD count) {
  // With a zero count neither pointer is resolved, so either may be null.
  if (count == 0) return;
  const BYTE* from = win16::ResolveFar<const BYTE>(source, count);
  BYTE* to = win16::ResolveFar<BYTE>(destination, count);
  // Where the ranges overlap with destination = source + 1, the first byte is repeated throughout.
  for (WORD i = 0; i < count; ++i) to[i] = from[i];
}

int16_t ErrorBox(const char* text) {
  MessageBox(0, text, nullptr, MB_ICONHAND | MB_OK);
  return 0;
}

}  // namespace kdx
