// A plain reader of metafile bytes for tests: the header's fields and each record's words, read
// straight from the bytes without the layer's own structures.
#pragma once

#include "win16.h"
#include "win16_layer.h"

#include <cstdint>
#include <vector>

namespace win16::test {

struct MetaRecord {
  uint32_t size;  // words, header included
  WORD function;
  std::vector<WORD> params;
  bool operator==(const MetaRecord&) const = default;
};

struct MetaContents {
  WORD type = 0, headerSize = 0, version = 0;
  uint32_t size = 0;  // words
  WORD objects = 0;
  uint32_t maxRecord = 0;
  WORD members = 0;
  std::vector<MetaRecord> records;  // the end record included
  bool complete = false;            // every byte accounted for, ending in the end record
};

inline WORD WordAt(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<WORD>(b[at] | b[at + 1] << 8);
}
inline uint32_t DwordAt(const std::vector<uint8_t>& b, size_t at) {
  return WordAt(b, at) | static_cast<uint32_t>(WordAt(b, at + 2)) << 16;
}

inline MetaContents ReadMeta(const std::vector<uint8_t>& b) {
  MetaContents m;
  if (b.size() < 18) return m;
  m.type = WordAt(b, 0);
  m.headerSize = WordAt(b, 2);
  m.version = WordAt(b, 4);
  m.size = DwordAt(b, 6);
  m.objects = WordAt(b, 10);
  m.maxRecord = DwordAt(b, 12);
  m.members = WordAt(b, 16);
  size_t at = 18;
  while (at + 6 <= b.size()) {
    MetaRecord r{DwordAt(b, at), WordAt(b, at + 4), {}};
    if (r.size < 3 || at + r.size * 2 > b.size()) return m;
    for (size_t i = 3; i < r.size; ++i) r.params.push_back(WordAt(b, at + i * 2));
    m.records.push_back(r);
    at += r.size * 2;
    if (r.function == 0) {
      m.complete = at == b.size();
      return m;
    }
  }
  return m;
}

// The bytes of a metafile through GetMetaFileBits; the handle is gone afterwards, the block freed.
inline std::vector<uint8_t> TakeBits(HMETAFILE metafile) {
  HGLOBAL mem = GetMetaFileBits(metafile);
  if (!mem) return {};
  DWORD size = GlobalSize(mem);
  const auto* p = ResolveFar<uint8_t>(GlobalLock(mem), size);
  std::vector<uint8_t> bytes(p, p + size);
  GlobalUnlock(mem);
  GlobalFree(mem);
  return bytes;
}

}  // namespace win16::test
