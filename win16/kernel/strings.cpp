// String functions on far memory; every byte read or written lies in a checked range.
#include "win16_kernel.h"
#include "win16_layer.h"

#include <cctype>
#include <cstring>

namespace {

// Length of the far string at p; faults when no NUL comes before the segment's end.
DWORD FarStringLength(FARPTR p) {
  DWORD available = win16::FarBytesAvailable(p);
  const char* s = static_cast<const char*>(win16::ResolveFarRange(p, 1));
  const void* nul = std::memchr(s, 0, available);
  if (!nul) win16::RaiseFault(p + available, 1, "string runs past the segment limit");
  return static_cast<DWORD>(static_cast<const char*>(nul) - s);
}

// Dictionary order first, then lower case before upper case, as the language driver sorts.
int Collate(const char* a, const char* b, bool ignoreCase) {
  for (size_t i = 0;; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (a[i] == 0) break;
  }
  if (ignoreCase) return 0;
  for (size_t i = 0; a[i]; ++i) {
    if (a[i] != b[i]) return std::islower(static_cast<unsigned char>(a[i])) ? -1 : 1;
  }
  return 0;
}

}  // namespace

int16_t lstrlen(LPCSTR str) {
  if (!str) return 0;
  return static_cast<int16_t>(FarStringLength(str));
}

LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
  DWORD n = FarStringLength(src) + 1;
  const char* from = win16::ResolveFar<const char>(src, n);
  char* to = win16::ResolveFar<char>(dest, n);
  std::memmove(to, from, n);
  return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR src) {
  DWORD at = FarStringLength(dest);
  DWORD n = FarStringLength(src) + 1;
  const char* from = win16::ResolveFar<const char>(src, n);
  char* to = win16::ResolveFar<char>(dest, at + n);
  std::memmove(to + at, from, n);
  return dest;
}

int16_t lstrcmp(LPCSTR a, LPCSTR b) {
  const char* x = win16::ResolveFar<const char>(a, FarStringLength(a) + 1);
  const char* y = win16::ResolveFar<const char>(b, FarStringLength(b) + 1);
  return static_cast<int16_t>(Collate(x, y, false));
}

int16_t lstrcmpi(LPCSTR a, LPCSTR b) {
  const char* x = win16::ResolveFar<const char>(a, FarStringLength(a) + 1);
  const char* y = win16::ResolveFar<const char>(b, FarStringLength(b) + 1);
  return static_cast<int16_t>(Collate(x, y, true));
}
