// Module calls: what each one made, and its release when the call ends by an exception.
#include "win16_layer.h"

#include <exception>
#include <unordered_map>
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
  std::vector<Entry> saves;  // saved DC states, few and searched by DC
};

struct Ledger {
  std::vector<Frame> frames;
  // Where each live entry of the open frames is: frame and place.
  std::unordered_map<uint64_t, std::pair<size_t, size_t>> where;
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
  for (auto it = frame.saves.rbegin(); it != frame.saves.rend(); ++it)
    if (it->alive) Release(*it);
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
      if (e.alive) l.where.erase(Key(e.kind, e.value));
    return;
  }
  Frame& parent = l.frames.back();
  size_t index = l.frames.size() - 1;
  for (const Entry& e : frame.made) {
    if (!e.alive) continue;
    l.where[Key(e.kind, e.value)] = {index, parent.made.size()};
    parent.made.push_back(e);
  }
  for (const Entry& e : frame.saves)
    if (e.alive) parent.saves.push_back(e);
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
    if (e.alive) l.where.erase(Key(e.kind, e.value));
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
  l.where[Key(kind, value)] = {l.frames.size() - 1, frame.made.size()};
  frame.made.push_back(Entry{kind, value, extra, true});
}

void NoteGone(MadeKind kind, DWORD value, WORD extra) {
  Ledger& l = TheLedger();
  if (l.frames.empty()) return;
  if (kind == MadeKind::SavedState) {
    for (Frame& frame : l.frames)
      for (Entry& e : frame.saves)
        if (e.value == value && e.extra >= extra) e.alive = false;
    return;
  }
  auto it = l.where.find(Key(kind, value));
  if (it == l.where.end()) return;
  l.frames[it->second.first].made[it->second.second].alive = false;
  l.where.erase(it);
}

void RegisterReleaser(MadeKind kind, void (*release)(DWORD value, WORD extra)) {
  TheLedger().releasers[static_cast<int>(kind)] = release;
}

}  // namespace win16
