// The kdx command: a host of the KDX library.
#include "tools/kdx/chartfile.h"
#include "tools/kdx/fields.h"

#include "records/kdx.h"
#include "render/showkdx.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kdx demo          print a chart header, a bar and a legend entry as the\n"
               "                         library's initialisers set them\n"
               "       kdx print CHART   print the records a chart file describes\n"
               "       kdx new CHART     write a chart file with the library's defaults\n"
               "       kdx render CHART OUT.png\n"
               "                         draw a chart file on a memory bitmap and write it as PNG\n");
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

void PrintChart(const kdxtool::Chart& chart) {
  const KDXHDR& h = chart.hdr();
  std::printf("KDXHDR\n%s", kdxtool::DescribeRecord(&h, kdxtool::HeaderFields(), 2).c_str());
  for (int16_t i = 0; i < h.barCount; ++i)
    std::printf("KDXBAR %d\n%s", i + 1, kdxtool::DescribeRecord(&chart.bar(i), kdxtool::BarFields(), 2).c_str());
  for (int16_t i = 0; i < h.legendCount; ++i)
    std::printf("KDXLEGEND %d\n%s", i + 1,
                kdxtool::DescribeRecord(&chart.legend(i), kdxtool::LegendFields(), 2).c_str());
}

// Draws the chart onto a bitmap of its own size, as a host window's paint would.
int Render(const kdxtool::Chart& chart, const std::string& out) {
  KDXHDR& h = chart.hdr();
  HDC screen = GetDC(0);
  int16_t resX = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES) * 25 / GetDeviceCaps(screen, HORZSIZE));
  int16_t resY = static_cast<int16_t>(GetDeviceCaps(screen, VERTRES) * 25 / GetDeviceCaps(screen, VERTSIZE));
  if (h.useLogPixels) resX = resY = GetDeviceCaps(screen, LOGPIXELSX);
  int16_t w = static_cast<int16_t>(h.widthMM * 8 * resX / 200), hgt = static_cast<int16_t>(h.heightMM * 8 * resY / 200);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, hgt);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  h.hdc = dc;
  h.originX = h.originY = 0;
  int16_t status = SHOWKDX(chart.header());
  h.hdc = 0;
  SelectObject(dc, old);
  DeleteDC(dc);
  std::string error;
  bool written = status == 0 && win16::WritePng(win16::GetBitmapPixels(bitmap), out, &error);
  DeleteObject(bitmap);
  if (status != 0) {
    std::fprintf(stderr, "kdx: SHOWKDX returned %d; nothing written\n", status);
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "kdx: cannot write %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: %dx%d pixels, %d faces recorded\n", out.c_str(), w, hgt, h.positionCount);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  win16::SetTaskName("KDXTOOL");
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "demo") return Demo();
  try {
    if (command == "render" && argc == 4) return Render(*kdxtool::LoadChartFile(argv[2]), argv[3]);
    if (argc != 3) return Usage();
    if (command == "print") {
      PrintChart(*kdxtool::LoadChartFile(argv[2]));
      return 0;
    }
    if (command == "new") {
      kdxtool::SaveChartFile(kdxtool::Chart(0, 0), argv[2]);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kdx: %s\n", e.what());
    return 1;
  }
  return Usage();
}
