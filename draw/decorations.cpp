// Value labels beside their markers or centred on the box's ends; descriptions plain or in a
// callout box that points at the bar.
#include "draw/decorations.h"

#include "draw/bars.h"
#include "draw/text.h"
#include "model/projection.h"

#include <cstdio>
#include <cstring>

namespace kdx {

namespace {

// Turns a box of the drawing table into text requests for its values and its bar's description.
// The request builders find an anchor on the bar, project it, and allow for the text's extent and
// the label height; the Draw functions pass the result to OutputText. Projected points have y
// upwards from the axis origin, and a horizontal text hangs down from its point, so text placed
// above something is raised by one label height. DrawBoxFace asks for value labels after each
// face, while descriptions follow once the boxes of a depth class are drawn.
constexpr int16_t kLabelField = 10;  // bytes of a label text in the bar record
constexpr int16_t kLabelBuffer = 20;

// Open and close labels also need a marker of positive length, since BuildBoxTable makes no box
// for one without. DrawBoxFace casts a box kind straight to LabelType, so the two enumerations
// must keep matching numbers.
bool LabelWanted(const KDXBAR& b, LabelType t) {
  switch (t) {
    case LABEL_OPEN: return (b.labelFlags & KDX_LABEL_OPEN) && b.openLength > 0;
    case LABEL_CLOSE: return (b.labelFlags & KDX_LABEL_CLOSE) && b.closeLength > 0;
    case LABEL_LOW: return (b.labelFlags & KDX_LABEL_LOW) != 0;
    default: return (b.labelFlags & KDX_LABEL_HIGH) != 0;  // LABEL_HIGH
  }
}

// The host's label, or the value as "%d" when the label is empty.
void LabelText(const KDXBAR& b, LabelType t, char* buffer) {
  const char* field = t == LABEL_OPEN ? b.openLabel : t == LABEL_CLOSE ? b.closeLabel : t == LABEL_LOW ? b.lowLabel : b.highLabel;
  int16_t value = t == LABEL_OPEN ? b.open : t == LABEL_CLOSE ? b.close : t == LABEL_LOW ? b.low : b.high;
  // The length is counted within the field's 10 bytes, so the copy and its NUL fit the 20-byte
  // buffer. A printed 16-bit value needs 6 characters at most.
  int16_t n = TextLength(field, kLabelField);
  if (n > 0) {
    std::memcpy(buffer, field, static_cast<size_t>(n));
    buffer[n] = 0;
    return;
  }
  std::snprintf(buffer, kLabelBuffer, "%d", value);
}

POINT Projected(KDXINFO& info, int16_t x, int16_t y, int16_t z) {
  POINT p;
  ProjectPoint(info, POINT3D{x, y, z}, p);
  return p;
}

// Division truncates towards zero: 5 gives 2 and -5 gives -2.
int16_t Half(int16_t v) { return static_cast<int16_t>(v / 2); }

}  // namespace

// Returns false, leaving the request untouched, when the bar does not want this label. The
// caller's text buffer must hold kLabelBuffer bytes. Shifts by extent and label height are made
// after projection, so the viewing angle does not distort them.
bool ValueLabelRequest(KDXINFO& info, int16_t index, LabelType t, char* text, KDXTEXT& request) {
  const KDXBOX& box = info.boxes[index];
  const KDXHDR& h = ChartHeader(info);
  const KDXBAR& b = ChartBars(h)[box.bar];
  if (!LabelWanted(b, t)) return false;
  LabelText(b, t, text);
  int16_t x = box.x, y = box.y, z = box.z, w = box.width, hgt = box.height, L = info.labelHeight;
  POINT p;
  int16_t horizontal = h.barAxis == 0 ? 1 : 0;
  int16_t e = LabelTextExtent(info, text, kLabelBuffer, horizontal);
  if (horizontal) {
    switch (t) {
      // An open label ends at its marker's right edge and a close label starts at its marker's
      // left edge, so they extend in opposite directions.
      case LABEL_OPEN: p = Projected(info, static_cast<int16_t>(x + w), static_cast<int16_t>(y + hgt), z), p.x -= e, p.y += L; break;
      case LABEL_CLOSE: p = Projected(info, x, static_cast<int16_t>(y + hgt), z), p.y += L; break;
      case LABEL_LOW: p = Projected(info, static_cast<int16_t>(x + Half(w)), y, z), p.x -= Half(e); break;
      // With no tilt, a box at x 100 and y 0, 40 wide and 200 high, with a text extent of 30 and a
      // label height of 30, puts the text at x 100 + 20 - 15 = 105 and its top at 230, resting on
      // the box's top edge.
      default: p = Projected(info, static_cast<int16_t>(x + Half(w)), static_cast<int16_t>(y + hgt), z), p.x -= Half(e), p.y += L; break;  // LABEL_HIGH
    }
  } else {
    bool rises = info.labelTrueType != 0;  // rotated text grows upward, a stacked column down
    switch (t) {
      case LABEL_OPEN:
        p = Projected(info, static_cast<int16_t>(x + w), static_cast<int16_t>(y + hgt), z);
        // Both text styles cover the same span, from the box's top down to e below it: rising text
        // starts at the lower end, a stacked column at the upper.
        if (rises) p.y -= e;
        break;
      case LABEL_CLOSE:
        p = Projected(info, static_cast<int16_t>(x + w), y, z);
        // The span here runs from the box's lower edge up to e above it, so it is the stacked
        // column that needs the shift.
        if (!rises) p.y += e;
        break;
      case LABEL_LOW:
        p = Projected(info, x, static_cast<int16_t>(y + Half(hgt)), z);
        // The column of text is one label height wide and has to end at the box's left edge; the
        // high label starts at the right edge and needs no such shift.
        p.x -= L;
        // Centres the text on the box. With a middle of 120 and an extent of 30, rising text
        // starts at 105 and a stacked column at 135, both covering 105 to 135.
        p.y = static_cast<int16_t>(rises ? p.y - Half(e) : p.y + Half(e));
        break;
      default:  // LABEL_HIGH
        p = Projected(info, static_cast<int16_t>(x + w), static_cast<int16_t>(y + Half(hgt)), z);
        p.y = static_cast<int16_t>(rises ? p.y - Half(e) : p.y + Half(e));
        break;
    }
  }
  // A label left of or above the chart is centred on a box of one point at its anchor.
  request = LabelTextRequest(info, text, kLabelBuffer, static_cast<int16_t>(info.axisOriginX + p.x),
                             static_cast<int16_t>(info.axisOriginY - p.y), b.labelTextColor, horizontal);
  return true;
}

int16_t DrawValueLabel(KDXINFO& info, int16_t index, LabelType t) {
  char text[kLabelBuffer];
  KDXTEXT request;
  // An unwanted label counts as success, so 1 is returned without drawing.
  if (!ValueLabelRequest(info, index, t, text, request)) return 1;
  return OutputText(info, request);
}

namespace {

constexpr int16_t kDescriptionField = 30;

// The bar end the callout points at, projected.
POINT CalloutAnchor(KDXINFO& info, const KDXBARLAYOUT& l, bool low) {
  const KDXHDR& h = ChartHeader(info);
  int16_t ax, ay;
  if (h.barAxis == 0) {
    ax = static_cast<int16_t>(l.x + l.width);
    ay = low ? l.y : static_cast<int16_t>(l.y + l.height);
  } else {
    ay = static_cast<int16_t>(l.y + l.height);
    ax = low ? l.x : static_cast<int16_t>(l.x + l.width);
  }
  return Projected(info, ax, ay, l.z);
}

POINT CalloutText(const KDXINFO& info, POINT q) {
  // The text starts 8 inside the callout's left edge at 50 and level with its top edge. These
  // offsets are tied to the corners in DrawCallout and must change with them.
  return POINT{static_cast<int16_t>(q.x + 58), static_cast<int16_t>(q.y + 50 + info.labelHeight)};
}

POINT CalloutTextPoint(KDXINFO& info, const KDXBARLAYOUT& l, bool low) { return CalloutText(info, CalloutAnchor(info, l, low)); }

// Draws the callout box and returns the projected text point.
POINT DrawCallout(KDXINFO& info, const KDXBAR& b, const KDXBARLAYOUT& l, bool low, int16_t e) {
  POINT q = CalloutAnchor(info, l, low);
  int16_t L = info.labelHeight;
  HBRUSH brush = CreateSolidBrush(b.descBackColor);
  HPEN pen = CreatePen(PS_SOLID, 0, b.descTextColor);
  // If the pen or brush could not be made, the polygon is drawn with whatever the DC already
  // holds, and the matching restore and delete are skipped.
  HGDIOBJ oldPen = pen ? SelectObject(info.drawDC, pen) : 0;
  HGDIOBJ oldBrush = brush ? SelectObject(info.drawDC, brush) : 0;
  // The outline runs from the tip at the bar to the box, round it, and back to the tip from 100
  // along its lower edge. For a tip at (100, 200), a label height of 30 and an extent of 80, the
  // box spans 150 to 246 across and 250 to 280 up; the text runs from 158 to 238, leaving 8 on
  // each side.
  const POINT chart[7] = {{q.x, q.y},
                          {static_cast<int16_t>(q.x + 50), static_cast<int16_t>(q.y + 50)},
                          {static_cast<int16_t>(q.x + 50), static_cast<int16_t>(q.y + 50 + L)},
                          {static_cast<int16_t>(q.x + 66 + e), static_cast<int16_t>(q.y + 50 + L)},
                          {static_cast<int16_t>(q.x + 66 + e), static_cast<int16_t>(q.y + 50)},
                          {static_cast<int16_t>(q.x + 100), static_cast<int16_t>(q.y + 50)},
                          {q.x, q.y}};
  POINT device[7];
  for (int i = 0; i < 7; ++i) device[i] = ToDevice(info, chart[i]);
  Polygon(info.drawDC, device, 7);
  // The old objects are selected again before the new ones are deleted, because a pen or brush
  // must not be deleted while the DC uses it.
  if (brush) SelectObject(info.drawDC, oldBrush);
  if (pen) SelectObject(info.drawDC, oldPen);
  if (brush) DeleteObject(brush);
  if (pen) DeleteObject(pen);
  return CalloutText(info, q);
}

}  // namespace

namespace {

// The callout box is drawn only when `drawCallout` is set; the text point is the same.
bool Description(KDXINFO& info, int16_t index, bool drawCallout, KDXTEXT& request) {
  const KDXBOX& box = info.boxes[index];
  const KDXHDR& h = ChartHeader(info);
  const KDXBAR& b = ChartBars(h)[box.bar];
  const KDXBARLAYOUT& l = BarLayouts(info, h.barCount)[box.bar];
  // Any place but the high end is taken as the low end, which is what the bar dialog stores.
  bool low = b.descPlace != 0;
  // A bar split at the axis has two body boxes, and just the one holding the chosen end carries
  // the description, so it appears once per bar. Marker boxes do not qualify.
  bool holdsEnd = box.kind == BOX_WHOLE_BODY || box.kind == (low ? BOX_LOWER_PART : BOX_UPPER_PART);
  if (!holdsEnd || TextLength(b.description, kDescriptionField) == 0) return false;
  int16_t L = info.labelHeight;
  // A value label at the same end takes one label height, so the description moves out by that
  // much more to clear it.
  bool lowLabel = (b.labelFlags & 1) != 0, highLabel = (b.labelFlags & 2) != 0;
  int16_t horizontal = 1;
  POINT q;
  if (b.useDescBox) {
    int16_t e = LabelTextExtent(info, b.description, kDescriptionField, 1);
    q = drawCallout ? DrawCallout(info, b, l, low, e) : CalloutTextPoint(info, l, low);
  } else if (h.barAxis == 0) {
    int16_t e = LabelTextExtent(info, b.description, kDescriptionField, 1);
    // Centred on the whole bar, here before projection: x 100, width 40 and extent 60 give 90.
    int16_t tx = static_cast<int16_t>(Half(l.width) + l.x - Half(e));
    int16_t ty = l.y;
    // For a bar from 0 to 200 with a label height of 30, the description's top is at 230, or at
    // 260 when the high label already fills 200 to 230.
    if (!low) ty = static_cast<int16_t>(ty + l.height + L + (highLabel ? L : 0));
    else if (lowLabel) ty = static_cast<int16_t>(ty - L);
    q = Projected(info, tx, ty, l.z);
  } else if (info.labelTrueType) {
    horizontal = 0;
    int16_t e = LabelTextExtent(info, b.description, kDescriptionField, 0);
    // Rotated text grows upwards, so it starts half its extent below the bar's middle.
    int16_t ty = static_cast<int16_t>(Half(l.height) + l.y - Half(e));
    int16_t tx = low ? static_cast<int16_t>(l.x - L - (lowLabel ? L : 0))
                     : static_cast<int16_t>(l.x + l.width + (highLabel ? L : 0));
    q = Projected(info, tx, ty, l.z);
  } else {
    int16_t e = LabelTextExtent(info, b.description, kDescriptionField, 1);
    // Without a TrueType font the description stays horizontal beside the bar. Its point is the
    // top of the text, so half a label height is added: a middle of 120 and a height of 30 give
    // 135.
    int16_t ty = static_cast<int16_t>(Half(l.height) + l.y + Half(L));
    // Horizontal text needs its full extent to the left of the bar, where the rotated form needs
    // one label height.
    int16_t tx = low ? static_cast<int16_t>(l.x - e - (lowLabel ? L : 0))
                     : static_cast<int16_t>(l.x + l.width + (highLabel ? L : 0));
    q = Projected(info, tx, ty, l.z);
  }
  request = LabelTextRequest(info, b.description, kDescriptionField, static_cast<int16_t>(info.axisOriginX + q.x),
                             static_cast<int16_t>(info.axisOriginY - q.y), b.descTextColor, horizontal);
  return true;
}

}  // namespace

bool DescriptionRequest(KDXINFO& info, int16_t index, KDXTEXT& request) {
  // Nothing is painted, but the request equals the one DrawDescription uses, because both take the
  // same path to the text point.
  return Description(info, index, false, request);
}

int16_t DrawDescription(KDXINFO& info, int16_t index) {
  KDXTEXT request;
  // Any callout is painted inside this call, before OutputText, so its fill lies under the text. A
  // box with no description to show returns 1.
  if (!Description(info, index, true, request)) return 1;
  return OutputText(info, request);
}

}  // namespace kdx
