// The GDI handle table, stock objects, pens, brushes, bitmaps, and selecting and deleting them.
#include "win16/gdi/gdi.h"

#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace win16::gdi {
namespace {

// Slots are handed out round-robin so a stale handle is unlikely to name a new object soon.
constexpr size_t kMaxSlots = (0xFFFF - kFirstHandle) / 4;

struct Table {
  std::vector<Object> slots;
  std::vector<uint64_t> free;  // bit i of word i / 64: slot i holds no object
  size_t next = 0;
  int liveObjects = 0;
  int liveDcs = 0;
  HGDIOBJ stock[17] = {};
};

Table& TheTable();
SlotView* slotsMirror = nullptr;  // the vector module's view, once it is open

// Every holder of the table's view sees where its slots are now.
void PublishSlots(Table& table) {
  objectSlots = SlotView{table.slots.data(), table.slots.size()};
  if (slotsMirror) *slotsMirror = objectSlots;
}

HANDLE SlotHandle(size_t slot) { return static_cast<HANDLE>(kFirstHandle + slot * 4); }

// The free bits cover every slot there can be from the start (2 KB), so marking never grows them.
inline void MarkFree(Table& table, size_t slot, bool isFree) {
  uint64_t bit = uint64_t{1} << (slot % 64);
  table.free[slot / 64] = isFree ? table.free[slot / 64] | bit : table.free[slot / 64] & ~bit;
}

// The first free slot in [from, to), or `to` when there is none.
size_t FirstFree(const Table& table, size_t from, size_t to) {
  for (size_t word = from / 64; word * 64 < to && word < table.free.size(); ++word) {
    uint64_t bits = table.free[word];
    if (word == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (bits) return std::min(to, word * 64 + static_cast<size_t>(std::countr_zero(bits)));
  }
  return to;
}

// The round-robin search: the first free slot at or after `next`, wrapping to the start.
size_t FindFreeSlot(const Table& table) {
  size_t n = table.slots.size();
  if (n == 0) return 0;
  size_t start = table.next % n;
  size_t slot = FirstFree(table, start, n);
  if (slot < n) return slot;
  slot = FirstFree(table, 0, start);
  return slot < start ? slot : n;
}

bool IsDcData(const ObjectData& data) { return std::holds_alternative<std::unique_ptr<Dc>>(data); }

void MakeStock(Table& table) {
  auto brush = [](UINT style, COLORREF color) { return BrushObject{LOGBRUSH{style, color, 0}}; };
  auto pen = [](UINT style, COLORREF color) { return PenObject{LOGPEN{style, POINT{0, 0}, color}}; };
  auto font = [](const char* face, int16_t height, BYTE pitch) {
    FontObject f{};
    f.log.lfHeight = height;
    f.log.lfPitchAndFamily = pitch;
    std::strncpy(f.log.lfFaceName, face, LF_FACESIZE - 1);
    return f;
  };
  ObjectData stock[17];
  stock[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
  stock[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
  stock[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
  stock[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
  stock[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
  stock[NULL_BRUSH] = brush(BS_NULL, 0);
  stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
  stock[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
  stock[NULL_PEN] = pen(PS_NULL, 0);
  // Index 9 is unused in Windows 3.1; it holds the default 1 x 1 monochrome bitmap of memory DCs.
  stock[9] = BitmapObject{Surface(1, 1, true, RGB(0, 0, 0))};
  stock[OEM_FIXED_FONT] = font("Terminal", 12, 0x31);
  stock[ANSI_FIXED_FONT] = font("Courier", 13, 0x31);
  stock[ANSI_VAR_FONT] = font("MS Sans Serif", 13, 0x22);
  stock[SYSTEM_FONT] = font("System", 16, 0x22);
  stock[DEVICE_DEFAULT_FONT] = font("System", 16, 0x22);
  stock[DEFAULT_PALETTE] = PaletteObject{20};
  stock[SYSTEM_FIXED_FONT] = font("Fixedsys", 15, 0x31);
  for (int i = 0; i < 17; ++i) {
    table.slots.push_back(Object{std::move(stock[i]), true, 0});
    table.stock[i] = SlotHandle(table.slots.size() - 1);
  }
  table.free.assign(kMaxSlots / 64 + 1, 0);
  table.next = table.slots.size();
  PublishSlots(table);
}

// Releases of what a module call left when it ended by an exception.
void ReleaseMadeObject(DWORD handle, WORD) {
  if (Get<MetaFileObject>(static_cast<HANDLE>(handle))) RemoveObject(static_cast<HANDLE>(handle));
  else DeleteObject(static_cast<HGDIOBJ>(handle));
}

void ReleaseMadeDc(DWORD handle, WORD) {
  Dc* dc = FindDc(static_cast<HDC>(handle));
  if (!dc) return;
  ReleaseDcSelections(*dc);
  for (DcState& s : dc->saved) s.clip.reset();
  RemoveObject(static_cast<HDC>(handle));
}

Table& TheTable() {
  static Table& table = *[] {
    auto* t = new Table;
    MakeStock(*t);
    RegisterLiveCounter(&LiveCounts::gdiObjects, [] { return TheTable().liveObjects; });
    RegisterLiveCounter(&LiveCounts::deviceContexts, [] { return TheTable().liveDcs; });
    RegisterReleaser(MadeKind::GdiObject, ReleaseMadeObject);
    RegisterReleaser(MadeKind::DeviceContext, ReleaseMadeDc);
    return t;
  }();
  return table;
}

// Registers the counters when the library loads, before any test takes a first count.
[[maybe_unused]] const bool kCountersRegistered = (TheTable(), true);

}  // namespace

SlotView objectSlots;

void MirrorObjectSlots(SlotView* mirror) {
  TheTable();
  slotsMirror = mirror;
  *mirror = objectSlots;
}

namespace {
int creationBudget = -1;    // objects that may still be made; -1: no limit
int creationFailures = -1;  // creations that fail once the budget is spent; -1: all of them
}  // namespace


namespace {

// The slot a new object goes into, or null when the creation budget or the table refuses one.
Object* NewSlot(bool stock, size_t& slot) {
  Table& table = TheTable();
  if (!stock && creationBudget >= 0) {
    if (creationBudget > 0) {
      --creationBudget;
    } else if (creationFailures != 0) {
      if (creationFailures > 0) --creationFailures;
      return nullptr;
    }
  }
  slot = FindFreeSlot(table);
  if (slot == table.slots.size()) {
    if (slot >= kMaxSlots) return nullptr;
    table.slots.emplace_back();
    PublishSlots(table);
  }
  return &table.slots[slot];
}

// The object now in the slot: marked taken, counted and noted for the module call.
HANDLE Taken(Object& object, size_t slot, bool stock, bool isDc) {
  Table& table = TheTable();
  object.stock = stock;
  object.selections = 0;
  MarkFree(table, slot, false);
  table.next = slot + 1;
  if (!stock) {
    ++(isDc ? table.liveDcs : table.liveObjects);
    win16::NoteMade(isDc ? win16::MadeKind::DeviceContext : win16::MadeKind::GdiObject, SlotHandle(slot));
  }
  return SlotHandle(slot);
}

// Pens, brushes and fonts are made in their slot.
template <class T>
HANDLE AddPlainObject(const T& value) {
  size_t slot;
  Object* object = NewSlot(false, slot);
  if (!object) return 0;
  object->data.emplace<T>(value);
  return Taken(*object, slot, false, false);
}

}  // namespace

HANDLE AddObject(ObjectData data, bool stock) {
  size_t slot;
  Object* object = NewSlot(stock, slot);
  if (!object) return 0;
  bool isDc = IsDcData(data);
  object->data = std::move(data);
  return Taken(*object, slot, stock, isDc);
}

HANDLE AddFontObject(const FontObject& font) { return AddPlainObject(font); }

void RemoveObject(HANDLE handle) {
  Object* object = FindObject(handle);
  if (!object) return;
  Table& table = TheTable();
  if (!object->stock) {
    bool isDc = IsDcData(object->data);
    --(isDc ? table.liveDcs : table.liveObjects);
    win16::NoteGone(isDc ? win16::MadeKind::DeviceContext : win16::MadeKind::GdiObject, handle);
    if (isDc) win16::NoteGone(win16::MadeKind::SavedState, handle, 0);
  }
  size_t slot = static_cast<size_t>(handle - kFirstHandle) / 4;
  // Pens, brushes and fonts own nothing; anything else is destroyed once its slot is free, so
  // what its destruction does never meets a half-emptied slot.
  if (std::holds_alternative<PenObject>(object->data) || std::holds_alternative<BrushObject>(object->data) ||
      std::holds_alternative<FontObject>(object->data)) {
    object->data.emplace<std::monostate>();
    MarkFree(table, slot, true);
    return;
  }
  ObjectData dying = std::move(object->data);
  object->data.emplace<std::monostate>();
  MarkFree(table, slot, true);
}

HDC AddDc(std::unique_ptr<Dc> dc) { return AddObject(std::move(dc)); }

HGDIOBJ StockHandle(int16_t index) { return TheTable().stock[index]; }

namespace {

void Select(HGDIOBJ& slot, HGDIOBJ object) {
  if (Object* old = FindObject(slot)) --old->selections;
  if (Object* now = FindObject(object)) ++now->selections;
  slot = object;
}

}  // namespace

void InitDcState(Dc& dc) {
  dc.state = DcState{};
  Select(dc.state.pen, StockHandle(BLACK_PEN));
  Select(dc.state.brush, StockHandle(WHITE_BRUSH));
  Select(dc.state.font, StockHandle(SYSTEM_FONT));
  if (dc.kind == DeviceKind::Memory) Select(dc.state.bitmap, StockHandle(9));
}

void ReleaseDcSelections(Dc& dc) {
  for (HGDIOBJ* slot : {&dc.state.pen, &dc.state.brush, &dc.state.font, &dc.state.bitmap}) {
    if (Object* old = FindObject(*slot)) {
      --old->selections;
      if (auto* bitmap = std::get_if<BitmapObject>(&old->data)) --bitmap->selectedCount;
    }
    *slot = 0;
  }
}

// Selecting saved state back re-counts selections; a handle deleted meanwhile falls back to the
// DC's default, as selecting it would fail.
void ReselectState(Dc& dc, const DcState& saved) {
  DcState next = saved;
  HGDIOBJ pen = Get<PenObject>(saved.pen) ? saved.pen : StockHandle(BLACK_PEN);
  HGDIOBJ brush = Get<BrushObject>(saved.brush) ? saved.brush : StockHandle(WHITE_BRUSH);
  HGDIOBJ font = Get<FontObject>(saved.font) ? saved.font : StockHandle(SYSTEM_FONT);
  HGDIOBJ bitmap = 0;
  if (dc.kind == DeviceKind::Memory) {
    auto* b = Get<BitmapObject>(saved.bitmap);
    bitmap = b && (saved.bitmap == dc.state.bitmap || b->selectedCount == 0 || FindObject(saved.bitmap)->stock)
                 ? saved.bitmap
                 : StockHandle(9);
  }
  ReleaseDcSelections(dc);
  next.pen = next.brush = next.font = next.bitmap = 0;
  Select(next.pen, pen);
  Select(next.brush, brush);
  Select(next.font, font);
  if (bitmap) {
    Select(next.bitmap, bitmap);
    ++Get<BitmapObject>(bitmap)->selectedCount;
  }
  dc.state = std::move(next);
  ++dc.clipVersion;
}

}  // namespace win16::gdi

using namespace win16::gdi;

HGDIOBJ GetStockObject(int16_t object) {
  if (object < 0 || object > SYSTEM_FIXED_FONT || object == 9) return 0;
  return StockHandle(object);
}

HPEN CreatePen(int16_t style, int16_t width, COLORREF color) {
  LOGPEN pen{static_cast<UINT>(style), POINT{width, 0}, color};
  return CreatePenIndirect(&pen);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen || pen->lopnStyle > PS_INSIDEFRAME) return 0;
  return AddPlainObject(PenObject{*pen});
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH brush{BS_SOLID, color, 0};
  return CreateBrushIndirect(&brush);
}

HBRUSH CreateHatchBrush(int16_t hatch, COLORREF color) {
  LOGBRUSH brush{BS_HATCHED, color, hatch};
  return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return 0;
  LOGBRUSH log = *brush;
  switch (log.lbStyle) {
    case BS_SOLID: break;
    case BS_NULL: break;
    case BS_HATCHED:
      if (log.lbHatch < HS_HORIZONTAL || log.lbHatch > HS_DIAGCROSS) return 0;
      break;
    default: return 0;  // pattern brushes need DIBs, which KDX never makes
  }
  return AddPlainObject(BrushObject{log});
}

namespace {

// Monochrome bits are rows of bytes padded to words, a set bit white; colour bitmaps take
// 24-bit rows (blue, green, red), also padded to words.
void LoadBits(Surface& surface, const BYTE* bits) {
  if (!bits) return;
  int32_t stride = surface.mono ? (surface.width + 15) / 16 * 2 : (surface.width * 3 + 1) / 2 * 2;
  for (int32_t y = 0; y < surface.height; ++y) {
    const BYTE* row = bits + static_cast<size_t>(y) * stride;
    uint32_t* out = surface.Row(y);
    for (int32_t x = 0; x < surface.width; ++x) {
      if (surface.mono) {
        out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0x00FFFFFF : 0;
      } else {
        out[x] = RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
      }
    }
  }
}

}  // namespace

namespace {

// Windows fails a bitmap it has no memory for; this bound stands in for that memory.
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 26;

bool BitmapSizeOk(int16_t width, int16_t height) {
  return width > 0 && height > 0 && int64_t(width) * height <= kMaxBitmapPixels;
}

}  // namespace

HBITMAP CreateBitmap(int16_t width, int16_t height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (!BitmapSizeOk(width, height) || planes != 1) return 0;
  if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return 0;
  BitmapObject bitmap{Surface(width, height, bitsPerPixel == 1, RGB(0, 0, 0))};
  LoadBits(bitmap.surface, static_cast<const BYTE*>(bits));
  return AddObject(std::move(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int16_t width, int16_t height) {
  Dc* dc = FindDc(hdc);
  if (!dc || !BitmapSizeOk(width, height)) return 0;
  // The screen is in colour; asking its surface would make one a run that never draws there.
  Surface* surface = dc->kind == DeviceKind::Display ? nullptr : DcSurface(*dc);
  bool mono = surface && surface->mono;
  return AddObject(BitmapObject{Surface(width, height, mono, RGB(0, 0, 0))});
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
  Dc* dc = FindDc(hdc);
  Object* object = FindObject(handle);
  if (!dc || !object) return 0;
  if (dc->recorder) return dc->recorder->RecordSelect(handle);
  HGDIOBJ* slot = nullptr;
  if (std::holds_alternative<PenObject>(object->data)) slot = &dc->state.pen;
  else if (std::holds_alternative<BrushObject>(object->data)) slot = &dc->state.brush;
  else if (std::holds_alternative<FontObject>(object->data)) slot = &dc->state.font;
  if (slot) {
    // The object it had loses a selection and this one gains one; the same object keeps its count.
    HGDIOBJ previous = *slot;
    if (previous != handle) {
      if (Object* old = FindObject(previous)) --old->selections;
      ++object->selections;
      *slot = handle;
    }
    return previous;
  }
  if (auto* bitmap = std::get_if<BitmapObject>(&object->data)) {
    if (dc->kind != DeviceKind::Memory) return 0;
    if (handle == dc->state.bitmap) return handle;
    if (!object->stock && bitmap->selectedCount > 0) return 0;
    if (auto* old = Get<BitmapObject>(dc->state.bitmap)) --old->selectedCount;
    ++bitmap->selectedCount;
    slot = &dc->state.bitmap;
    ++dc->clipVersion;
  }
  if (std::holds_alternative<Region>(object->data)) return static_cast<HGDIOBJ>(SelectClipRgn(hdc, handle));
  if (!slot) return 0;
  HGDIOBJ previous = *slot;
  Select(*slot, handle);
  return previous;
}

BOOL DeleteObject(HGDIOBJ handle) {
  Object* object = FindObject(handle);
  if (!object || object->stock || object->selections > 0 || IsDcData(object->data)) return FALSE;
  if (std::holds_alternative<MetaFileObject>(object->data)) return FALSE;  // DeleteMetaFile's
  ForgetMetaFileObject(handle);
  RemoveObject(handle);
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ handle) { return FindObject(handle) ? TRUE : FALSE; }

namespace {

int16_t CopyOut(const void* record, int16_t size, int16_t bytes, void* buffer) {
  if (!buffer) return size;
  int16_t n = std::min(size, bytes);
  if (n <= 0) return 0;
  std::memcpy(buffer, record, static_cast<size_t>(n));
  return n;
}

}  // namespace

int16_t GetObject(HGDIOBJ handle, int16_t bytes, void* buffer) {
  Object* object = FindObject(handle);
  if (!object) return 0;
  if (auto* pen = std::get_if<PenObject>(&object->data)) return CopyOut(&pen->log, sizeof(LOGPEN), bytes, buffer);
  if (auto* brush = std::get_if<BrushObject>(&object->data))
    return CopyOut(&brush->log, sizeof(LOGBRUSH), bytes, buffer);
  if (auto* font = std::get_if<FontObject>(&object->data))
    return CopyOut(&font->log, sizeof(LOGFONT), bytes, buffer);
  if (auto* bitmap = std::get_if<BitmapObject>(&object->data)) {
    const Surface& s = bitmap->surface;
    BITMAP record{0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height),
                  static_cast<int16_t>(s.mono ? (s.width + 15) / 16 * 2 : (s.width * 3 + 1) / 2 * 2), 1,
                  static_cast<BYTE>(s.mono ? 1 : 24), 0};
    return CopyOut(&record, sizeof(BITMAP), bytes, buffer);
  }
  if (auto* palette = std::get_if<PaletteObject>(&object->data))
    return CopyOut(&palette->entries, sizeof(WORD), bytes, buffer);
  return 0;
}

void win16::SetGdiObjectBudget(int objects, int failures) {
  gdi::creationBudget = objects;
  gdi::creationFailures = failures;
}
