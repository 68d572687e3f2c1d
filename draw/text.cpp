// OutputText: make or take the font, measure it, place the text, draw it horizontally, rotated
// (TrueType) or stacked, and put the context back as it was.
#include "draw/text.h"

#include "library/fonts.h"
#include "library/services.h"

#include <cstring>

namespace {

int16_t Scale(int16_t units, int16_t res) { return static_cast<int16_t>(static_cast<int32_t>(units) * res / 200); }

struct Extent {
  int16_t x, y;  // device units along the page's axes
};

Extent TextExtent(const KDXINFO& info, const TEXTMETRIC& tm, const int16_t* widths, const char* text, int16_t n,
                  bool horizontal, bool rotated) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(text);
  int32_t run = 0;
  for (int16_t i = 0; i < n; ++i) run += widths[bytes[i]] - tm.tmOverhang;
  int16_t boldExtra = tm.tmWeight > 400 ? tm.tmOverhang : 0;
  int16_t italicExtra = tm.tmItalic ? widths[' '] : 0;
  run += boldExtra + italicExtra;
  if (horizontal) return {static_cast<int16_t>(run), tm.tmHeight};
  if (rotated)
    return {static_cast<int16_t>(static_cast<int32_t>(tm.tmHeight) * info.logPixelsX / info.logPixelsY),
            static_cast<int16_t>(run * info.logPixelsY / info.logPixelsX)};
  return {static_cast<int16_t>(widths['M'] - tm.tmOverhang + boldExtra + italicExtra),
          static_cast<int16_t>(n * tm.tmAscent)};
}

// The start of the text along one axis: explicit, or centred in the box (never before its edge).
int16_t Place(int16_t at, int16_t boxStart, int16_t boxEnd, int16_t extent, int16_t res) {
  if (at >= 0) return Scale(at, res);
  int16_t size = Scale(static_cast<int16_t>(boxEnd - boxStart + 1), res);
  int16_t pad = static_cast<int16_t>((size - extent) / 2);
  return static_cast<int16_t>(Scale(boxStart, res) + (pad > 0 ? pad : 0));
}

}  // namespace

int16_t TextLength(const char* text, int16_t textSize) {
  return static_cast<int16_t>(strnlen(text, static_cast<size_t>(textSize)));
}

KDXTEXT LabelTextRequest(const KDXINFO& info, const char* text, int16_t textSize, int16_t x, int16_t y,
                         COLORREF color, int16_t horizontal) {
  const KDXHDR& h = ChartHeader(info);
  KDXTEXT t{};
  t.font = 0;
  std::memcpy(t.faceName, h.fontName, sizeof t.faceName);
  t.faceName[sizeof t.faceName - 1] = 0;
  t.pointSize = h.labelPointSize;
  t.text = text;
  t.textSize = textSize;
  t.x = t.boxLeft = t.boxRight = x;
  t.y = t.boxTop = t.boxBottom = y;
  t.textColor = color;
  t.opaque = 0;
  t.bottomOut = nullptr;
  t.horizontal = horizontal;
  return t;
}

int16_t OutputText(KDXINFO& info, const KDXTEXT& r) {
  const KDXHDR& h = ChartHeader(info);
  int16_t widths[256];
  HFONT made = 0;
  HGDIOBJ previous;
  if (r.font) {
    MeasureCharWidths(h.hdc, r.font, 0, 255, widths);
    previous = SelectObject(info.drawDC, r.font);
  } else {
    made = CreateChartFont(info, r.faceName, r.pointSize, 1);
    if (!made) return ErrorBox("Error Creating Font");
    MeasureCharWidths(h.hdc, made, 0, 255, widths);
    previous = SelectObject(info.drawDC, made);
    if (!r.horizontal) {
      SelectObject(info.drawDC, previous);
      DeleteObject(made);
      made = CreateChartFont(info, r.faceName, r.pointSize, 0);
      if (!made) return ErrorBox("Error Creating Vertical Font");
      SelectObject(info.drawDC, made);
    }
  }
  TEXTMETRIC tm;
  MeasureTextMetrics(info.drawDC, r.font ? r.font : made, &tm);
  bool trueType = (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
  bool horizontal = r.horizontal != 0;
  bool rotated = !horizontal && trueType && r.font == 0;
  int16_t n = TextLength(r.text, r.textSize);
  Extent e = TextExtent(info, tm, widths, r.text, n, horizontal, rotated);

  COLORREF oldText = SetTextColor(info.drawDC, r.textColor);
  COLORREF oldBack = 0;
  if (r.opaque) oldBack = SetBkColor(info.drawDC, r.backColor);
  int16_t oldMode = SetBkMode(info.drawDC, r.opaque ? OPAQUE : TRANSPARENT);

  int16_t px = Place(r.x, r.boxLeft, r.boxRight, e.x, info.resX);
  int16_t py = Place(r.y, r.boxTop, r.boxBottom, e.y, info.resY);
  // Rotated text grows upward from its point.
  if (r.y < 0 && rotated) py = static_cast<int16_t>(py + e.y);
  if (horizontal || rotated) {
    if (n > 0) TextOut(info.drawDC, px, py, r.text, n);
  } else {
    for (int16_t i = 0; i < n; ++i) {
      char c = r.text[i];
      // Lower-case letters sit on the descent so the column reads evenly.
      int16_t at = (c >= 'a' && c <= 'z') ? static_cast<int16_t>(py - tm.tmDescent) : py;
      TextOut(info.drawDC, px, at, &r.text[i], 1);
      py = static_cast<int16_t>(py + tm.tmAscent);
    }
  }
  if (r.bottomOut)
    *r.bottomOut = static_cast<int16_t>(static_cast<int32_t>(py + tm.tmHeight) * 200 / info.resY);

  SetTextColor(info.drawDC, oldText);
  if (r.opaque) SetBkColor(info.drawDC, oldBack);
  SetBkMode(info.drawDC, oldMode);
  SelectObject(info.drawDC, previous);
  if (made) DeleteObject(made);
  return 1;
}

int16_t LabelTextExtent(const KDXINFO& info, const char* text, int16_t textSize, int16_t horizontal) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(text);
  int16_t n = TextLength(text, textSize);
  int32_t sum = 0;
  if (horizontal || info.labelTrueType) {
    for (int16_t i = 0; i < n; ++i) sum += info.charWidths[bytes[i]];
  } else {
    sum = static_cast<int32_t>(n) * info.labelAscent;
  }
  return static_cast<int16_t>(sum * 200 / info.resX);
}
