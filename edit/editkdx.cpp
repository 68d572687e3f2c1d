// EDITKDX: save every record the dialogs can change, run the main dialog, keep or restore.
#include "edit/KDX_DLG.h"
#include "edit/plumbing.h"
#include "kdx/kdx.h"
#include "library/services.h"

namespace kdx {

namespace {

constexpr int16_t kSaveBlocks = 7;

struct SavedRecord {
  FARPTR where;
  DWORD bytes;  // 32 bits, so an array too large for one block is seen as such
};

// The seven records in their order: header, bars, X axis, Y axis, main title, subtitle, legends.
void Records(FARPTR header, const KDXHDR& h, SavedRecord* out) {
  out[0] = {header, sizeof(KDXHDR)};
  out[1] = {h.bars, static_cast<DWORD>((h.barCount > 0 ? h.barCount : 0) * sizeof(KDXBAR))};
  out[2] = {FarAdd(header, offsetof(KDXHDR, axisH)), sizeof(KDXAXIS)};
  out[3] = {FarAdd(header, offsetof(KDXHDR, axisV)), sizeof(KDXAXIS)};
  out[4] = {FarAdd(header, offsetof(KDXHDR, mainTitle)), sizeof(KDXTITLE)};
  out[5] = {FarAdd(header, offsetof(KDXHDR, subTitle)), sizeof(KDXTITLE)};
  out[6] = {h.legends, static_cast<DWORD>((h.legendCount > 0 ? h.legendCount : 0) * sizeof(KDXLEGEND))};
}

void FreeBlocks(FARPTR* blocks, int16_t count) {
  for (int16_t i = 0; i < count; ++i) FreeGlobal(blocks[i]);
}

int16_t EditChart(FARPTR header) {
  FARPTR info = AllocGlobal(sizeof(KDXINFO));
  if (!info) {
    MessageBox(0, "Error Allocating Information Block", nullptr, MB_OK);
    return KDX_EDIT_NO_MEMORY;
  }
  win16::ResolveFar<KDXINFO>(info)->header = header;
  SavedRecord records[kSaveBlocks];
  Records(header, *win16::ResolveFar<KDXHDR>(header), records);
  FARPTR saved[kSaveBlocks];
  for (int16_t i = 0; i < kSaveBlocks; ++i) {
    // A save block is one byte longer than its record and must fit one segment.
    saved[i] = records[i].bytes < 0xFFFF ? SaveBlock(records[i].where, static_cast<WORD>(records[i].bytes)) : 0;
    if (!saved[i]) {
      FreeBlocks(saved, i);
      FreeGlobal(info);
      MessageBox(0, "Error Allocating Save Memory Block", nullptr, MB_OK);
      return KDX_EDIT_NO_MEMORY;
    }
  }
  int16_t result = RunDialog(IDD_HEADER, DLGHEADER, info);
  if (result == KDX_EDIT_CANCELLED) {
    // The arrays go back through the pointers and counts of the header as just restored.
    RestoreBlock(saved[0], header, sizeof(KDXHDR));
    Records(header, *win16::ResolveFar<KDXHDR>(header), records);
    for (int16_t i = 1; i < kSaveBlocks; ++i) RestoreBlock(saved[i], records[i].where, static_cast<WORD>(records[i].bytes));
  } else {
    FreeBlocks(saved, kSaveBlocks);
  }
  FreeGlobal(info);
  return result;
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t EDITKDX(FARPTR header) { return win16::CallModule(EditChart, header); }
