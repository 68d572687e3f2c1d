// Titles: centred across the chart, the main title in the free top strip (its upper two thirds
// when a subtitle follows), the subtitle touching its bottom.
#include "draw/titles.h"

#include "draw/text.h"

#include <cstring>

namespace kdx {

namespace {

// Builds the two title requests and outputs them in a fixed order. DrawTitles sends the main title
// first with the address of a local bottom; the value left there becomes the top of the subtitle's
// box. Both requests share TitleRequest, so font, colours and background follow the same rules.
KDXTEXT TitleRequest(const KDXTITLE& t, const char* face, int16_t pointSize, int16_t chartWidth) {
  KDXTEXT r{};
  r.font = t.font;
  // The request starts zeroed and at most 31 characters are copied, so the face name ends in a
  // NUL.
  std::strncpy(r.faceName, face, sizeof r.faceName - 1);
  r.pointSize = pointSize;
  r.text = t.text;
  r.textSize = sizeof t.text;
  r.x = ChartUnits(t.x);
  r.y = ChartUnits(t.y);
  r.boxLeft = 0;
  r.boxRight = chartWidth;
  r.textColor = t.textColor;
  r.backColor = t.backColor;
  r.opaque = t.hasBackground;
  r.bottomOut = nullptr;
  r.horizontal = 1;
  return r;
}

}  // namespace

KDXTEXT MainTitleRequest(const KDXINFO& info, int16_t* bottom) {
  const KDXHDR& h = ChartHeader(info);
  KDXTEXT main = TitleRequest(h.mainTitle, "Arial Bold", 18, info.chartWidth);
  main.boxTop = h.legendPlace == KDX_LEGEND_TOP ? info.labelHeight : 0;
  bool subtitle = TextLength(h.subTitle.text, sizeof h.subTitle.text) > 0;
  // With a free top of 90 units the box ends at 60 when a subtitle follows, else at 90.
  main.boxBottom = subtitle ? static_cast<int16_t>(info.freeTop * 2 / 3) : info.freeTop;
  main.bottomOut = bottom;
  return main;
}

KDXTEXT SubTitleRequest(const KDXINFO& info, int16_t top) {
  KDXTEXT sub = TitleRequest(ChartHeader(info).subTitle, "Arial Italic", 14, info.chartWidth);
  sub.boxTop = sub.boxBottom = top;
  return sub;
}

int16_t DrawTitles(KDXINFO& info) {
  int16_t bottom = 0;
  if (!OutputText(info, MainTitleRequest(info, &bottom))) return 0;
  return OutputText(info, SubTitleRequest(info, bottom));
}

}  // namespace kdx
