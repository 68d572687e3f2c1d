// The recorder of metafile DCs: each call laid out as its WMF record, and the object table.
#include "win16/gdi/metafile.h"

#include "win16/gdi/font/font_engine.h"
#include "win16/gdi/font/font_internal.h"
#include "win16/gdi/record.h"

#include <algorithm>
#include <cstring>

namespace win16::gdi {
namespace {

// Open recorders, so DeleteObject can free an object's slot in each of them.
std::vector<MetaRecorder*>& OpenRecorders() {
  static std::vector<MetaRecorder*>& open = *new std::vector<MetaRecorder*>;
  return open;
}

void PutWord(std::vector<uint8_t>& out, WORD w) {
  out.push_back(LOBYTE(w));
  out.push_back(HIBYTE(w));
}

void PutDword(std::vector<uint8_t>& out, DWORD d) {
  PutWord(out, LOWORD(d));
  PutWord(out, HIWORD(d));
}

// A record structure as the words it is stored in (little-endian, as the layer's records are).
template <class T>
std::vector<WORD> Words(const T& record) {
  static_assert(sizeof(T) % 2 == 0);
  std::vector<WORD> words(sizeof(T) / 2);
  std::memcpy(words.data(), &record, sizeof(T));
  return words;
}

// The boxes of a region, band by band.
std::vector<Box> RegionBoxes(const Region& region) {
  std::vector<Box> boxes;
  for (const Band& band : region.Bands()) {
    const int32_t* xs = region.Spans(band);
    for (uint32_t i = 0; i + 1 < band.count; i += 2) boxes.push_back(Box{xs[i], band.top, xs[i + 1], band.bottom});
  }
  return boxes;
}

// A ternary raster operation that ignores the source can be played as PatBlt.
bool PatternOnly(DWORD rop) {
  uint8_t r = static_cast<uint8_t>(rop >> 16);
  return ((r >> 2) & 0x33) == (r & 0x33);
}

WORD W(int16_t v) { return static_cast<WORD>(v); }

// The font as the layer draws it, in terms other readers share. They know families, not full
// names: a face that carries its style ("Arial Bold") is stored as the family with the weight and
// italic flag the mapper gives it. A bitmap face draws an escapement unrotated, while a reader's
// outline substitute would turn it: it is stored without one. Bytes after the face's NUL are
// zeroed so equal fonts give equal files.
LOGFONT PortableFont(const LOGFONT& font) {
  LOGFONT log = font;
  if (log.lfEscapement != 0) {
    const font::RealizedFont* realized = font::RealizeFont(log, 720, 720);
    if (realized && realized->rotationRefused) log.lfEscapement = log.lfOrientation = 0;
  }
  font::FaceStyle style;
  if (font::LookUpFace(log.lfFaceName, style) && style.styled) {
    std::memset(log.lfFaceName, 0, LF_FACESIZE);
    std::strncpy(log.lfFaceName, style.windowsFace.c_str(), LF_FACESIZE - 1);
    if (style.bold && log.lfWeight < FW_SEMIBOLD) log.lfWeight = FW_BOLD;
    if (style.italic) log.lfItalic = 1;
  }
  size_t n = strnlen(log.lfFaceName, LF_FACESIZE - 1);
  std::memset(log.lfFaceName + n, 0, LF_FACESIZE - n);
  return log;
}

}  // namespace

void ForgetMetaFileObject(HGDIOBJ object) {
  for (MetaRecorder* recorder : OpenRecorders()) recorder->Forget(object);
}

MetaRecorder::MetaRecorder(Dc& dc) : dc_(dc) {
  current_ = Selection{dc.state.pen, dc.state.brush, dc.state.font};
  OpenRecorders().push_back(this);
}

MetaRecorder::~MetaRecorder() {
  auto& open = OpenRecorders();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void MetaRecorder::Emit(WORD function, const std::vector<WORD>& params) {
  DWORD size = static_cast<DWORD>(3 + params.size());
  PutDword(records_, size);
  PutWord(records_, function);
  for (WORD w : params) PutWord(records_, w);
  maxRecord_ = std::max(maxRecord_, size);
}

int16_t MetaRecorder::SlotOf(HGDIOBJ object) {
  if (!object) return -1;
  auto at = std::find(table_.begin(), table_.end(), object);
  return at == table_.end() ? -1 : static_cast<int16_t>(at - table_.begin());
}

int16_t MetaRecorder::Create(HGDIOBJ object) {
  Object* found = FindObject(object);
  if (!found) return -1;
  if (auto* pen = std::get_if<PenObject>(&found->data)) {
    Emit(META_CREATEPENINDIRECT, Words(pen->log));
  } else if (auto* brush = std::get_if<BrushObject>(&found->data)) {
    Emit(META_CREATEBRUSHINDIRECT, Words(brush->log));
  } else if (auto* font = std::get_if<FontObject>(&found->data)) {
    Emit(META_CREATEFONTINDIRECT, Words(PortableFont(font->log)));
  } else {
    return -1;
  }
  // Creation takes the lowest free slot.
  auto free = std::find(table_.begin(), table_.end(), HGDIOBJ(0));
  size_t slot = static_cast<size_t>(free - table_.begin());
  if (free == table_.end()) table_.push_back(object);
  else *free = object;
  slotsNeeded_ = std::max(slotsNeeded_, table_.size());
  return static_cast<int16_t>(slot);
}

void MetaRecorder::Forget(HGDIOBJ object) {
  int16_t slot = SlotOf(object);
  if (slot < 0) return;
  Emit(META_DELETEOBJECT, {W(slot)});
  table_[static_cast<size_t>(slot)] = 0;
}

HGDIOBJ MetaRecorder::RecordSelect(HGDIOBJ object) {
  Object* found = FindObject(object);
  if (!found) return 0;
  if (std::holds_alternative<Region>(found->data)) return static_cast<HGDIOBJ>(RecordClip(object));
  HGDIOBJ* slot = nullptr;
  if (std::holds_alternative<PenObject>(found->data)) slot = &current_.pen;
  if (std::holds_alternative<BrushObject>(found->data)) slot = &current_.brush;
  if (std::holds_alternative<FontObject>(found->data)) slot = &current_.font;
  if (!slot) return 0;  // bitmaps and palettes have no place in a metafile DC
  int16_t index = SlotOf(object);
  if (index < 0) index = Create(object);
  if (index < 0) return 0;
  Emit(META_SELECTOBJECT, {W(index)});
  HGDIOBJ previous = *slot;
  *slot = object;
  return previous;
}

// A clip region is recorded as Windows records it: the region as an object of its own in the
// lowest free slot, selected and deleted at once. Its coordinates are kept as they are.
int16_t MetaRecorder::RecordClip(HRGN handle) {
  auto* region = Get<Region>(handle);
  if (!region) return ERROR;
  std::vector<WORD> scans;
  WORD scanCount = 0, maxScan = 0;
  for (const Band& band : region->Bands()) {
    const int32_t* xs = region->Spans(band);
    WORD count = static_cast<WORD>(band.count);
    scans.push_back(count);
    scans.push_back(W(static_cast<int16_t>(band.top)));
    scans.push_back(W(static_cast<int16_t>(band.bottom)));
    for (uint32_t i = 0; i < band.count; ++i) scans.push_back(W(static_cast<int16_t>(xs[i])));
    scans.push_back(count);
    ++scanCount;
    maxScan = std::max(maxScan, count);
  }
  Box bounds = region->Empty() ? Box{} : region->Bounds();
  // Next in chain, object type 6, the object count Windows writes, the size in bytes (two more
  // than the record's parameters), the scans, the largest scan, the bounds.
  std::vector<WORD> params{0, 6, 0x02F6, 0, static_cast<WORD>(2 * (11 + scans.size()) + 2), scanCount, maxScan,
                           W(static_cast<int16_t>(bounds.left)), W(static_cast<int16_t>(bounds.top)),
                           W(static_cast<int16_t>(bounds.right)), W(static_cast<int16_t>(bounds.bottom))};
  params.insert(params.end(), scans.begin(), scans.end());
  Emit(META_CREATEREGION, params);
  size_t slot = static_cast<size_t>(std::find(table_.begin(), table_.end(), HGDIOBJ(0)) - table_.begin());
  slotsNeeded_ = std::max(slotsNeeded_, slot + 1);
  Emit(META_SELECTOBJECT, {static_cast<WORD>(slot)});
  Emit(META_DELETEOBJECT, {static_cast<WORD>(slot)});
  return region->Type();
}

// Levels are recorded relative to the latest save: the DC a metafile is played on has saves of
// its own below the metafile's, so an absolute level would name the wrong one.
void MetaRecorder::RecordRestore(int16_t level) {
  int32_t depth = static_cast<int32_t>(saved_.size());
  int32_t target = level < 0 ? depth + level + 1 : level;
  if (target < 1 || target > depth) return;
  Emit(META_RESTOREDC, {W(static_cast<int16_t>(target - depth - 1))});
  current_ = saved_[static_cast<size_t>(target) - 1];
  saved_.resize(static_cast<size_t>(target) - 1);
}

// A pattern fill of a box, as META_PATBLT lays out PatBlt's arguments.
void MetaRecorder::EmitPatBlt(int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop) {
  const int16_t args[] = {x, y, width, height, static_cast<int16_t>(LOWORD(rop)), static_cast<int16_t>(HIWORD(rop))};
  Emit(META_PATBLT, MetaParams(*FindMetaRecord(META_PATBLT), args));
}

void MetaRecorder::Record(WORD function, std::initializer_list<int16_t> params) {
  std::vector<int16_t> p(params);
  switch (function) {
    case META_BITBLT:
    case META_STRETCHBLT: {
      // A source bitmap would need its bits in the record; only pattern operations are kept.
      if (p.size() < 2) return;
      DWORD rop = MAKELONG(W(p[p.size() - 2]), W(p[p.size() - 1]));
      if (PatternOnly(rop)) EmitPatBlt(p[0], p[1], p[2], p[3], rop);
      return;
    }
    case META_SELECTCLIPREGION:
      if (p.size() == 1) RecordClip(static_cast<HRGN>(p[0]));
      return;
    case META_FILLREGION:
    case META_PAINTREGION: {
      // A region fill is its boxes filled by PatBlt with the brush.
      auto* region = p.empty() ? nullptr : Get<Region>(static_cast<HRGN>(p[0]));
      if (!region) return;
      HGDIOBJ previous = function == META_FILLREGION && p.size() == 2 ? RecordSelect(static_cast<HGDIOBJ>(p[1])) : 0;
      for (const Box& box : RegionBoxes(*region)) {
        IntPoint a = ToLogical(dc_.state.mapping, box.left, box.top);
        IntPoint b = ToLogical(dc_.state.mapping, box.right, box.bottom);
        EmitPatBlt(static_cast<int16_t>(a.x), static_cast<int16_t>(a.y), static_cast<int16_t>(b.x - a.x),
                   static_cast<int16_t>(b.y - a.y), PATCOPY);
      }
      if (previous) RecordSelect(previous);
      return;
    }
    case META_SAVEDC:
      saved_.push_back(current_);
      Emit(function, {});
      return;
    case META_RESTOREDC:
      if (p.size() == 1) RecordRestore(p[0]);
      return;
    default: {
      const MetaRecordType* type = FindMetaRecord(function);
      if (type && type->layout != MetaLayout::Own && p.size() == type->words) Emit(function, MetaParams(*type, p.data()));
      return;
    }
  }
}

void MetaRecorder::RecordPoints(WORD function, const POINT* points, const int16_t* counts, int16_t polygons) {
  std::vector<WORD> params;
  int32_t total = 0;
  if (function == META_POLYPOLYGON) {
    params.push_back(W(polygons));
    for (int16_t i = 0; i < polygons; ++i) {
      params.push_back(W(counts[i]));
      total += counts[i];
    }
  } else {
    total = counts[0];
    params.push_back(W(counts[0]));
  }
  for (int32_t i = 0; i < total; ++i) {
    params.push_back(W(points[i].x));
    params.push_back(W(points[i].y));
  }
  Emit(function, params);
}

void MetaRecorder::RecordTextOut(int16_t x, int16_t y, const char* text, int16_t count) {
  std::vector<WORD> params{W(count)};
  for (int16_t i = 0; i < count; i += 2) {
    BYTE lo = static_cast<BYTE>(text[i]);
    BYTE hi = i + 1 < count ? static_cast<BYTE>(text[i + 1]) : 0;
    params.push_back(static_cast<WORD>(lo | hi << 8));
  }
  params.push_back(W(y));
  params.push_back(W(x));
  Emit(META_TEXTOUT, params);
}

void MetaRecorder::RecordExtTextOut(int16_t x, int16_t y, UINT options, const RECT* rect, const char* text,
                                    int16_t count, const int16_t* dx) {
  std::vector<WORD> params{W(y), W(x), W(count), static_cast<WORD>(options)};
  // The rectangle is there exactly when the options use it, so a reader knows where the text starts.
  if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
    RECT r = rect ? *rect : RECT{};
    for (int16_t v : {r.left, r.top, r.right, r.bottom}) params.push_back(W(v));
  }
  for (int16_t i = 0; i < count; i += 2) {
    BYTE lo = static_cast<BYTE>(text[i]);
    BYTE hi = i + 1 < count ? static_cast<BYTE>(text[i + 1]) : 0;
    params.push_back(static_cast<WORD>(lo | hi << 8));
  }
  if (dx)
    for (int16_t i = 0; i < count; ++i) params.push_back(W(dx[i]));
  Emit(META_EXTTEXTOUT, params);
}

std::vector<uint8_t> MetaRecorder::Finish(WORD type) const {
  std::vector<uint8_t> out;
  DWORD words = kMetaHeaderWords + static_cast<DWORD>(records_.size() / 2) + 3;
  PutWord(out, type);
  PutWord(out, kMetaHeaderWords);
  PutWord(out, kMetaVersion);
  PutDword(out, words);
  PutWord(out, static_cast<WORD>(slotsNeeded_));
  PutDword(out, maxRecord_);
  PutWord(out, 0);
  out.insert(out.end(), records_.begin(), records_.end());
  PutDword(out, 3);
  PutWord(out, META_EOF);
  return out;
}

}  // namespace win16::gdi
