// Legend entries: a symbol filled with the entry's brush and its text, on a box of
// legendBoxColor placed by legendPlace.
#include "draw/legend.h"

#include "draw/text.h"
#include "library/services.h"

namespace kdx {

namespace {

// At most 30 characters of an entry are measured and drawn. Both steps pass this same limit, so
// the reserved room matches the output even when the text fills the field without a terminator.
constexpr int16_t kTextField = 30;

enum Arrangement : int16_t { ARRANGE_ROW, ARRANGE_VERTICAL_COLUMN, ARRANGE_COLUMN };

// The corner placements and an explicit position share the last return: they stack horizontal
// entries downward.
Arrangement ArrangementOf(int16_t place) {
  if (place == KDX_LEGEND_TOP || place == KDX_LEGEND_BOTTOM) return ARRANGE_ROW;
  if (place == KDX_LEGEND_LEFT || place == KDX_LEGEND_RIGHT) return ARRANGE_VERTICAL_COLUMN;
  return ARRANGE_COLUMN;
}

const KDXLEGEND* Entries(const KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  return win16::ResolveFar<const KDXLEGEND>(h.legends, static_cast<DWORD>(h.legendCount));
}

// A vertical column asks for the upright extent, which differs from the horizontal one when the
// label font is not TrueType. Measuring and drawing both come through here, so their spacing
// agrees.
int16_t Extent(const KDXINFO& info, const KDXLEGEND& e, Arrangement a) {
  return LabelTextExtent(info, e.text, kTextField, a == ARRANGE_VERTICAL_COLUMN ? 0 : 1);
}

int16_t X(const KDXINFO& info, int16_t units) { return DevicePixels(units, info.resX); }
int16_t Y(const KDXINFO& info, int16_t units) { return DevicePixels(units, info.resY); }

}  // namespace

// Adds up entries along the running direction, each taking symbol cell, gap, text and one spare
// unit, with half a cell between neighbours. With L 24 and extents 50 and 70, sum is 83 + 103 + 12
// = 198: a row is 198 by 24, a vertical column 24 by 198, and a plain column 70 + 24 + 8 = 102 by
// 48. Expects at least one entry, which DrawLegend checks first.
LegendSize MeasureLegend(const KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  Arrangement a = ArrangementOf(h.legendPlace);
  int16_t L = info.labelHeight, third = static_cast<int16_t>(L / 3), half = static_cast<int16_t>(L / 2);
  int16_t n = h.legendCount;
  const KDXLEGEND* entries = Entries(info);
  int32_t sum = 0, widest = 0;
  for (int16_t i = 0; i < n; ++i) {
    int16_t e = Extent(info, entries[i], a);
    sum += e + L + third + 1;
    if (e > widest) widest = e;
  }
  sum += static_cast<int32_t>(n - 1) * half;
  switch (a) {
    case ARRANGE_ROW: return {static_cast<int16_t>(sum), L};
    case ARRANGE_VERTICAL_COLUMN: return {L, static_cast<int16_t>(sum)};
    default: return {static_cast<int16_t>(widest + L + third), static_cast<int16_t>(n * L)};
  }
}

int16_t DrawLegend(KDXINFO& info) {
  const KDXHDR& h = ChartHeader(info);
  if (h.legendPlace == KDX_LEGEND_HIDDEN || h.legendCount <= 0) return 1;
  Arrangement a = ArrangementOf(h.legendPlace);
  LegendSize size = MeasureLegend(info);
  int16_t W = size.width, H = size.height, L = info.labelHeight;
  int16_t third = static_cast<int16_t>(L / 3), half = static_cast<int16_t>(L / 2);
  int16_t right = static_cast<int16_t>(info.chartWidth - W), below = static_cast<int16_t>(info.chartHeight - H);
  int16_t x0, y0;
  switch (h.legendPlace) {
    case KDX_LEGEND_TOP: case KDX_LEGEND_LEFT: case KDX_LEGEND_TOP_LEFT: x0 = 0, y0 = 0; break;
    case KDX_LEGEND_RIGHT: case KDX_LEGEND_TOP_RIGHT: x0 = right, y0 = 0; break;
    case KDX_LEGEND_BOTTOM: case KDX_LEGEND_BOTTOM_LEFT: x0 = 0, y0 = below; break;
    case KDX_LEGEND_BOTTOM_RIGHT: x0 = right, y0 = below; break;
    default: x0 = ChartUnits(h.legendX), y0 = ChartUnits(h.legendY); break;
  }
  // A row's box spans the whole chart width and a vertical column's the whole height; the other
  // placements get a box of just their own size.
  int16_t boxW = a == ARRANGE_ROW ? info.chartWidth : W;
  int16_t boxH = a == ARRANGE_VERTICAL_COLUMN ? info.chartHeight : H;
  // Without a brush only the backing box is skipped; the entries are still drawn.
  if (HBRUSH box = CreateSolidBrush(h.legendBoxColor)) {
    RECT r{X(info, x0), Y(info, y0), X(info, static_cast<int16_t>(x0 + boxW)), Y(info, static_cast<int16_t>(y0 + boxH))};
    FillRect(info.drawDC, &r, box);
    DeleteObject(box);
  }
  if (a == ARRANGE_ROW) {
    // Centres the row: a chart 400 wide and a row of 198 give a pad of 101. A row wider than the
    // chart has a negative pad, which counts as 0, so its first entry stays visible.
    int16_t pad = static_cast<int16_t>((boxW - W) / 2);
    x0 = static_cast<int16_t>(x0 + (pad > 0 ? pad : 0));
  } else if (a == ARRANGE_VERTICAL_COLUMN) {
    int16_t pad = static_cast<int16_t>((boxH - H) / 2);
    // From here y0 is the bottom of the next entry, not its top. With a height of 300 and H 198
    // the pad is 51 and y0 becomes 249. The cap below makes a column that is too tall run off the
    // top.
    y0 = static_cast<int16_t>(y0 + (pad > 0 ? pad : 0) + H);
    if (y0 > boxH) y0 = boxH;  // the column is stacked upward from its bottom
  }
  // The symbol leaves a margin of 4 units on each side of its cell, hence L - 8.
  int16_t sw = X(info, static_cast<int16_t>(L - 8)), sh = Y(info, static_cast<int16_t>(L - 8));
  const KDXLEGEND* entries = Entries(info);
  for (int16_t i = 0; i < h.legendCount; ++i) {
    const KDXLEGEND& entry = entries[i];
    int16_t e = Extent(info, entry, a);
    int16_t left = X(info, static_cast<int16_t>(x0 + 4)), rightEdge = static_cast<int16_t>(left + sw);
    int16_t top, bottom;
    if (a == ARRANGE_VERTICAL_COLUMN) {
      bottom = Y(info, static_cast<int16_t>(y0 - 4));
      top = static_cast<int16_t>(bottom - sh);
    } else {
      top = Y(info, static_cast<int16_t>(y0 + 4));
      bottom = static_cast<int16_t>(top + sh);
    }
    LOGBRUSH fill = entry.fillBrush;
    HPEN pen = CreatePen(PS_SOLID, 0, entry.outlineColor);
    HBRUSH brush = CreateBrushIndirect(&fill);
    // Either handle may be the missing one, so the other is released before leaving. Entries
    // already drawn stay on the chart.
    if (!pen || !brush) {
      if (pen) DeleteObject(pen);
      if (brush) DeleteObject(brush);
      return ErrorBox("Error Creating Pen/Brush to Draw legends");
    }
    HGDIOBJ oldPen = SelectObject(info.drawDC, pen), oldBrush = SelectObject(info.drawDC, brush);
    const POINT symbol[5] = {{left, bottom}, {left, top}, {rightEdge, top}, {rightEdge, bottom}, {left, bottom}};
    Polygon(info.drawDC, symbol, 5);
    SelectObject(info.drawDC, oldPen);
    SelectObject(info.drawDC, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);

    // Passing -1 for both coordinates makes the text centre itself in the box whose edges are set
    // below.
    KDXTEXT r = LabelTextRequest(info, entry.text, kTextField, -1, -1, entry.outlineColor, 1);
    if (a == ARRANGE_VERTICAL_COLUMN) {
      r.horizontal = 0;
      r.boxLeft = x0;
      r.boxRight = static_cast<int16_t>(x0 + L);
      // The text box lies above the symbol cell: with y0 249, L 24, third 8 and an extent of 50 it
      // runs from 167 to 217.
      r.boxBottom = static_cast<int16_t>(y0 - L - third);
      r.boxTop = static_cast<int16_t>(r.boxBottom - e);
    } else {
      r.boxLeft = static_cast<int16_t>(x0 + L + third);
      r.boxRight = static_cast<int16_t>(r.boxLeft + e);
      r.boxTop = y0;
      r.boxBottom = static_cast<int16_t>(y0 + L);
    }
    OutputText(info, r);
    // The step of 24 + 8 + 50 + 12 = 94 moves a vertical column up from 249 to 155. A plain column
    // ignores it and advances by one label height.
    int16_t step = static_cast<int16_t>(L + third + e + half);
    if (a == ARRANGE_VERTICAL_COLUMN) y0 = static_cast<int16_t>(y0 - step);
    else if (a == ARRANGE_ROW) x0 = static_cast<int16_t>(x0 + step);
    else y0 = static_cast<int16_t>(y0 + L);
  }
  return 1;
}

}  // namespace kdx
