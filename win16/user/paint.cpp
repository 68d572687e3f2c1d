// Drawing of modal windows and their controls in the Windows 3.1 look, through GDI calls only,
// and the screen bits saved under a modal window while it is up.
#include "win16/gdi/display.h"
#include "win16/user/window.h"

#include "win16_gdi.h"

#include <algorithm>
#include <map>

namespace win16::user {
namespace {

// The default system colours of Windows 3.1.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kActiveCaption = RGB(0, 0, 128);
constexpr COLORREF kGrayText = RGB(128, 128, 128);

// The box is in screen coordinates, already clipped by OnScreen. The pixels are stored row by row
// from the top with no padding, so a box of 100 by 50 holds 5000 of them; RestoreUnder relies on
// that layout.
struct Saved {
  gdi::Box box;
  std::vector<uint32_t> pixels;
};

// The map is allocated once and never deleted, so no destructor runs for it at program exit.
std::map<HWND, Saved>& SavedBits() {
  static std::map<HWND, Saved>& saved = *new std::map<HWND, Saved>;
  return saved;
}

// A box that lies wholly off the screen comes back inverted, not empty: on a screen 640 wide,
// 700..800 becomes left 700, right 640. Callers have to allow for right < left and bottom < top.
gdi::Box OnScreen(const gdi::Box& b) {
  gdi::Surface& s = gdi::ScreenSurface();
  return gdi::Box{std::max<int32_t>(b.left, 0), std::max<int32_t>(b.top, 0), std::min<int32_t>(b.right, s.width),
                  std::min<int32_t>(b.bottom, s.height)};
}

// The right and bottom edges are exclusive, as FillRect has them. The brush is passed directly and
// never selected into the DC, so it can be deleted at once.
void Fill(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  RECT rect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// FrameRect draws a border one pixel thick inside the rectangle, so the last column is r - 1 and
// the last row b - 1.
void Frame(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  RECT rect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  FrameRect(dc, &rect, brush);
  DeleteObject(brush);
}

// LineTo leaves out the end point, so a line from x 1 to cx - 1 covers 1 to cx - 2. The callers'
// coordinates count on this. The old pen goes back before the new one is deleted, because a pen
// must not be deleted while it is selected.
void Line(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveTo(dc, static_cast<int16_t>(x0), static_cast<int16_t>(y0));
  LineTo(dc, static_cast<int16_t>(x1), static_cast<int16_t>(y1));
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The dotted focus rectangle: every other pixel.
void FocusRect(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b) {
  for (int32_t x = l; x < r; x += 2) {
    SetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(t), kBlack);
    // r and b are exclusive, hence the - 1 for the bottom row here and the right column below.
    SetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(b - 1), kBlack);
  }
  for (int32_t y = t; y < b; y += 2) {
    SetPixel(dc, static_cast<int16_t>(l), static_cast<int16_t>(y), kBlack);
    SetPixel(dc, static_cast<int16_t>(r - 1), static_cast<int16_t>(y), kBlack);
  }
}

// The outline falls within l..r - 1 and t..b - 1. Passing the same colour for fill and outline
// gives a solid shape, which is how the radio dot is made.
void Shape(HDC dc, COLORREF fill, COLORREF outline, bool ellipse, int32_t l, int32_t t, int32_t r, int32_t b) {
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, outline);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (ellipse) {
    Ellipse(dc, static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b));
  } else {
    Rectangle(dc, static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b));
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// It holds the dialog by reference, so a Label must not outlive that window's data; here it is
// built as a temporary for a single Draw call.
struct Label {
  const Window& dialog;
  std::string text;
  COLORREF color;
};

int16_t LabelHeight(const Window& dialog) { return static_cast<int16_t>(dialog.baseY); }

void Draw(HDC dc, const Label& label, int32_t x, int32_t y, bool prefix = true) {
  DrawLabel(dc, label.dialog, label.text, label.color, x, y, prefix);
}

// The dialog supplies the font and base units for its controls' text. A control whose parent has
// no window data stands in for its own dialog, so callers always get a usable reference.
const Window& DialogOf(const Window& control) {
  Window* d = FindWindowData(control.parent);
  return d ? *d : control;
}

// The thick border follows the focus among push buttons. With OK as the default button and the
// focus on Cancel, Cancel is thick and OK thin; when the focus moves to an edit field, or to
// another window, OK is thick again.
bool IsDefaultLook(HWND control, const Window& w) {
  HWND focus = GetFocus();
  Window* f = FindWindowData(focus);
  bool focusOnPush = f && f->parent == w.parent &&
                     (IsButtonKind(*f, BS_PUSHBUTTON) || IsButtonKind(*f, BS_DEFPUSHBUTTON));
  return focusOnPush ? focus == control : IsButtonKind(w, BS_DEFPUSHBUTTON);
}

void PaintPushButton(HDC dc, HWND control, const Window& w, int32_t cx, int32_t cy) {
  const Window& dialog = DialogOf(w);
  bool thick = IsDefaultLook(control, w);
  Fill(dc, 0, 0, cx, cy, kFace);
  // Black border with the corner pixels left out, a second line for the default button.
  Line(dc, 1, 0, cx - 1, 0, kBlack);
  Line(dc, 1, cy - 1, cx - 1, cy - 1, kBlack);
  Line(dc, 0, 1, 0, cy - 1, kBlack);
  Line(dc, cx - 1, 1, cx - 1, cy - 1, kBlack);
  // The number of border pixels the bevel must clear: 1 for the plain outline, 2 once the default
  // button's second frame is drawn.
  int32_t in = 1;
  if (thick) {
    Frame(dc, 1, 1, cx - 1, cy - 1, kBlack);
    in = 2;
  }
  if (w.pushed) {
    // A pressed button gets a single shadow line along the top and left and no highlight, which
    // makes it look sunken.
    Line(dc, in, in, cx - in, in, kShadow);
    Line(dc, in, in, in, cy - in, kShadow);
  } else {
    // The raised bevel is two pixels deep. With cx 60, cy 20 and in 1, the white rows are y 1 and
    // 2 and the shadow rows y 18 and 17. The shadow is drawn after the white, so it takes the
    // shared pixels at the top right and bottom left corners.
    for (int32_t k = 0; k < 2; ++k) {
      Line(dc, in + k, in + k, cx - in - k, in + k, kWhite);
      Line(dc, in + k, in + k, in + k, cy - in - k, kWhite);
      Line(dc, in + k, cy - in - 1 - k, cx - in - k, cy - in - 1 - k, kShadow);
      Line(dc, cx - in - 1 - k, in + k, cx - in - 1 - k, cy - in - k, kShadow);
    }
  }
  int32_t tw = LabelWidth(dialog, w.title), th = LabelHeight(dialog);
  // The label moves one pixel right and down while the button is pressed, and the focus rectangle
  // moves with it because it is placed from tx and ty.
  int32_t tx = (cx - tw) / 2 + (w.pushed ? 1 : 0), ty = (cy - th) / 2 + (w.pushed ? 1 : 0);
  Draw(dc, Label{dialog, w.title, (w.style & WS_DISABLED) ? kGrayText : kBlack}, tx, ty);
  if (GetFocus() == control) FocusRect(dc, tx - 2, ty, tx + tw + 2, ty + th);
}

void PaintCheckOrRadio(HDC dc, HWND control, const Window& w, int32_t cx, int32_t cy, bool radio) {
  const Window& dialog = DialogOf(w);
  int32_t size = radio ? 12 : 13;
  // Only the box and the label are erased, so a neighbour's overlapping rectangle keeps its box.
  Fill(dc, 0, 0, std::min<int32_t>(cx, size + 4 + LabelWidth(dialog, w.title) + 2), cy, kWhite);
  int32_t top = (cy - size) / 2;
  COLORREF ink = (w.style & WS_DISABLED) ? kGrayText : kBlack;
  if (radio) {
    Shape(dc, kWhite, ink, true, 0, top, size, top + size);
    // The dot is inset three pixels on each side, which leaves 6 of the 12.
    if (w.check) Shape(dc, ink, ink, true, 3, top + 3, size - 3, top + size - 3);
  } else {
    Shape(dc, kWhite, ink, false, 0, top, size, top + size);
    if (w.check) {
      // The cross stays inside the outline. In a box of 13 the outline is at 0 and 12, and both
      // diagonals cover 1 to 11, since the end point of a line is not drawn. That is why the
      // second one starts at size - 2 but ends at 0.
      Line(dc, 1, top + 1, size - 1, top + size - 1, ink);
      Line(dc, size - 2, top + 1, 0, top + size - 1, ink);
    }
  }
  int32_t tx = size + 4, th = LabelHeight(dialog), ty = (cy - th) / 2;
  Draw(dc, Label{dialog, w.title, ink}, tx, ty);
  if (GetFocus() == control) {
    int32_t tw = LabelWidth(dialog, w.title);
    // The rectangle is cut to the control at the top, right and bottom, so a long label or a low
    // control still shows a closed outline.
    FocusRect(dc, tx - 1, std::max<int32_t>(ty - 1, 0), std::min<int32_t>(tx + tw + 1, cx), std::min<int32_t>(ty + th + 1, cy));
  }
}

void PaintGroupBox(HDC dc, const Window& w, int32_t cx, int32_t cy) {
  const Window& dialog = DialogOf(w);
  int32_t th = LabelHeight(dialog);
  // The frame starts at half the label's height so that its top line runs through the middle of
  // the title. The interior is not erased, so whatever is already painted there stays.
  Frame(dc, 0, th / 2, cx, cy, kBlack);
  if (w.title.empty()) return;
  int32_t tw = LabelWidth(dialog, w.title);
  // Clears the piece of the top line behind the title, with two pixels to spare on either side of
  // the text, which starts at x 8.
  Fill(dc, 6, 0, std::min<int32_t>(8 + tw + 2, cx), th, kWhite);
  Draw(dc, Label{dialog, w.title, (w.style & WS_DISABLED) ? kGrayText : kBlack}, 8, 0);
}

void PaintStatic(HDC dc, const Window& w, int32_t cx, int32_t cy) {
  const Window& dialog = DialogOf(w);
  Fill(dc, 0, 0, cx, cy, kWhite);
  // The low four bits hold one type value, not separate flags, so they are compared as a whole.
  // Types not handled below are drawn as left-aligned text.
  DWORD align = w.style & 0x0F;
  if (align == SS_BLACKFRAME) return Frame(dc, 0, 0, cx, cy, kBlack);
  if (align == SS_BLACKRECT) return Fill(dc, 0, 0, cx, cy, kBlack);
  int32_t tw = LabelWidth(dialog, w.title, !(w.style & SS_NOPREFIX));
  // x goes negative when the text is wider than the control: centring 60 pixels in 50 gives -5, so
  // both ends are cut alike.
  int32_t x = align == SS_CENTER ? (cx - tw) / 2 : align == SS_RIGHT ? cx - tw : 0;
  Draw(dc, Label{dialog, w.title, (w.style & WS_DISABLED) ? kGrayText : kBlack}, x, 0, !(w.style & SS_NOPREFIX));
}

// The dialog font's character widths and overhang: a run's extent is its characters' widths less
// the overhang each of them carries, plus one overhang, as TEXTMETRIC describes tmOverhang.
struct CharWidths {
  int16_t width[256];
  int32_t overhang;
  // The cast to BYTE keeps characters above 127 from becoming negative indexes where char is
  // signed.
  int32_t Step(char c) const { return width[static_cast<BYTE>(c)] - overhang; }
};

// Without a font every character counts as baseX wide with no overhang, so the caret can still be
// placed. The font is selected just for the measuring, and the DC gets its old one back.
CharWidths MeasureCharWidths(HDC dc, const Window& dialog) {
  CharWidths m{};
  if (!dialog.font) {
    std::fill(std::begin(m.width), std::end(m.width), dialog.baseX);
    return m;
  }
  HGDIOBJ old = SelectObject(dc, dialog.font);
  TEXTMETRIC tm{};
  // If the call fails the widths are zero. The loops in PaintEdit still end, as they are also
  // bounded by the text's length or the caret.
  if (!GetCharWidth(dc, 0, 255, m.width)) std::fill(std::begin(m.width), std::end(m.width), int16_t{0});
  if (GetTextMetrics(dc, &tm)) m.overhang = tm.tmOverhang;
  SelectObject(dc, old);
  return m;
}

// One line of the field, never split at a newline: a single-line edit shows every byte in its row.
void DrawEditText(HDC dc, const Window& dialog, const char* text, size_t count, COLORREF color, int32_t x, int32_t y) {
  if (!dialog.font || count == 0) return;
  HGDIOBJ old = SelectObject(dc, dialog.font);
  // Transparent mode keeps the text from painting over the selection band that PaintEdit fills
  // first.
  int16_t oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(dc, color);
  // TextOut takes a 16-bit count, so the length is capped at 32767 to keep it from turning
  // negative.
  TextOut(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), text, static_cast<int16_t>(std::min<size_t>(count, 0x7FFF)));
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
}

// Each character's width is taken once, so painting is linear in the text's length however far
// the field is scrolled.
void PaintEdit(HDC dc, HWND control, const Window& w, int32_t cx, int32_t cy) {
  const Window& dialog = DialogOf(w);
  Fill(dc, 0, 0, cx, cy, kWhite);
  if (w.style & WS_BORDER) Frame(dc, 0, 0, cx, cy, kBlack);
  int32_t th = LabelHeight(dialog);
  // The text starts three pixels in, and y is at least 1 so that a low field does not put its text
  // on the top border line.
  int32_t x = 3, y = std::max<int32_t>((cy - th) / 2, 1);
  const std::string& text = w.title;
  // The stored caret may lie beyond the end of the text, so it is clamped before it bounds the
  // loops below.
  const size_t caret = std::min(w.caret, text.size());
  const CharWidths widths = MeasureCharWidths(dc, dialog);
  // Turns a sum of steps into a drawn width by adding the one overhang a run carries; an empty run
  // has none. The sums are 64-bit so that very long text cannot overflow them.
  auto extent = [&](int64_t steps, bool empty) { return empty ? int64_t{0} : steps + widths.overhang; };
  // Scrolled horizontally so the caret stays in view: the first character is the leftmost from
  // which the text up to the caret fits.
  int64_t toCaret = 0;
  for (size_t i = 0; i < caret; ++i) toCaret += widths.Step(text[i]);
  // With cx 50, characters 8 wide, no overhang and the caret after the tenth, toCaret is 80.
  // Characters are dropped until 3 + 80 - beforeFirst is at most 47, which happens at 40, so first
  // is 5 and the caret lands at x 43.
  size_t first = 0;
  int64_t beforeFirst = 0;
  while (first < caret && x + extent(toCaret - beforeFirst, false) > cx - 3) beforeFirst += widths.Step(text[first++]);
  // What lies past the right edge is clipped away, so it is neither measured nor drawn.
  size_t end = first;
  // The character that crosses the right edge is still counted, so it shows in part. In the
  // example above, six characters are taken: the sixth starts at 43 and runs to 51.
  int64_t shownSteps = 0;
  while (end < text.size() && x + shownSteps < cx) shownSteps += widths.Step(text[end++]);
  bool focused = GetFocus() == control;
  if (focused && w.selectAll && !text.empty()) {
    // The band stops at cx - 1, and at cy - 1 below, so it does not cover the right and bottom
    // border lines.
    int64_t right = std::min<int64_t>(x + extent(shownSteps, end == first), cx - 1);
    Fill(dc, x, y, static_cast<int32_t>(right), std::min<int32_t>(y + th, cy - 1), kActiveCaption);
    DrawEditText(dc, dialog, text.data() + first, end - first, kWhite, x, y);
  } else {
    DrawEditText(dc, dialog, text.data() + first, end - first, (w.style & WS_DISABLED) ? kGrayText : kBlack, x, y);
  }
  // The caret is a line one pixel wide, drawn when the field has the focus and its text is not
  // selected as a whole. With no characters between first and the caret, it stands at the left
  // margin.
  if (focused && !w.selectAll) {
    int32_t cxCaret = static_cast<int32_t>(x + extent(toCaret - beforeFirst, caret == first));
    Line(dc, cxCaret, y, cxCaret, std::min<int32_t>(y + th, cy - 1), kBlack);
  }
}

void PaintSwatch(HDC dc, HWND control, const Window& w, int32_t cx, int32_t cy) {
  Fill(dc, 0, 0, cx, cy, kWhite);
  if (w.selected) Frame(dc, 0, 0, cx, cy, kBlack), Frame(dc, 1, 1, cx - 1, cy - 1, kBlack);
  // The colour is inset two pixels to leave room for the double frame of a selected swatch.
  Shape(dc, w.color, kShadow, false, 2, 2, cx - 2, cy - 2);
  if (GetFocus() == control) FocusRect(dc, 0, 0, cx, cy);
}

// Dispatches on the window's kind and, for buttons, on the style. The early returns come before
// the DC is obtained, so no path leaves without releasing it.
void PaintControl(HWND control) {
  Window* w = FindWindowData(control);
  if (!w || !(w->style & WS_VISIBLE)) return;
  gdi::Box box = ScreenBox(control);
  int32_t cx = box.right - box.left, cy = box.bottom - box.top;
  if (cx <= 0 || cy <= 0) return;
  // A window DC has its origin at the control's outer corner, so the painters work from 0, 0 to
  // cx, cy and draw their own borders.
  HDC dc = GetWindowDC(control);
  switch (w->kind) {
    case WindowKind::Button:
      switch (ButtonStyle(*w)) {
        case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON: PaintPushButton(dc, control, *w, cx, cy); break;
        case BS_GROUPBOX: PaintGroupBox(dc, *w, cx, cy); break;
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: PaintCheckOrRadio(dc, control, *w, cx, cy, true); break;
        // Any button style not listed above is drawn as a check box.
        default: PaintCheckOrRadio(dc, control, *w, cx, cy, false); break;
      }
      break;
    case WindowKind::Edit: PaintEdit(dc, control, *w, cx, cy); break;
    case WindowKind::Static: PaintStatic(dc, *w, cx, cy); break;
    case WindowKind::Swatch: PaintSwatch(dc, control, *w, cx, cy); break;
    default: break;
  }
  ReleaseDC(control, dc);
}

// Message box icons as simple vector shapes in a 32-pixel square.
void PaintIcon(HDC dc, UINT type, int32_t x, int32_t y) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: {
      POINT octagon[8];
      // The corners of a 32-pixel square, each cut off by 10 pixels, listed in order around the
      // edge as Polygon needs them.
      const int16_t k[8][2] = {{10, 0}, {22, 0}, {32, 10}, {32, 22}, {22, 32}, {10, 32}, {0, 22}, {0, 10}};
      for (int i = 0; i < 8; ++i)
        octagon[i] = POINT{static_cast<int16_t>(x + k[i][0]), static_cast<int16_t>(y + k[i][1])};
      HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      // The black pen is a stock object, so it is deselected afterwards but not deleted.
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
      Polygon(dc, octagon, 8);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
      Fill(dc, x + 7, y + 14, x + 26, y + 19, kWhite);
      break;
    }
    case MB_ICONQUESTION:
    case MB_ICONASTERISK: {
      bool question = (type & MB_ICONMASK) == MB_ICONQUESTION;
      Shape(dc, question ? kWhite : RGB(0, 0, 255), kBlack, true, x, y, x + 32, y + 32);
      COLORREF ink = question ? RGB(0, 0, 128) : kWhite;
      if (question) {
        // The question mark is built up in layers: a solid ellipse, a white hole that makes it a
        // ring, a white patch that opens the ring at the lower left, then the stem and the dot.
        // The order matters, as each layer covers part of the one before.
        Shape(dc, ink, ink, true, x + 10, y + 5, x + 22, y + 15);
        Shape(dc, kWhite, kWhite, true, x + 13, y + 8, x + 19, y + 12);
        Fill(dc, x + 10, y + 10, x + 14, y + 12, kWhite);
        Fill(dc, x + 14, y + 14, x + 18, y + 21, ink);
        Fill(dc, x + 14, y + 23, x + 18, y + 27, ink);
      } else {
        Fill(dc, x + 14, y + 6, x + 18, y + 10, ink);
        Fill(dc, x + 14, y + 12, x + 18, y + 26, ink);
      }
      break;
    }
    case MB_ICONEXCLAMATION: {
      POINT triangle[3] = {{static_cast<int16_t>(x + 16), static_cast<int16_t>(y)},
                           {static_cast<int16_t>(x + 32), static_cast<int16_t>(y + 30)},
                           {static_cast<int16_t>(x), static_cast<int16_t>(y + 30)}};
      HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
      Polygon(dc, triangle, 3);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
      Fill(dc, x + 15, y + 9, x + 18, y + 21, kBlack);
      Fill(dc, x + 15, y + 24, x + 18, y + 27, kBlack);
      break;
    }
    default:
      break;
  }
}

// The position comes from the window handle, but the title, style, font and base units come from
// w. PaintHostFrame depends on this when it passes an altered copy.
void PaintFrame(HWND window, const Window& w, bool active) {
  gdi::Box box = ScreenBox(window);
  int32_t cx = box.right - box.left, cy = box.bottom - box.top;
  COLORREF band = active ? kActiveCaption : kWhite;
  HDC dc = GetWindowDC(window);
  Frame(dc, 0, 0, cx, cy, kBlack);
  if (w.dialogFrame) {
    // Rings 1 and 2 take the caption's colour, between the black rings 0 and 3, so the border is
    // four pixels thick.
    for (int32_t k = 1; k < 3; ++k) Frame(dc, k, k, cx - k, cy - k, band);
    Frame(dc, 3, 3, cx - 3, cy - 3, kBlack);
  } else if (w.style & WS_THICKFRAME) {
    // The sizing border: a grey band inside the outline.
    for (int32_t k = 1; k < 3; ++k) Frame(dc, k, k, cx - k, cy - k, kFace);
    Frame(dc, 3, 3, cx - 3, cy - 3, kBlack);
  }
  // The first pixel inside the border: 4 after the four rings above, 1 after the plain outline.
  int32_t f = (w.dialogFrame || (w.style & WS_THICKFRAME)) ? 4 : 1;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared;
  // testing for nonzero would give a caption to a window that merely has a border.
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    // The band is 18 rows high with a black line under it: with f at 4 it fills rows 4 to 21 and
    // the line is row 22.
    Fill(dc, f, f, cx - f, f + 18, band);
    Line(dc, f, f + 18, cx - f, f + 18, kBlack);
    if (w.style & WS_SYSMENU) {
      // The system-menu box: a grey square holding a bar with its shadow.
      Fill(dc, f, f, f + 18, f + 18, kFace);
      Line(dc, f + 18, f, f + 18, f + 18, kBlack);
      Fill(dc, f + 4, f + 7, f + 15, f + 10, kWhite);
      Frame(dc, f + 3, f + 6, f + 15, f + 10, kBlack);
      Line(dc, f + 4, f + 10, f + 16, f + 10, kShadow);
    }
    // The title is measured and drawn without prefix handling, and is centred on the full window
    // width, not on what the system-menu box leaves free.
    int32_t tw = LabelWidth(w, w.title, false);
    Draw(dc, Label{w, w.title, active ? kWhite : kBlack}, (cx - tw) / 2, f + (18 - w.baseY) / 2, false);
  }
  ReleaseDC(window, dc);
}

}  // namespace

void PaintTopLevel(HWND window) {
  Window* w = FindWindowData(window);
  if (!w) return;
  // Only the window at the top of the modal stack gets the active caption colour.
  PaintFrame(window, *w, !ModalStack().empty() && ModalStack().back() == window);
  HDC dc = GetDC(window);
  RECT client;
  GetClientRect(window, &client);
  // The client area is erased before the icon and the controls go on top, so this must stay ahead
  // of both.
  Fill(dc, 0, 0, client.right, client.bottom, kWhite);
  if (w->modal == ModalKind::MessageBox) PaintIcon(dc, w->boxType, 18, 16);
  ReleaseDC(window, dc);
  // The first child is on top of its siblings, so the last is painted first (a group box
  // under the buttons it frames).
  std::vector<HWND> children = FindWindowData(window)->children;
  // This walks a copy of the child list, so it does not depend on the window's own vector staying
  // unchanged during painting.
  for (auto it = children.rbegin(); it != children.rend(); ++it) PaintControl(*it);
}

void PaintHostFrame(HWND window) {
  Window* w = FindWindowData(window);
  if (!w) return;
  // The caption is written in the system's dialog face, which a host window has not made.
  Window captioned = *w;
  // The font is set on the copy, so the host window's own data keeps its values. It is made anew
  // for each call and deleted once the frame is drawn.
  captioned.font = CreateDialogFont("MS Sans Serif", 8);
  MeasureBaseUnits(captioned.font, &captioned.baseX, &captioned.baseY);
  // A host's window is the active one until a modal window covers it.
  PaintFrame(window, captioned, ModalStack().empty());
  if (captioned.font) DeleteObject(captioned.font);
}

// Reads the screen as it is now, so it has to run before the window is first painted; otherwise
// the window's own pixels would be saved. A second call for the same window replaces the first
// copy.
void SaveUnder(HWND window) {
  gdi::Box box = OnScreen(ScreenBox(window));
  Saved saved{box, {}};
  gdi::Surface& s = gdi::ScreenSurface();
  // A box off the bottom gives no rows, and one off the side gives empty rows, because the end of
  // a row is never taken to the left of its start.
  for (int32_t y = box.top; y < box.bottom; ++y)
    saved.pixels.insert(saved.pixels.end(), s.Row(y) + box.left, s.Row(y) + std::max(box.left, box.right));
  SavedBits()[window] = std::move(saved);
}

void RestoreUnder(HWND window) {
  auto it = SavedBits().find(window);
  if (it == SavedBits().end()) return;
  const Saved& saved = it->second;
  gdi::Surface& s = gdi::ScreenSurface();
  gdi::Box box = saved.box;
  size_t width = static_cast<size_t>(std::max(box.right - box.left, 0));
  // The screen may have a different size than when the bits were saved. If the box no longer fits,
  // or the pixel count does not match it, nothing is copied, which avoids writing outside the
  // surface.
  if (box.bottom <= s.height && box.right <= s.width && saved.pixels.size() == width * (box.bottom - box.top)) {
    for (int32_t y = box.top; y < box.bottom; ++y)
      std::copy_n(saved.pixels.data() + (y - box.top) * width, width, s.Row(y) + box.left);
  }
  // The entry is removed whether or not it was copied back, so a second call does nothing. The
  // reference saved is invalid from here on.
  SavedBits().erase(it);
}

// Forgets the saved bits without drawing them; with no entry for the window, nothing happens.
void DropUnder(HWND window) { SavedBits().erase(window); }

}  // namespace win16::user
