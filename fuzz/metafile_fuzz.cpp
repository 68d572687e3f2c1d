// Metafile bits of any content played onto a bitmap: drawn or refused, never a fault.
#include "win16.h"
#include "win16_layer.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0x10000) return 0;
  win16::FaultTrap trap;
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
  if (!bits) return 0;
  std::memcpy(win16::ResolveFarRange(GlobalLock(bits), static_cast<DWORD>(size)), data, size);
  GlobalUnlock(bits);
  try {
    HMETAFILE metafile = SetMetaFileBits(bits);
    if (!metafile) {
      GlobalFree(bits);
      return 0;
    }
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PlayMetaFile(dc, metafile);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteMetaFile(metafile);
  } catch (const win16::ProtectionFault&) {
    std::abort();
  }
  return 0;
}
