// Metafiles inside the GDI: the recorder behind a metafile DC, the byte layout of the format
// and the player.
#pragma once

#include "win16/gdi/gdi.h"

#include <cstddef>  // offsetof
#include <span>
#include <vector>

namespace win16::gdi {

#pragma pack(push, 1)
struct METAHEADER {
  WORD mtType;          // 1 in memory, 2 on disk
  WORD mtHeaderSize;    // words: 9
  WORD mtVersion;       // 0x0300
  DWORD mtSize;         // words of the whole metafile, header and end record included
  WORD mtNoObjects;     // object-table slots the records need
  DWORD mtMaxRecord;    // words of the largest record
  WORD mtNoParameters;  // unused: 0
};
// The header of a placeable file, in front of the METAHEADER.
struct METAFILEPLACEABLE {
  DWORD key;          // 0x9AC6CDD7
  WORD hmf;           // 0 on disk
  RECT bbox;          // logical units
  WORD inch;          // logical units per inch
  DWORD reserved;
  WORD checksum;      // XOR of the ten words before it
};
#pragma pack(pop)
static_assert(sizeof(METAHEADER) == 18 && offsetof(METAHEADER, mtSize) == 6 && offsetof(METAHEADER, mtMaxRecord) == 12);
static_assert(sizeof(METAFILEPLACEABLE) == 22 && offsetof(METAFILEPLACEABLE, inch) == 14 &&
              offsetof(METAFILEPLACEABLE, checksum) == 20);

constexpr WORD kMetaHeaderWords = 9;
constexpr WORD kMetaVersion = 0x0300;
constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
// The largest metafile GetMetaFile reads: 16 MiB, as much as one 16-bit Windows global block
// (256 segments of 64 KB) holds; a placeable header may come in front.
constexpr size_t kMaxMetaFileBytes = size_t(16) << 20;

// Lays out each call of a metafile DC as its WMF record. GDI objects enter the metafile's object
// table when first selected (lowest free slot) and leave it when DeleteObject deletes them.
// A clip region is a META_CREATEREGION selected and deleted at once, as Windows records it;
// removing the clip is not recorded. Chosen so that readers other than ours draw what the layer
// draws:
// - FillRgn and PaintRgn become one META_PATBLT per rectangle of the region;
// - BitBlt and StretchBlt are kept only for raster operations without a source, as META_PATBLT;
// - RestoreDC levels are recorded relative to the latest save;
// - fonts are recorded as the mapper realises them (family, weight, italic, escapement).
class MetaRecorder final : public DcRecorder {
 public:
  explicit MetaRecorder(Dc& dc);
  ~MetaRecorder() override;
  MetaRecorder(const MetaRecorder&) = delete;
  MetaRecorder& operator=(const MetaRecorder&) = delete;

  void Record(WORD function, std::initializer_list<int16_t> params) override;
  void RecordPoints(WORD function, const POINT* points, const int16_t* counts, int16_t polygons) override;
  HGDIOBJ RecordSelect(HGDIOBJ object) override;
  void RecordTextOut(int16_t x, int16_t y, const char* text, int16_t count) override;
  void RecordExtTextOut(int16_t x, int16_t y, UINT options, const RECT* rect, const char* text, int16_t count,
                        const int16_t* dx) override;

  // Frees the object's slot with a META_DELETEOBJECT, if the object has one.
  void Forget(HGDIOBJ object);
  // The finished metafile: header, the records so far, the end record.
  std::vector<uint8_t> Finish(WORD type) const;

 private:
  // What SaveDC keeps of the recording: the objects selected.
  struct Selection {
    HGDIOBJ pen, brush, font;
  };

  void Emit(WORD function, const std::vector<WORD>& params);
  void EmitPatBlt(int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop);
  int16_t SlotOf(HGDIOBJ object);
  int16_t Create(HGDIOBJ object);
  int16_t RecordClip(HRGN region);
  void RecordRestore(int16_t level);

  Dc& dc_;
  std::vector<uint8_t> records_;
  std::vector<HGDIOBJ> table_;  // 0: a free slot
  size_t slotsNeeded_ = 0;
  DWORD maxRecord_ = 3;
  Selection current_;
  std::vector<Selection> saved_;
};

// A Region object: next in chain, object type 6, object count (2 words), region size, scan
// count, largest scan, bounding rectangle; then its scans, each a count of x values, top, bottom,
// the (left, right) pairs and the count again.
constexpr uint8_t kMetaRegionHeaderWords = 11;

// How a record holds its call's arguments.
enum class MetaLayout : uint8_t {
  Reversed,    // last to first
  DwordFirst,  // the DWORD that ends the call (a colour, a raster operation) first, then the rest
  Own,         // laid out and played by code of its own: objects, levels, points and text
};
// A fixed record played from its call's arguments, in the call's order.
using MetaPlay = void (*)(HDC dc, const int16_t* args);
struct MetaRecordType {
  WORD function;
  uint8_t words;  // parameter words; the fewest an Own record can have
  MetaLayout layout;
  MetaPlay play;  // null for an Own record
};
constexpr size_t kMetaMaxArgs = 6;
// The record's type in the layer's one table of them; null for a record it neither writes nor plays.
const MetaRecordType* FindMetaRecord(WORD function);
std::span<const MetaRecordType> MetaRecordTypes();
// A fixed record's parameter words from its call's `type.words` arguments, and back.
std::vector<WORD> MetaParams(const MetaRecordType& type, const int16_t* args);
void MetaArgs(const MetaRecordType& type, const WORD* params, int16_t* args);

// Plays metafile bits onto a DC; false for bits that are not a well-formed metafile (what was
// played before the fault stays drawn, and every object the player made is deleted).
bool PlayMetaBits(HDC hdc, const std::vector<uint8_t>& bits);
// True for bits that start with a METAHEADER whose size fits them.
bool ValidMetaBits(const uint8_t* bits, size_t bytes, size_t* size);

}  // namespace win16::gdi
