// The three initialisers: library defaults for a header, a bar and a legend entry.
#include "kdx/kdx.h"

#include "win16_layer.h"

#include <cstring>

namespace kdx {

namespace {

constexpr UINT kSolid = 0;  // BS_SOLID

// Copies the default text with its NUL; the bytes after it keep what they held.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
  static_assert(N > 0);
  std::memcpy(field, text, std::strlen(text) + 1);
}

// Style and colour only: the hatch word is left as it was, which a solid brush ignores.
void SetSolidBrush(LOGBRUSH& brush, COLORREF color) {
  brush.lbStyle = kSolid;
  brush.lbColor = color;
}

void InitTitle(KDXTITLE& t, const char* text) {
  SetText(t.text, text);
  t.x = -1;
  t.y = -1;
  t.textColor = 0x000000FF;
  t.hasBackground = 0;
  t.backColor = 0x00FFFF00;
  t.font = 0;
}

void InitAxis(KDXAXIS& a, COLORREF lineColor, const char* title) {
  a.showLine = 1;
  a.origin = 0;
  a.maximum = 100;
  a.minimum = 0;
  a.lineColor = lineColor;
  a.depth = -1;
  a.majorStep = 20;
  a.minorStep = 10;
  a.majorMarkerLength = 4;
  a.minorMarkerLength = 2;
  a.majorMarkerColor = 0x00FFFF00;
  a.minorMarkerColor = 0x00FFFF00;
  a.printValues = 1;
  SetText(a.title, title);
  a.titleX = -1;
  a.titleY = -1;
  a.titleColor = 0x0000FFFF;
  a.titleFont = 0;
}

}  // namespace

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t INITKDXHDR(FARPTR header) {
  KDXHDR& h = *win16::ResolveFar<KDXHDR>(header);
  h.hdc = 0;
  h.reserved = 0;
  h.copyToTarget = 1;
  h.keepBitmap = 0;
  h.useLogPixels = 0;
  h.originX = 0;
  h.originY = 0;
  h.widthMM = 150;
  h.heightMM = 130;
  h.barAxis = 0;
  h.viewAngleH = 20;
  h.viewAngleV = 25;
  h.marginLeft = 20;
  h.marginRight = 15;
  h.marginTop = 30;
  h.marginBottom = 25;
  h.clearBackground = 1;
  h.chartBackColor = 0x00000000;
  h.barBackColor = 0x00FF0000;
  h.labelPointSize = 10;
  SetText(h.fontName, "Arial");
  InitTitle(h.mainTitle, "High-Low Bar Graph");
  InitTitle(h.subTitle, "");
  InitAxis(h.axisH, 0x00F0F0F0, "Position");
  InitAxis(h.axisV, 0x00FFFFFF, "Value");
  h.labelCallback = 0;
  h.barCount = 0;
  h.bars = 0;
  h.legendPlace = 4;
  h.legendX = 0;
  h.legendY = 0;
  h.legendBoxColor = 0x00FF0000;
  h.legendCount = 0;
  h.legends = 0;
  // The block of an earlier drawing is dropped, not freed: it stays the host's.
  h.positions = 0;
  h.positionCount = 0;
  return 1;
}

int16_t INITKDX(FARPTR bar) {
  KDXBAR& b = *win16::ResolveFar<KDXBAR>(bar);
  b.position = 0;
  b.low = 0;
  b.high = 0;
  b.open = 0;
  b.close = 0;
  b.z = 3;
  b.openLength = 2;
  b.closeLength = 2;
  b.openWidth = 1;
  b.closeWidth = 1;
  SetSolidBrush(b.frontBrush, 0x00F0F0F0);
  SetSolidBrush(b.sideBrush, 0x00F0F0F0);
  b.outlineColor = 0x00000000;
  b.solid = 1;
  b.shadow = 0;
  b.width = 6;
  b.depth = 6;
  SetText(b.description, "");
  b.descPlace = 0;
  b.descTextColor = 0x00FFFFFF;
  b.useDescBox = 1;
  b.descBackColor = 0x000000FF;
  b.labelFlags = 15;
  b.lowLabel[0] = 0;
  b.highLabel[0] = 0;
  b.openLabel[0] = 0;
  b.closeLabel[0] = 0;
  b.labelTextColor = 0x00FFFFFF;
  return 1;
}

int16_t INITKDXLEGEND(FARPTR legend) {
  KDXLEGEND& l = *win16::ResolveFar<KDXLEGEND>(legend);
  SetText(l.text, "");
  l.outlineColor = 0x00FFFFFF;
  SetSolidBrush(l.fillBrush, 0x00F0F0F0);
  return 1;
}
