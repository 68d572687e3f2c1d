// Metafiles: metafile DCs, closing them into metafile handles, copies, files and global blocks.
#include "win16/gdi/metafile.h"

#include "win16_gdi_layer.h"
#include "win16_kernel.h"
#include "win16_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace win16::gdi {
namespace {

bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& prefix,
               std::string* error) {
  FILE* out = std::fopen(name.c_str(), "wb");
  // An empty part is not written: its data may be null, which fwrite may not be handed.
  auto put = [&](const std::vector<uint8_t>& part) {
    return part.empty() || std::fwrite(part.data(), 1, part.size(), out) == part.size();
  };
  bool ok = out && put(prefix) && put(bytes) && std::fflush(out) == 0;
  int errorNumber = ok ? 0 : errno;
  if (out && std::fclose(out) != 0 && ok) {
    errorNumber = errno;
    ok = false;
  }
  if (!ok && error) *error = errorNumber ? std::strerror(errorNumber) : "the metafile could not be written";
  return ok;
}

// The bits with the header's type word set: 1 in memory, 2 on disk.
std::vector<uint8_t> Typed(std::vector<uint8_t> bits, WORD type) {
  bits[0] = LOBYTE(type);
  bits[1] = HIBYTE(type);
  return bits;
}

// A regular file of at most `limit` bytes, whole. Opened without blocking, so a FIFO is refused at
// once rather than waited on.
bool ReadBoundedFile(const char* fileName, size_t limit, std::vector<uint8_t>* bytes) {
  int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) <= limit;
  size_t have = 0;
  // One byte past the bound tells a file that grew since fstat.
  if (ok) bytes->resize(limit + 1);
  while (ok && have < bytes->size()) {
    ssize_t n = read(fd, bytes->data() + have, bytes->size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    have += static_cast<size_t>(n);
  }
  close(fd);
  bytes->resize(have);
  return ok && have <= limit;
}

HMETAFILE AddMetaFile(std::vector<uint8_t> bits) { return AddObject(MetaFileObject{std::move(bits)}); }

}  // namespace

bool ValidMetaBits(const uint8_t* bits, size_t bytes, size_t* size) {
  if (bytes < sizeof(METAHEADER) + 6) return false;
  METAHEADER header;
  std::memcpy(&header, bits, sizeof header);
  if ((header.mtType != 1 && header.mtType != 2) || header.mtHeaderSize != kMetaHeaderWords) return false;
  size_t total = static_cast<size_t>(header.mtSize) * 2;
  if (total < sizeof(METAHEADER) + 6 || total > bytes) return false;
  *size = total;
  return true;
}

}  // namespace win16::gdi

namespace win16 {

bool WritePlaceableMetaFile(HMETAFILE metafile, const std::string& fileName, const RECT& bounds, WORD unitsPerInch,
                            std::string* error) {
  auto* mf = gdi::Get<gdi::MetaFileObject>(metafile);
  if (!mf) {
    if (error) *error = "not a metafile handle";
    return false;
  }
  gdi::METAFILEPLACEABLE header{gdi::kPlaceableKey, 0, bounds, unitsPerInch, 0, 0};
  WORD words[10];
  std::memcpy(words, &header, sizeof words);
  for (WORD w : words) header.checksum ^= w;
  std::vector<uint8_t> prefix(sizeof header);
  std::memcpy(prefix.data(), &header, sizeof header);
  return gdi::WriteFile(fileName, mf->bits, prefix, error);
}

}  // namespace win16

using namespace win16::gdi;

HDC CreateMetaFile(const char* fileName) {
  auto dc = std::make_unique<Dc>();
  dc->kind = DeviceKind::Metafile;
  dc->caps = DisplayCaps();
  dc->caps.technology = DT_METAFILE;
  if (fileName) {
    // Windows makes the file at once, so a name that cannot be written fails here.
    std::ofstream probe(fileName, std::ios::binary | std::ios::trunc);
    if (!probe) return 0;
    dc->metaFile = fileName;
  }
  InitDcState(*dc);
  dc->recorder = std::make_unique<MetaRecorder>(*dc);
  return AddDc(std::move(dc));
}

HMETAFILE CloseMetaFile(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc || dc->kind != DeviceKind::Metafile) return 0;
  auto* recorder = dynamic_cast<MetaRecorder*>(dc->recorder.get());
  if (!recorder) return 0;
  bool disk = !dc->metaFile.empty();
  std::vector<uint8_t> bits = recorder->Finish(disk ? 2 : 1);
  bool written = !disk || WriteFile(dc->metaFile, bits, {}, nullptr);
  ReleaseDcSelections(*dc);
  for (DcState& s : dc->saved) s.clip.reset();
  RemoveObject(hdc);
  return written ? AddMetaFile(std::move(bits)) : 0;
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
  if (!Get<MetaFileObject>(metafile)) return FALSE;
  RemoveObject(metafile);
  return TRUE;
}

HMETAFILE CopyMetaFile(HMETAFILE metafile, const char* fileName) {
  auto* mf = Get<MetaFileObject>(metafile);
  if (!mf) return 0;
  std::vector<uint8_t> bits = Typed(mf->bits, fileName ? 2 : 1);
  if (fileName && !WriteFile(fileName, bits, {}, nullptr)) return 0;
  return AddMetaFile(std::move(bits));
}

HMETAFILE GetMetaFile(const char* fileName) {
  if (!fileName) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadBoundedFile(fileName, sizeof(METAFILEPLACEABLE) + kMaxMetaFileBytes, &bytes)) return 0;
  size_t start = 0;
  // A placeable file carries its own header in front; the metafile follows it.
  if (bytes.size() >= sizeof(METAFILEPLACEABLE)) {
    DWORD key;
    std::memcpy(&key, bytes.data(), sizeof key);
    if (key == kPlaceableKey) start = sizeof(METAFILEPLACEABLE);
  }
  size_t size = 0;
  if (!ValidMetaBits(bytes.data() + start, bytes.size() - start, &size)) return 0;
  return AddMetaFile(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(start + size)));
}

HGLOBAL GetMetaFileBits(HMETAFILE metafile) {
  auto* mf = Get<MetaFileObject>(metafile);
  if (!mf) return 0;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(mf->bits.size()));
  if (!mem) return 0;
  FARPTR p = GlobalLock(mem);
  std::memcpy(win16::ResolveFar<uint8_t>(p, static_cast<DWORD>(mf->bits.size())), mf->bits.data(), mf->bits.size());
  GlobalUnlock(mem);
  // The block is the metafile now; the handle is no longer one.
  RemoveObject(metafile);
  return mem;
}

HMETAFILE SetMetaFileBits(HGLOBAL mem) {
  DWORD bytes = GlobalSize(mem);
  FARPTR p = bytes ? GlobalLock(mem) : 0;
  if (!p) return 0;
  const auto* bits = win16::ResolveFar<uint8_t>(p, bytes);
  size_t size = 0;
  bool valid = ValidMetaBits(bits, bytes, &size);
  std::vector<uint8_t> copy;
  if (valid) copy.assign(bits, bits + size);
  GlobalUnlock(mem);
  if (!valid) return 0;
  // The block becomes the metafile's: GDI owns and frees it.
  GlobalFree(mem);
  return AddMetaFile(std::move(copy));
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile) {
  auto* mf = Get<MetaFileObject>(metafile);
  if (!mf || !FindDc(hdc)) return FALSE;
  // The player may make objects, which can move the handle table: play from a copy.
  std::vector<uint8_t> bits = mf->bits;
  return PlayMetaBits(hdc, bits) ? TRUE : FALSE;
}
