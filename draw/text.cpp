// OutputText: make or take the font, measure it, place the text, draw it horizontally, rotated
// (TrueType) or stacked, and put the context back as it was.
#include "draw/text.h"

#include "draw/fonts.h"
#include "library/services.h"

#include <cstring>

namespace kdx {

namespace {

// The start of the text along one axis: explicit, or centred in the box (never before its edge).
int16_t Place(int16_t at, int16_t boxStart, int16_t boxEnd, int16_t extent, int16_t res) {
  if (at >= 0) return DevicePixels(at, res);
  // Box edges are inclusive chart units, hence the + 1, while extent is already in pixels. A box
  // of 100 pixels and a text of 60 give a pad of 20; a text of 130 gives -15, which counts as 0.
  int16_t size = DevicePixels(static_cast<int16_t>(boxEnd - boxStart + 1), res);
  int16_t pad = static_cast<int16_t>((size - extent) / 2);
  return static_cast<int16_t>(DevicePixels(boxStart, res) + (pad > 0 ? pad : 0));
}

}  // namespace

// The text may fill its field without a terminator. textSize must not be negative, as the cast
// would turn it into a huge limit.
int16_t TextLength(const char* text, int16_t textSize) {
  return static_cast<int16_t>(strnlen(text, static_cast<size_t>(textSize)));
}

// Builds a request in the label font, with the box collapsed onto the point. A caller passing a
// negative coordinate must set that axis's box edges before OutputText. Only the pointer to the
// text is kept, so the text must outlive the request.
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

// Computes positions only and draws nothing; extents and calls are in device pixels, the bottom in
// chart units. widths must cover all 256 codes, since any byte of the text can index it.
void PlanText(const KDXINFO& info, const KDXTEXT& r, const TEXTMETRIC& tm, const int16_t* widths, KDXTEXTPLAN& plan) {
  bool trueType = (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
  bool horizontal = r.horizontal != 0;
  // A font supplied by the caller is never treated as rotated, so its vertical text is stacked.
  bool rotated = !horizontal && trueType && r.font == 0;
  int16_t n = TextLength(r.text, r.textSize);
  if (n > 64) n = 64;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(r.text);
  int32_t run = 0;
  // The overhang is taken off every character and added back once for bold: widths 7 and 9 with
  // overhang 1 give 14, or 15 in bold.
  for (int16_t i = 0; i < n; ++i) run += widths[bytes[i]] - tm.tmOverhang;
  int16_t boldExtra = tm.tmWeight > 400 ? tm.tmOverhang : 0;
  int16_t italicExtra = tm.tmItalic ? widths[static_cast<BYTE>(' ')] : 0;
  run += boldExtra + italicExtra;
  plan.rotated = rotated;
  plan.stacked = !horizontal && !rotated;
  if (horizontal) {
    plan.extentX = static_cast<int16_t>(run);
    plan.extentY = tm.tmHeight;
  } else if (rotated) {
    // The run was measured horizontally, so turning it swaps the axes and rescales for unequal
    // resolutions. At 96 by 72 dots per inch, a height of 12 becomes 16 across and a run of 40
    // becomes 30 down.
    plan.extentX = static_cast<int16_t>(static_cast<int32_t>(tm.tmHeight) * info.logPixelsX / info.logPixelsY);
    plan.extentY = static_cast<int16_t>(run * info.logPixelsY / info.logPixelsX);
  } else {
    plan.extentX = static_cast<int16_t>(widths[static_cast<BYTE>('M')] - tm.tmOverhang + boldExtra + italicExtra);
    plan.extentY = static_cast<int16_t>(n * tm.tmAscent);
  }
  int16_t px = Place(r.x, r.boxLeft, r.boxRight, plan.extentX, info.resX);
  int16_t py = Place(r.y, r.boxTop, r.boxBottom, plan.extentY, info.resY);
  // Rotated text grows upward from its point.
  if (r.y < 0 && rotated) py = static_cast<int16_t>(py + plan.extentY);
  plan.callCount = 0;
  if (!plan.stacked) {
    // Empty text yields no call, yet the bottom is still computed.
    if (n > 0) plan.calls[plan.callCount++] = KDXTEXTPLAN::Call{px, py, 0, n};
  } else {
    for (int16_t i = 0; i < n; ++i) {
      char c = r.text[i];
      // Lower-case letters sit on the descent so the column reads evenly.
      int16_t at = (c >= 'a' && c <= 'z') ? static_cast<int16_t>(py - tm.tmDescent) : py;
      plan.calls[plan.callCount++] = KDXTEXTPLAN::Call{px, at, i, 1};
      py = static_cast<int16_t>(py + tm.tmAscent);
    }
  }
  plan.bottom = ChartUnitsOfPixels(py + tm.tmHeight, info.resY);
}

int16_t OutputText(KDXINFO& info, const KDXTEXT& r) {
  const KDXHDR& h = ChartHeader(info);
  int16_t widths[256];
  HFONT made = 0;
  HGDIOBJ previous;
  // The caller's font is used as it is and never deleted here; only a font in `made` is.
  if (r.font) {
    MeasureCharWidths(h.hdc, r.font, 0, 255, widths);
    previous = SelectObject(info.drawDC, r.font);
  } else {
    // Widths come from a horizontal font even for vertical text, because PlanText starts from a
    // horizontal run. The font is then replaced by its upright version.
    made = CreateChartFont(info, r.faceName, r.pointSize, 1);
    if (!made) return ErrorBox("Error Creating Font");
    MeasureCharWidths(h.hdc, made, 0, 255, widths);
    previous = SelectObject(info.drawDC, made);
    if (!r.horizontal) {
      // The font must leave the context before it is deleted, and `previous` keeps the context's
      // original font for the end.
      SelectObject(info.drawDC, previous);
      DeleteObject(made);
      made = CreateChartFont(info, r.faceName, r.pointSize, 0);
      if (!made) return ErrorBox("Error Creating Vertical Font");
      SelectObject(info.drawDC, made);
    }
  }
  TEXTMETRIC tm;
  // Metrics are read from the font that will draw, so if the vertical request fell back to a font
  // that is not TrueType, PlanText stacks the text.
  MeasureTextMetrics(info.drawDC, r.font ? r.font : made, &tm);
  KDXTEXTPLAN plan;
  PlanText(info, r, tm, widths, plan);

  COLORREF oldText = SetTextColor(info.drawDC, r.textColor);
  COLORREF oldBack = 0;
  if (r.opaque) oldBack = SetBkColor(info.drawDC, r.backColor);
  int16_t oldMode = SetBkMode(info.drawDC, r.opaque ? OPAQUE : TRANSPARENT);
  for (int16_t i = 0; i < plan.callCount; ++i) {
    const KDXTEXTPLAN::Call& c = plan.calls[i];
    TextOut(info.drawDC, c.x, c.y, r.text + c.first, c.count);
  }
  if (r.bottomOut) *r.bottomOut = plan.bottom;
  SetTextColor(info.drawDC, oldText);
  if (r.opaque) SetBkColor(info.drawDC, oldBack);
  SetBkMode(info.drawDC, oldMode);
  SelectObject(info.drawDC, previous);
  if (made) DeleteObject(made);
  return 1;
}

// Gives the length along the writing direction in chart units. Horizontal and TrueType text sums
// the cached widths; otherwise characters are stacked, so 5 of them at an ascent of 10 take 50
// pixels before conversion.
int16_t LabelTextExtent(const KDXINFO& info, const char* text, int16_t textSize, int16_t horizontal) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(text);
  int16_t n = TextLength(text, textSize);
  int32_t sum = 0;
  if (horizontal || info.labelTrueType) {
    for (int16_t i = 0; i < n; ++i) sum += info.charWidths[bytes[i]];
  } else {
    sum = static_cast<int32_t>(n) * info.labelAscent;
  }
  return ChartUnitsOfPixels(sum, info.resX);
}

}  // namespace kdx
