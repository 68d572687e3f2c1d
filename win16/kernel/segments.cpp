// Selector table: one entry per global block or code segment, indexed by selector >> 3.
#include "win16/kernel/segments.h"

#include "win16_layer.h"

#include <deque>

namespace win16 {
namespace {

constexpr size_t kMaxSelectors = 8192;

// The first entries stay reserved, as the system's own are, so every handle is above 32 and
// never mistaken for LoadLibrary's error codes.
constexpr size_t kFirstSelectorIndex = 32;

struct SelectorTable {
  std::vector<Segment> segments = std::vector<Segment>(kFirstSelectorIndex);
  std::deque<size_t> freed;
};

SelectorTable& Table() {
  static SelectorTable& table = *new SelectorTable;  // never destroyed: modules unload at exit
  return table;
}

int CountLiveBlocks() {
  int n = 0;
  for (const Segment& s : Table().segments) n += (s.inUse && !s.code && !s.internal) ? 1 : 0;
  return n;
}

const bool kRegistered = (RegisterLiveCounter(&LiveCounts::globalBlocks, CountLiveBlocks), true);

}  // namespace

Segment* FindSegment(WORD selector) {
  if ((selector & 7) != kSelectorRpl) return nullptr;
  size_t index = selector >> 3;
  SelectorTable& t = Table();
  if (index < kFirstSelectorIndex || index >= t.segments.size() || !t.segments[index].inUse) return nullptr;
  return &t.segments[index];
}

WORD AllocateSelector(bool code) {
  SelectorTable& t = Table();
  size_t index;
  // Reuse freed selectors only once the table is full, so a stale pointer faults for long.
  if (t.segments.size() < kMaxSelectors) {
    index = t.segments.size();
    t.segments.emplace_back();
  } else if (!t.freed.empty()) {
    index = t.freed.front();
    t.freed.pop_front();
  } else {
    return 0;
  }
  Segment& s = t.segments[index];
  s = Segment{};
  s.inUse = true;
  s.code = code;
  return SelectorOfIndex(index);
}

uint32_t segmentGeneration = 1;

void ReleaseSelector(WORD selector) {
  Segment* s = FindSegment(selector);
  if (!s) return;
  ++segmentGeneration;
  *s = Segment{};
  Table().freed.push_back(selector >> 3);
}

void* ResolveFarRange(FARPTR address, DWORD bytes) {
  WORD selector = SELECTOROF(address);
  WORD offset = OFFSETOF(address);
  if (selector == 0) RaiseFault(address, bytes, "null pointer");
  Segment* s = FindSegment(selector);
  if (!s) RaiseFault(address, bytes, "selector not allocated or freed");
  if (s->code) RaiseFault(address, bytes, "data access to a code segment");
  if (s->discarded || !s->data) RaiseFault(address, bytes, "segment discarded");
  if (static_cast<DWORD>(offset) + bytes > s->size) RaiseFault(address, bytes, "beyond the segment limit");
  return s->data.get() + offset;
}

DWORD FarBytesAvailable(FARPTR address) {
  Segment* s = FindSegment(SELECTOROF(address));
  if (!s || s->code || !s->data || OFFSETOF(address) >= s->size) return 0;
  return s->size - OFFSETOF(address);
}

}  // namespace win16
