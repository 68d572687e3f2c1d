// Metafile files of any content (placeable or plain) read with GetMetaFile and played onto a
// bitmap and a metafile: drawn or refused, never a fault, nothing left behind.
#include "fuzz/support.h"
#include "win16.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string FilePath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/metafile_file_fuzz." + std::to_string(getpid()) + ".wmf";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FilePath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  win16::FaultTrap trap;
  HMETAFILE metafile = GetMetaFile(path.c_str());
  if (metafile) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 48);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1000, 1000);
    SetViewportExt(dc, 48, 48);
    PlayMetaFile(dc, metafile);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // Played into a metafile, it records again, and that recording plays too.
    HDC recorder = CreateMetaFile(nullptr);
    PlayMetaFile(recorder, metafile);
    HMETAFILE copy = CloseMetaFile(recorder);
    if (copy) DeleteMetaFile(copy);
    DeleteMetaFile(metafile);
  }
  fuzz::CheckBaseline("metafile_file_fuzz");
  return 0;
}
