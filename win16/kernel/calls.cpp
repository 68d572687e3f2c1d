// Module calls: what each one made, and its release when the call ends by an exception.
#include "win16_layer.h"

#include <sys/mman.h>

#include <cstdint>
#include <exception>
#include <new>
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

// Where each live entry of the open frames is. Objects, DCs and blocks have 16-bit handles, so
// their places are kept in a table per kind indexed by handle: a call that makes and deletes an
// object per label notes thousands of them at the cost of an array store. Each table has room
// for every handle of its kind from the start, so it never grows; its pages are zero until a
// handle is noted there. Other values (far addresses of procedure instances, few and
// short-lived) are found by searching the frames.
class Places {
 public:
  // Object and DC handles are 4 apart, block handles (selectors) 8; -1: not indexed.
  static int Shift(MadeKind kind) {
    switch (kind) {
      case MadeKind::GdiObject:
      case MadeKind::DeviceContext: return 2;
      case MadeKind::GlobalBlock: return 3;
      default: return -1;
    }
  }
  static bool Indexed(MadeKind kind, DWORD value) { return Shift(kind) >= 0 && value < 0x10000; }

  bool Find(MadeKind kind, DWORD value, Place& place) const {
    const Slot* table = tables_[static_cast<int>(kind)];
    if (!table || !Indexed(kind, value)) return false;
    const Slot& slot = table[value >> Shift(kind)];
    if (slot.frameAfter == 0) return false;
    place = Place{slot.frameAfter - 1, slot.index};
    return true;
  }

  void Set(MadeKind kind, DWORD value, Place place) {
    if (!Indexed(kind, value)) return;
    Slot*& table = tables_[static_cast<int>(kind)];
    if (!table) {
      // Mapped rather than calloc'd: calloc clears whatever part of the heap it reuses, a
      // fault per page, where fresh pages are the kernel's zeros until first written.
      void* pages = mmap(nullptr, (size_t{0x10000} >> Shift(kind)) * sizeof(Slot), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (pages == MAP_FAILED) throw std::bad_alloc();
      table = static_cast<Slot*>(pages);
    }
    table[value >> Shift(kind)] = Slot{place.frame + 1, place.index};
  }

  void Erase(MadeKind kind, DWORD value) {
    Slot* table = tables_[static_cast<int>(kind)];
    if (table && Indexed(kind, value)) table[value >> Shift(kind)].frameAfter = 0;
  }

 private:
  struct Slot {
    uint32_t frameAfter;  // the frame's index plus one; 0: not in an open frame
    uint32_t index;
  };
  Slot* tables_[5] = {};  // the ledger lives as long as the process
};

struct Ledger {
  std::vector<Frame> frames;
  Places where;
  void (*releasers[5])(DWORD, WORD) = {};
};

Ledger& TheLedger() {
  static Ledger& ledger = *new Ledger;
  return ledger;
}

// The place of a live entry: from the table, or for a value it does not index, by a search of
// the frames, newest first.
bool FindPlace(Ledger& l, MadeKind kind, DWORD value, Place& place) {
  if (Places::Indexed(kind, value)) return l.where.Find(kind, value, place);
  for (size_t f = l.frames.size(); f-- > 0;) {
    const std::vector<Entry>& made = l.frames[f].made;
    for (size_t i = made.size(); i-- > 0;)
      if (made[i].alive && made[i].kind == kind && made[i].value == value) {
        place = Place{static_cast<uint32_t>(f), static_cast<uint32_t>(i)};
        return true;
      }
  }
  return false;
}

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
      if (e.alive) l.where.Erase(e.kind, e.value);
    return;
  }
  Frame& parent = l.frames.back();
  size_t index = l.frames.size() - 1;
  for (const Entry& e : frame.made) {
    if (!e.alive) continue;
    l.where.Set(e.kind, e.value, Place{static_cast<uint32_t>(index), static_cast<uint32_t>(parent.made.size())});
    parent.made.push_back(e);
  }
  parent.saves.insert(parent.saves.end(), frame.saves.begin(), frame.saves.end());
}

// In place, so the list keeps its memory for the entries still to come.
void Compact(Ledger& l, size_t index) {
  Frame& frame = l.frames[index];
  size_t kept = 0;
  for (size_t i = 0; i < frame.made.size(); ++i) {
    const Entry e = frame.made[i];
    if (!e.alive) continue;
    l.where.Set(e.kind, e.value, Place{static_cast<uint32_t>(index), static_cast<uint32_t>(kept)});
    frame.made[kept++] = e;
  }
  frame.made.resize(kept);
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
    if (e.alive) l.where.Erase(e.kind, e.value);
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
  l.where.Set(kind, value, Place{static_cast<uint32_t>(l.frames.size() - 1), static_cast<uint32_t>(frame.made.size())});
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
  Place at;
  if (!FindPlace(l, kind, value, at)) return;
  l.where.Erase(kind, value);
  const size_t index = at.frame, place = at.index;
  Frame& frame = l.frames[index];
  // The newest entry going, as when a call makes and deletes a pen per face, leaves the list,
  // with any released ones it uncovers.
  if (place + 1 == frame.made.size()) {
    frame.made.pop_back();
    while (!frame.made.empty() && !frame.made.back().alive) {
      frame.made.pop_back();
      --frame.gone;
    }
    return;
  }
  frame.made[place].alive = false;
  // A call that makes and deletes a font per label keeps its list to what is alive.
  if (++frame.gone > 64 && frame.gone * 2 > frame.made.size()) Compact(l, index);
}

void RegisterReleaser(MadeKind kind, void (*release)(DWORD value, WORD extra)) {
  TheLedger().releasers[static_cast<int>(kind)] = release;
}

}  // namespace win16
