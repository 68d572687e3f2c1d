// The kdx command: a host of the KDX library.
#include "tools/kdx/fields.h"

#include "records/kdx.h"
#include "win16_layer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kdx demo      print a chart header, a bar and a legend entry as the library's\n"
               "                     initialisers set them\n");
  return 2;
}

// A host keeps its records in global memory and hands KDX far pointers to them.
FARPTR NewRecord(DWORD size) {
  HGLOBAL block = GlobalAlloc(GHND, size);
  return block ? GlobalLock(block) : 0;
}

void FreeRecord(FARPTR record) {
  HGLOBAL block = LOWORD(GlobalHandle(SELECTOROF(record)));
  GlobalUnlock(block);
  GlobalFree(block);
}

int Demo() {
  FARPTR header = NewRecord(sizeof(KDXHDR));
  FARPTR bar = NewRecord(sizeof(KDXBAR));
  FARPTR legend = NewRecord(sizeof(KDXLEGEND));
  if (!header || !bar || !legend) {
    std::fprintf(stderr, "kdx: out of global memory\n");
    return 1;
  }
  INITKDXHDR(header);
  INITKDX(bar);
  INITKDXLEGEND(legend);
  std::printf("KDXHDR (%zu bytes)\n%s\n", sizeof(KDXHDR),
              kdxtool::DescribeRecord(win16::ResolveFar<KDXHDR>(header), kdxtool::HeaderFields(), 2).c_str());
  std::printf("KDXBAR (%zu bytes)\n%s\n", sizeof(KDXBAR),
              kdxtool::DescribeRecord(win16::ResolveFar<KDXBAR>(bar), kdxtool::BarFields(), 2).c_str());
  std::printf("KDXLEGEND (%zu bytes)\n%s", sizeof(KDXLEGEND),
              kdxtool::DescribeRecord(win16::ResolveFar<KDXLEGEND>(legend), kdxtool::LegendFields(), 2).c_str());
  FreeRecord(legend);
  FreeRecord(bar);
  FreeRecord(header);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  win16::SetTaskName("KDXTOOL");
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "demo") return Demo();
  return Usage();
}
