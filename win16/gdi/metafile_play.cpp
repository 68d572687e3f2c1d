// PlayMetaFile: the records of a metafile as calls on a DC, with the metafile's object table
// mapped to GDI objects that the player makes and deletes.
#include "win16/gdi/metafile.h"

#include "win16/gdi/record.h"

#include <algorithm>
#include <cstring>

namespace win16::gdi {
namespace {

// Replays the records of a metafile on a DC by turning each one into a GDI call. PlayMetaBits
// validates the header, then a Player walks the records in order until the end record and hands
// each to PlayRecord, which either uses the shared record table or decodes the layout itself.
// Create records fill the slots of an object table, and later select and delete records name those
// slots by index. The DC is saved before the first record, and Finish must run after Play, even a
// failed one, to restore it and delete what was made.
struct Slot {
  bool used = false;
  HGDIOBJ object = 0;  // 0 for an object the player cannot make (palettes, patterns)
};

class Player {
 public:
  explicit Player(HDC hdc) : hdc_(hdc) {}

  bool Play(const uint8_t* bits, size_t size);
  void Finish();

 private:
  bool PlayRecord(WORD function, const WORD* p, size_t n);
  HRGN ReadRegion(const WORD* p, size_t n);
  void Add(HGDIOBJ object);
  void Delete(size_t index);
  void Select(size_t index);
  void DeleteUnselected(HGDIOBJ object);

  HDC hdc_;
  std::vector<Slot> table_;
  int16_t base_ = 0;   // the player's own SaveDC level
  int16_t level_ = 0;  // the DC's save level now
};

// Reads a record word as signed, so 0xFFFF becomes -1.
int16_t S(WORD w) { return static_cast<int16_t>(w); }

void Player::Add(HGDIOBJ object) {
  // Taking the lowest free slot repeats the recorder's numbering, which later records rely on:
  // with slots 0 and 1 used and 0 deleted, the next object becomes 0 again.
  auto free = std::find_if(table_.begin(), table_.end(), [](const Slot& s) { return !s.used; });
  // The table grows when the header's object count turns out too small for the records.
  if (free == table_.end()) free = table_.insert(table_.end(), Slot{});
  *free = Slot{true, object};
}

// An object still selected into the DC is replaced by the stock one of its kind first.
void Player::DeleteUnselected(HGDIOBJ object) {
  if (DeleteObject(object)) return;
  Object* found = FindObject(object);
  if (!found) return;
  int16_t stock = -1;
  if (std::holds_alternative<PenObject>(found->data)) stock = BLACK_PEN;
  if (std::holds_alternative<BrushObject>(found->data)) stock = WHITE_BRUSH;
  if (std::holds_alternative<FontObject>(found->data)) stock = SYSTEM_FONT;
  // Selecting the stock object releases ours, so the second DeleteObject can succeed. A region has
  // no stock counterpart here and is simply tried again.
  if (stock >= 0) SelectObject(hdc_, GetStockObject(stock));
  DeleteObject(object);
}

void Player::Delete(size_t index) {
  // The index comes from the file, so one outside the table or naming a free slot is ignored.
  if (index >= table_.size() || !table_[index].used) return;
  if (table_[index].object) DeleteUnselected(table_[index].object);
  table_[index] = Slot{};
}

void Player::Select(size_t index) {
  // A zero object is a free slot or a placeholder; the DC then keeps its current selection.
  if (index >= table_.size() || !table_[index].object) return;
  SelectObject(hdc_, table_[index].object);
}

bool Player::Play(const uint8_t* bits, size_t size) {
  METAHEADER header;
  std::memcpy(&header, bits, sizeof header);
  table_.resize(header.mtNoObjects);
  base_ = level_ = SaveDC(hdc_);
  std::vector<WORD> words;
  for (size_t at = static_cast<size_t>(header.mtHeaderSize) * 2; at + 6 <= size;) {
    DWORD recordWords;
    WORD function;
    std::memcpy(&recordWords, bits + at, 4);
    std::memcpy(&function, bits + at + 4, 2);
    // Sizes count words and include the three of size and function. A smaller value would make n
    // wrap around, and zero would never advance; dividing the remaining bytes avoids overflow in
    // the bound. A size of 5 gives n = 2 and moves on 10 bytes.
    if (recordWords < 3 || recordWords > (size - at) / 2) return false;
    if (function == META_EOF) return true;
    size_t n = recordWords - 3;
    words.resize(n);
    if (n) std::memcpy(words.data(), bits + at + 6, n * 2);
    if (!PlayRecord(function, words.data(), n)) return false;
    at += static_cast<size_t>(recordWords) * 2;
  }
  return false;  // no end record
}

// The region's logical rectangles become device ones under the DC's mapping at this moment, so
// a clip scales with the picture; 0 for a malformed region.
HRGN Player::ReadRegion(const WORD* p, size_t n) {
  Dc* dc = FindDc(hdc_);
  if (!dc || n < kMetaRegionHeaderWords || p[1] != 6) return 0;
  Region shape;
  size_t at = kMetaRegionHeaderWords;
  for (int32_t scan = 0; scan < S(p[5]); ++scan) {
    if (at + 3 > n) return 0;
    size_t count = p[at];
    int16_t top = S(p[at + 1]), bottom = S(p[at + 2]);
    // A scan with one pair takes six words: count 2, top, bottom, left, right, and 2 again. Odd
    // counts, or a closing count that differs, make the region malformed.
    if (count % 2 || at + 3 + count + 1 > n || p[at + 3 + count] != count) return 0;
    for (size_t i = 0; i < count; i += 2) {
      IntPoint a = ToDevice(dc->state.mapping, S(p[at + 3 + i]), top);
      IntPoint b = ToDevice(dc->state.mapping, S(p[at + 4 + i]), bottom);
      // The mapping may flip an axis, so the corners are put back in order.
      Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      shape = Region::Combine(shape, Region::FromBox(box), RegionOp::Or);
    }
    at += 3 + count + 1;
  }
  return AddObject(std::move(shape));
}

void Player::Finish() {
  // Restoring first puts the caller's own objects back into the DC, so the player's are no longer
  // selected when they are deleted.
  if (base_) RestoreDC(hdc_, base_);
  for (size_t i = 0; i < table_.size(); ++i) Delete(i);
}

// False means a malformed record and ends the play; a record that is merely unknown or has no
// effect returns true.
bool Player::PlayRecord(WORD function, const WORD* p, size_t n) {
  const MetaRecordType* type = FindMetaRecord(function);
  if (!type) return true;  // records with nothing the layer draws
  // This minimum lets the cases below read their leading words before checking the variable part.
  if (n < type->words) return false;
  if (type->play) {
    int16_t args[kMetaMaxArgs];
    MetaArgs(*type, p, args);
    type->play(hdc_, args);
    return true;
  }
  switch (function) {
    case META_SAVEDC:
      if (SaveDC(hdc_)) ++level_;
      return true;
    case META_RESTOREDC: {
      // A positive level counts the metafile's own saves; none restores past the player's.
      int32_t target = S(p[0]) < 0 ? level_ + S(p[0]) + 1 : base_ + S(p[0]);
      if (target > base_ && target <= level_ && RestoreDC(hdc_, static_cast<int16_t>(target)))
        level_ = static_cast<int16_t>(target - 1);
      return true;
    }
    case META_SELECTOBJECT: Select(p[0]); return true;
    case META_SELECTCLIPREGION: Select(p[0]); return true;
    case META_DELETEOBJECT: Delete(p[0]); return true;
    case META_POLYGON:
    case META_POLYLINE: {
      // One count word, then two words a point: three points need seven words.
      if (S(p[0]) < 0 || n < 1 + 2 * size_t(p[0])) return false;
      std::vector<POINT> points(p[0]);
      if (!points.empty()) std::memcpy(points.data(), p + 1, points.size() * sizeof(POINT));
      int16_t count = S(p[0]);
      if (function == META_POLYGON) Polygon(hdc_, points.data(), count);
      else Polyline(hdc_, points.data(), count);
      return true;
    }
    case META_POLYPOLYGON: {
      if (S(p[0]) < 1 || n < 1 + size_t(p[0])) return false;
      std::vector<int16_t> counts(p[0]);
      size_t total = 0;
      for (size_t i = 0; i < counts.size(); ++i) {
        counts[i] = S(p[1 + i]);
        if (counts[i] < 0) return false;
        total += size_t(counts[i]);
      }
      // Two polygons of 3 and 4 points need 1 + 2 + 14 = 17 words.
      if (n < 1 + counts.size() + 2 * total) return false;
      std::vector<POINT> points(total);
      if (total) std::memcpy(points.data(), p + 1 + counts.size(), total * sizeof(POINT));
      PolyPolygon(hdc_, points.data(), counts.data(), S(p[0]));
      return true;
    }
    case META_TEXTOUT: {
      if (S(p[0]) < 0) return false;
      // Text is padded to whole words: five characters take three, which puts y in p[4] and x in
      // p[5].
      size_t count = p[0], textWords = (count + 1) / 2;
      if (n < 1 + textWords + 2) return false;
      const char* text = reinterpret_cast<const char*>(p + 1);
      TextOut(hdc_, S(p[2 + textWords]), S(p[1 + textWords]), text, S(p[0]));
      return true;
    }
    case META_EXTTEXTOUT: {
      if (S(p[2]) < 0) return false;
      UINT options = p[3];
      size_t at = 4;
      RECT rect{};
      // The rectangle is present only when one of these options is set, and it shifts the text by
      // four words.
      bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
      if (hasRect) {
        if (n < at + 4) return false;
        std::memcpy(&rect, p + at, sizeof rect);
        at += 4;
      }
      size_t count = p[2], textWords = (count + 1) / 2;
      if (n < at + textWords) return false;
      const char* text = reinterpret_cast<const char*>(p + at);
      at += textWords;
      std::vector<int16_t> dx;
      // The spacing array is optional; without a full one the call gets null.
      if (n >= at + count) {
        for (size_t i = 0; i < count; ++i) dx.push_back(S(p[at + i]));
      }
      ExtTextOut(hdc_, S(p[1]), S(p[0]), options, hasRect ? &rect : nullptr, text, static_cast<UINT>(count),
                 dx.empty() ? nullptr : dx.data());
      return true;
    }
    case META_CREATEPENINDIRECT: {
      LOGPEN pen;
      std::memcpy(&pen, p, sizeof pen);
      Add(CreatePenIndirect(&pen));
      return true;
    }
    case META_CREATEBRUSHINDIRECT: {
      LOGBRUSH brush;
      std::memcpy(&brush, p, sizeof brush);
      Add(CreateBrushIndirect(&brush));
      return true;
    }
    case META_CREATEFONTINDIRECT: {
      LOGFONT font{};
      // A record may carry a shortened face name: the missing bytes stay zero, and excess ones are
      // dropped.
      std::memcpy(&font, p, std::min(n * 2, sizeof font));
      font.lfFaceName[LF_FACESIZE - 1] = 0;
      Add(CreateFontIndirect(&font));
      return true;
    }
    case META_CREATEREGION: {
      HRGN region = ReadRegion(p, n);
      if (!region) return false;
      Add(region);
      return true;
    }
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH:
      // Kept as empty slots so later indices still name the right objects.
      Add(0);
      return true;
    default: return true;  // the region fill is recorded as boxes, never played as such
  }
}

}  // namespace

bool PlayMetaBits(HDC hdc, const std::vector<uint8_t>& bits) {
  size_t size = 0;
  if (!ValidMetaBits(bits.data(), bits.size(), &size)) return false;
  Player player(hdc);
  bool played = player.Play(bits.data(), size);
  // Runs whether or not the play succeeded, so a malformed metafile leaves neither objects nor a
  // changed DC state behind.
  player.Finish();
  return played;
}

}  // namespace win16::gdi
