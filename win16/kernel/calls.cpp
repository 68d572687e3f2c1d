// Module calls: what each one made, and its release when the call ends by an exception.
#include "win16_layer.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace win16 {
namespace {

struct Entry {
  MadeKind kind;
  DWORD value;
  WORD extra;
  bool alive;
};

struct Frame {
  std::vector<Entry> made;   // in the order made
  size_t gone = 0;           // entries of `made` released since, compacted away now and then
  std::vector<Entry> saves;  // saved DC states, few and searched by DC
};

struct Place {
  uint32_t frame;
  uint32_t index;
};

// Where each live entry of the open frames is, by kind and value. Open addressing with linear
// probing and backward-shift deletion: a call that makes and deletes an object per label notes
// thousands of entries without a heap allocation for each.
class PlaceMap {
 public:
  Place* Find(uint64_t key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == key + 1) return &slots_[i].place;
      if (slots_[i].key == 0) return nullptr;
    }
  }

  void Set(uint64_t key, Place place) {
    if (Place* found = Find(key)) {
      *found = place;
      return;
    }
    if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
    size_t i = Home(key);
    while (slots_[i].key != 0) i = (i + 1) & mask_;
    slots_[i] = Slot{key + 1, place};
    ++used_;
  }

  void Erase(uint64_t key) {
    if (slots_.empty()) return;
    size_t i = Home(key);
    while (slots_[i].key != key + 1) {
      if (slots_[i].key == 0) return;
      i = (i + 1) & mask_;
    }
    // Pull later entries of the probe chain back over the hole so no chain is cut.
    for (size_t j = (i + 1) & mask_; slots_[j].key != 0; j = (j + 1) & mask_) {
      size_t home = Home(slots_[j].key - 1);
      if (((j - home) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i].key = 0;
    --used_;
  }

 private:
  struct Slot {
    uint64_t key = 0;  // the key plus one; 0: empty
    Place place{};
  };

  size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_; }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    used_ = 0;
    for (const Slot& s : old)
      if (s.key != 0) Set(s.key - 1, s.place);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

struct Ledger {
  std::vector<Frame> frames;
  PlaceMap where;
  void (*releasers[5])(DWORD, WORD) = {};
};

Ledger& TheLedger() {
  static Ledger& ledger = *new Ledger;
  return ledger;
}

uint64_t Key(MadeKind kind, DWORD value) { return static_cast<uint64_t>(kind) << 32 | value; }

void Release(const Entry& e) {
  auto release = TheLedger().releasers[static_cast<int>(e.kind)];
  if (!release) return;
  // Released while unwinding: a release that faults must not end the program.
  try {
    release(e.value, e.extra);
  } catch (...) {
  }
}

void ReleaseFrame(Frame frame) {
  for (auto it = frame.saves.rbegin(); it != frame.saves.rend(); ++it) Release(*it);
  // DCs before objects, so nothing made is still selected; blocks last, as they may hold state.
  for (MadeKind kind : {MadeKind::DeviceContext, MadeKind::GdiObject, MadeKind::ProcInstance, MadeKind::GlobalBlock})
    for (auto it = frame.made.rbegin(); it != frame.made.rend(); ++it)
      if (it->alive && it->kind == kind) Release(*it);
}

// A call that returns hands what it left to the call around it, if any.
void MergeIntoParent(Frame& frame) {
  Ledger& l = TheLedger();
  if (l.frames.empty()) {
    for (const Entry& e : frame.made)
      if (e.alive) l.where.Erase(Key(e.kind, e.value));
    return;
  }
  Frame& parent = l.frames.back();
  size_t index = l.frames.size() - 1;
  for (const Entry& e : frame.made) {
    if (!e.alive) continue;
    l.where.Set(Key(e.kind, e.value), Place{static_cast<uint32_t>(index), static_cast<uint32_t>(parent.made.size())});
    parent.made.push_back(e);
  }
  parent.saves.insert(parent.saves.end(), frame.saves.begin(), frame.saves.end());
}

void Compact(Ledger& l, size_t index) {
  Frame& frame = l.frames[index];
  std::vector<Entry> alive;
  alive.reserve(frame.made.size() - frame.gone);
  for (const Entry& e : frame.made) {
    if (!e.alive) continue;
    l.where.Set(Key(e.kind, e.value), Place{static_cast<uint32_t>(index), static_cast<uint32_t>(alive.size())});
    alive.push_back(e);
  }
  frame.made = std::move(alive);
  frame.gone = 0;
}

}  // namespace

ModuleCall::ModuleCall() : uncaught_(std::uncaught_exceptions()) { TheLedger().frames.emplace_back(); }

ModuleCall::~ModuleCall() {
  Ledger& l = TheLedger();
  Frame frame = std::move(l.frames.back());
  l.frames.pop_back();
  if (std::uncaught_exceptions() <= uncaught_) {
    MergeIntoParent(frame);
    return;
  }
  for (const Entry& e : frame.made)
    if (e.alive) l.where.Erase(Key(e.kind, e.value));
  ReleaseFrame(std::move(frame));
}

void NoteMade(MadeKind kind, DWORD value, WORD extra) {
  Ledger& l = TheLedger();
  if (l.frames.empty()) return;
  Frame& frame = l.frames.back();
  if (kind == MadeKind::SavedState) {
    frame.saves.push_back(Entry{kind, value, extra, true});
    return;
  }
  l.where.Set(Key(kind, value),
              Place{static_cast<uint32_t>(l.frames.size() - 1), static_cast<uint32_t>(frame.made.size())});
  frame.made.push_back(Entry{kind, value, extra, true});
}

void NoteGone(MadeKind kind, DWORD value, WORD extra) {
  Ledger& l = TheLedger();
  if (l.frames.empty()) return;
  if (kind == MadeKind::SavedState) {
    // Removed, not marked: a call that saves and restores a DC per label keeps the list short.
    for (Frame& frame : l.frames)
      std::erase_if(frame.saves, [&](const Entry& e) { return e.value == value && e.extra >= extra; });
    return;
  }
  Place* found = l.where.Find(Key(kind, value));
  if (!found) return;
  const Place at = *found;
  l.where.Erase(Key(kind, value));
  const size_t index = at.frame, place = at.index;
  Frame& frame = l.frames[index];
  frame.made[place].alive = false;
  // A call that makes and deletes a font per label keeps its list to what is alive.
  if (++frame.gone > 64 && frame.gone * 2 > frame.made.size()) Compact(l, index);
}

void RegisterReleaser(MadeKind kind, void (*release)(DWORD value, WORD extra)) {
  TheLedger().releasers[static_cast<int>(kind)] = release;
}

}  // namespace win16
