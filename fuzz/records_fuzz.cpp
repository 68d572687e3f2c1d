// Raw records as a host hands them over, not through a chart file: the header's bytes as they
// come, its bar and legend arrays of any length, counts and texts without NUL, and far pointers
// either real or arbitrary. SHOWKDX and LOCATEKDX draw, refuse or fault cleanly, and every call,
// faulting or not, leaves the layer at its baseline.
#include "fuzz/support.h"
#include "kdx/kdx.h"
#include "win16_gdi_layer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Takes bytes off the front of the input; zeros once it runs out.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    std::string_view b = Take(1);
    return b.empty() ? 0 : static_cast<uint8_t>(b[0]);
  }
  std::string_view Take(size_t n) {
    n = std::min(n, size);
    std::string_view out(reinterpret_cast<const char*>(data), n);
    data += n, size -= n;
    return out;
  }
};

// A zeroed block of at least `minimum` bytes holding `bytes`.
FARPTR BlockOf(std::string_view bytes, HGLOBAL& handle, size_t minimum = 1) {
  handle = GlobalAlloc(GHND, static_cast<DWORD>(std::max(bytes.size(), minimum)));
  if (!handle) std::abort();
  FARPTR p = GlobalLock(handle);
  std::memcpy(win16::ResolveFarRange(p, static_cast<DWORD>(bytes.size())), bytes.data(), bytes.size());
  return p;
}

void FreeBlock(HGLOBAL handle) {
  if (!handle) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
}

int16_t Label(int16_t axis, int16_t value, FARPTR text) {
  wsprintf(text, "%d:%d", axis, value);
  return value % 3 != 0;
}

// A device of the input's choice; the last is a handle that names nothing.
struct Device {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  bool metafile = false;
};

Device MakeDevice(uint8_t kind) {
  Device d;
  HDC screen = GetDC(0);
  switch (kind % 4) {
    case 0:
      d.dc = CreateCompatibleDC(screen);
      d.bitmap = CreateCompatibleBitmap(screen, 160, 120);
      d.old = SelectObject(d.dc, d.bitmap);
      break;
    case 1:
      d.dc = CreateMetaFile(nullptr);
      d.metafile = true;
      break;
    case 2: d.dc = CreateDC("PRINTER", nullptr, nullptr, nullptr); break;
    default: d.dc = 0x7FF0; break;
  }
  ReleaseDC(0, screen);
  return d;
}

void FreeDevice(const Device& d) {
  if (d.metafile) {
    if (HMETAFILE m = CloseMetaFile(d.dc)) DeleteMetaFile(m);
    return;
  }
  if (d.bitmap) {
    SelectObject(d.dc, d.old);
    DeleteObject(d.bitmap);
  }
  if (d.dc != 0x7FF0) DeleteDC(d.dc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A small page: a printer of the real size makes every input slow without new paths.
  win16::SetPrinter(win16::PrinterSettings{60, 100, 80});
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint8_t device = in.Byte(), pointers = in.Byte();
  const int16_t x = static_cast<int16_t>(in.Byte() * 2), y = static_cast<int16_t>(in.Byte() * 2);
  HGLOBAL headerBlock, barBlock = 0, legendBlock = 0;
  FARPTR header = BlockOf(in.Take(sizeof(KDXHDR)), headerBlock, sizeof(KDXHDR));
  const size_t barHigh = in.Byte();
  const size_t barBytes = barHigh << 4 | in.Byte();
  std::string_view bars = in.Take(barBytes);
  std::string_view legends = in.Take(0xFFFF);
  KDXHDR& h = *win16::ResolveFar<KDXHDR>(header);
  // The real arrays where the input asks for them; otherwise whatever pointer its bytes hold.
  if (pointers & 1) h.bars = BlockOf(bars, barBlock);
  if (pointers & 2) h.legends = BlockOf(legends, legendBlock);
  if (pointers & 4) h.labelCallback = FarProcOf(Label);
  if (!(pointers & 8)) {
    // Sizes a display could hold, unless the input wants the extremes.
    h.widthMM = static_cast<int16_t>(static_cast<uint16_t>(h.widthMM) % 300);
    h.heightMM = static_cast<int16_t>(static_cast<uint16_t>(h.heightMM) % 300);
  }
  h.positions = 0;  // the host's to free, so it must be a block the harness knows
  h.positionCount = 0;
  h.hBitmap = 0;
  Device d = MakeDevice(device);
  h.hdc = d.dc;
  win16::ClearMessageBoxLog();
  {
    win16::FaultTrap trap;
    try {
      SHOWKDX(header);
    } catch (const win16::ProtectionFault&) {
    }
    try {
      LOCATEKDX(header, x, y);
    } catch (const win16::ProtectionFault&) {
    }
  }
  FARPTR positions = h.positions;
  if (positions) FreeBlock(LOWORD(GlobalHandle(SELECTOROF(positions))));
  if (h.hBitmap) DeleteObject(h.hBitmap);
  FreeDevice(d);
  FreeBlock(legendBlock);
  FreeBlock(barBlock);
  FreeBlock(headerBlock);
  fuzz::CheckBaseline("records_fuzz");
  return 0;
}
