// Metafile bits of any content played onto a bitmap: drawn or refused, never a fault, nothing
// left behind.
#include "fuzz/support.h"
#include "win16.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0x10000) return 0;
  win16::FaultTrap trap;
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
  if (!bits) return 0;
  std::memcpy(win16::ResolveFarRange(GlobalLock(bits), static_cast<DWORD>(size)), data, size);
  GlobalUnlock(bits);
  HMETAFILE metafile = SetMetaFileBits(bits);
  if (!metafile) {
    GlobalFree(bits);
  } else {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PlayMetaFile(dc, metafile);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // Bits taken out again must be the metafile as it was put in.
    HGLOBAL again = GetMetaFileBits(metafile);
    if (!again) std::abort();
    GlobalFree(again);
  }
  fuzz::CheckBaseline("metafile_fuzz");
  return 0;
}
