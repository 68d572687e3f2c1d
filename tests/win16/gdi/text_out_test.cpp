// TextOut and ExtTextOut on a memory DC: where the ink and the cells land for each alignment,
// rotated text, opaque and transparent modes, clipping and scaled mappings.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace win16::test {
namespace {

constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kCell = RGB(255, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);

// The escapement is in tenths of a degree, anticlockwise, so 900 is a quarter turn. A negative
// height asks for that character height without the internal leading, which is why the tests take
// the cell height from tmHeight and not from the number they pass.
HFONT MakeFont(const char* face, int16_t height, int16_t escapement = 0) {
  return CreateFont(height, 0, escapement, 0, 0, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, face);
}

// The bounds start inside out, so the first pixel found sets all four sides, and left stays
// greater than right if none is found. A lone pixel at x 30 gives left 30 and right 31.
struct Bounds {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // right, bottom exclusive
  bool empty() const { return left > right; }
};

// Where pixels other than the paper lie; `only` narrows it to one colour.
Bounds Painted(const Canvas& canvas, COLORREF only = 0xFFFFFFFF) {
  Pixels p = canvas.pixels();
  Bounds b;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      COLORREF c = p.at(x, y);
      // The default for only can't be a real colour, since RGB leaves the top byte zero; it means
      // that any pixel other than paper counts.
      if (c == kPaper || (only != 0xFFFFFFFF && c != only)) continue;
      b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
    }
  }
  return b;
}

// A canvas with a font selected, black text on red cells.
class TextCanvas : public Canvas {
 public:
  TextCanvas(const char* face, int16_t height, int16_t escapement = 0, int16_t size = 200)
      : Canvas(size, size), font_(MakeFont(face, height, escapement)) {
    // The base class is built before the members, so its DC is there to select into. The metrics
    // are read last because they describe whichever font is selected at that moment.
    previous_ = SelectObject(dc(), font_);
    SetTextColor(dc(), kInk);
    SetBkColor(dc(), kCell);
    GetTextMetrics(dc(), &tm_);
  }
  // This body runs before the Canvas destructor, so the DC is still there to take its old font
  // back. Only then is the font free to be deleted.
  ~TextCanvas() {
    SelectObject(dc(), previous_);
    DeleteObject(font_);
  }
  const TEXTMETRIC& tm() const { return tm_; }
  // GetTextExtent packs the width into the low word and the height into the high word. The width
  // is in logical units, so it depends on the DC's mapping as well as its font.
  int extent(const char* text) const { return LOWORD(GetTextExtent(dc(), text, static_cast<int16_t>(std::strlen(text)))); }

 private:
  HFONT font_;
  HGDIOBJ previous_;
  TEXTMETRIC tm_{};
};

TEST(TextOut, OpaqueModePaintsExactlyTheCells) {
  TextCanvas canvas("Arial", -20);
  EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);  // the default
  ASSERT_TRUE(TextOut(canvas.dc(), 30, 40, "Chart", 5));
  Bounds b = Painted(canvas);
  int cx = canvas.extent("Chart"), cy = canvas.tm().tmHeight;
  EXPECT_EQ(b.left, 30);
  EXPECT_EQ(b.top, 40);
  EXPECT_EQ(b.right, 30 + cx);
  EXPECT_EQ(b.bottom, 40 + cy);
  int ink = canvas.Count(kInk), cells = canvas.Count(kCell);
  EXPECT_GT(ink, 0);
  // The sum only works out if each pixel is exactly one of the two colours. Smoothed glyph edges
  // would add blended pixels that neither count includes.
  EXPECT_EQ(ink + cells, cx * cy);  // every pixel of the cells is ink or background
}

TEST(TextOut, TransparentModeLeavesTheBackground) {
  TextCanvas canvas("Arial", -20);
  SetBkMode(canvas.dc(), TRANSPARENT);
  TextOut(canvas.dc(), 30, 40, "Chart", 5);
  EXPECT_EQ(canvas.Count(kCell), 0);
  EXPECT_GT(canvas.Count(kInk), 0);
  Bounds ink = Painted(canvas, kInk);
  EXPECT_GE(ink.left, 30);
  EXPECT_GE(ink.top, 40);
  EXPECT_LE(ink.bottom, 40 + canvas.tm().tmHeight);
}

TEST(TextOut, AlignmentMovesTheCellsAroundThePoint) {
  struct Case {
    const char* name;
    UINT align;
    int along;  // the run's left end from the point, in halves of the extent: 0, -1, -2
    int down;   // 0 top, 1 bottom, 2 baseline
  };
  const Case cases[] = {{"left top", TA_LEFT | TA_TOP, 0, 0},        {"right top", TA_RIGHT | TA_TOP, -2, 0},
                        {"center top", TA_CENTER | TA_TOP, -1, 0},   {"left bottom", TA_LEFT | TA_BOTTOM, 0, 1},
                        {"left baseline", TA_LEFT | TA_BASELINE, 0, 2}, {"right baseline", TA_RIGHT | TA_BASELINE, -2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextCanvas canvas("Arial", -20);
    SetTextAlign(canvas.dc(), c.align);
    TextOut(canvas.dc(), 100, 100, "Value", 5);
    int cx = canvas.extent("Value");
    const TEXTMETRIC& tm = canvas.tm();
    // Centring divides whole numbers and drops the half: an extent of 47 moves the run left by 23,
    // to x 77.
    int left = 100 + (c.along == -2 ? -cx : c.along == -1 ? -cx / 2 : 0);
    // Bottom alignment lifts the cell by its full height. Baseline alignment lifts it by the
    // ascent alone, so the descent hangs below y 100.
    int top = 100 - (c.down == 1 ? tm.tmHeight : c.down == 2 ? tm.tmAscent : 0);
    Bounds b = Painted(canvas);
    EXPECT_EQ(b.left, left);
    EXPECT_EQ(b.top, top);
    EXPECT_EQ(b.right, left + cx);
    EXPECT_EQ(b.bottom, top + tm.tmHeight);
  }
}

TEST(TextOut, UpdateCpWritesOnFromTheCurrentPosition) {
  TextCanvas canvas("Arial", -20);
  // With TA_UPDATECP the text starts at the current position, so this move and not the TextOut
  // arguments decides where the run begins.
  MoveTo(canvas.dc(), 10, 20);
  SetTextAlign(canvas.dc(), TA_UPDATECP);
  TextOut(canvas.dc(), 150, 150, "AB", 2);  // the point is ignored
  int ab = canvas.extent("AB");
  // The position comes back packed, x in the low word and y in the high word. Each run moves x on
  // by its own extent and leaves y alone.
  EXPECT_EQ(GetCurrentPosition(canvas.dc()), MAKELONG(10 + ab, 20));
  TextOut(canvas.dc(), 0, 0, "CD", 2);
  EXPECT_EQ(GetCurrentPosition(canvas.dc()), MAKELONG(10 + ab + canvas.extent("CD"), 20));
  Bounds b = Painted(canvas);
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.right, 10 + ab + canvas.extent("CD"));
}

TEST(TextOut, RotatedTextRisesFromItsPoint) {
  TextCanvas canvas("Arial", -20, 900);
  SetBkMode(canvas.dc(), TRANSPARENT);
  TextOut(canvas.dc(), 60, 170, "Hello", 5);
  Bounds text = Painted(canvas, kInk);
  // The extent is still measured along the text, so after the quarter turn it is the height of the
  // column, and tmHeight is its width.
  int run = canvas.extent("Hello");
  // The cell's top-left is now its lower-left: the text stands right of x and above y.
  EXPECT_GE(text.left, 60);
  EXPECT_LE(text.right, 60 + canvas.tm().tmHeight);
  EXPECT_LE(text.bottom, 170);
  EXPECT_GE(text.top, 170 - run);
  EXPECT_GT(text.bottom - text.top, 2 * (text.right - text.left));  // a column, not a row
  // Opaque cells fill exactly the rotated cell.
  canvas.Clear(kPaper);
  SetBkMode(canvas.dc(), OPAQUE);
  TextOut(canvas.dc(), 60, 170, "Hello", 5);
  Bounds cell = Painted(canvas);
  EXPECT_EQ(cell.left, 60);
  EXPECT_EQ(cell.bottom, 170);
  EXPECT_EQ(cell.right - cell.left, canvas.tm().tmHeight);
  EXPECT_EQ(cell.bottom - cell.top, run);
  // It reads upward: the first letter lies at the bottom.
  canvas.Clear(kPaper);
  SetBkMode(canvas.dc(), TRANSPARENT);
  TextOut(canvas.dc(), 60, 170, "H", 1);
  Bounds first = Painted(canvas, kInk);
  EXPECT_GE(first.top, 170 - canvas.extent("H"));
  // The bounds in text are from the first, transparent drawing of the whole word. A lone "H" must
  // begin below the middle of that column, which fails if the text reads downward.
  EXPECT_GT(first.top, text.top + run / 2);
}

// The bitmap face ignores the escapement of 900: the word stays wider than it is high, and its ink
// lies below its point rather than above it.
TEST(TextOut, RasterFacesDrawUnrotated) {
  TextCanvas canvas("System", -16, 900);
  SetBkMode(canvas.dc(), TRANSPARENT);
  TextOut(canvas.dc(), 20, 100, "Hello", 5);
  Bounds text = Painted(canvas, kInk);
  EXPECT_GT(text.right - text.left, text.bottom - text.top);
  EXPECT_GE(text.top, 100);
}

TEST(TextOut, ClipRegionCutsTheText) {
  TextCanvas canvas("Arial", -24);
  IntersectClipRect(canvas.dc(), 0, 0, 60, 200);
  TextOut(canvas.dc(), 10, 50, "WWWWWW", 6);
  Bounds b = Painted(canvas);
  EXPECT_EQ(b.left, 10);
  // The cells would run on past x 60, but the clip's right side is exclusive, so x 59 is the last
  // column painted.
  EXPECT_EQ(b.right, 60);
  // A complex clip: a slot cut out of the middle.
  canvas.Clear(kPaper);
  // A region of 0 removes the clip. Without this the slot would be cut from the old clip, and
  // everything from x 60 on would stay blocked.
  SelectClipRgn(canvas.dc(), 0);
  ExcludeClipRect(canvas.dc(), 20, 0, 30, 200);
  TextOut(canvas.dc(), 10, 50, "WWWWWW", 6);
  Pixels p = canvas.pixels();
  for (int y = 0; y < p.height; ++y)
    for (int x = 20; x < 30; ++x) ASSERT_EQ(p.at(x, y), kPaper) << x << "," << y;
  EXPECT_GT(canvas.Count(kInk), 0);
}

// Glyphs inside a box clip are painted whole, the others cut span by span; both must paint what
// the same box painted pixel by pixel does (as a complex region, with a far corner added).
TEST(TextOut, BoxClipPaintsAsTheSameBoxTestedPixelByPixel) {
  struct Case {
    const char* name;
    int16_t x, y, escapement;
  };
  const Case cases[] = {
      {"inside", 40, 60, 0},     {"cut on the left", 15, 60, 0},  {"cut on the right", 120, 60, 0},
      {"cut at the top", 40, 25, 0}, {"cut at the bottom", 40, 150, 0}, {"rotated, cut at the top", 60, 70, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextCanvas box("Arial", -24, c.escapement), plain("Arial", -24, c.escapement);
    SetBkMode(box.dc(), TRANSPARENT);
    SetBkMode(plain.dc(), TRANSPARENT);
    IntersectClipRect(box.dc(), 20, 30, 150, 160);
    HRGN region = CreateRectRgn(20, 30, 150, 160), corner = CreateRectRgn(198, 198, 200, 200);
    CombineRgn(region, region, corner, RGN_OR);
    SelectClipRgn(plain.dc(), region);
    DeleteObject(region);
    DeleteObject(corner);
    TextOut(box.dc(), c.x, c.y, "Wgj|Q", 5);
    TextOut(plain.dc(), c.x, c.y, "Wgj|Q", 5);
    EXPECT_GT(box.Count(kInk), 0);
    EXPECT_EQ(box.pixels().data, plain.pixels().data);
  }
}

TEST(TextOut, ScaledMappingDrawsAtDeviceSize) {
  TextCanvas canvas("Arial", -10);
  // The mode has to come first, since the window and viewport extents have no effect in the fixed
  // mapping modes. One logical unit then becomes two pixels, so the point (10, 20) lands at (20,
  // 40).
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  SetWindowExt(canvas.dc(), 1, 1);
  SetViewportExt(canvas.dc(), 2, 2);
  TEXTMETRIC tm{};
  // The metrics kept by the canvas were read before the mapping changed, so they are read again
  // here in the new logical units.
  GetTextMetrics(canvas.dc(), &tm);
  int logical = LOWORD(GetTextExtent(canvas.dc(), "Scale", 5));
  TextOut(canvas.dc(), 10, 20, "Scale", 5);
  Bounds b = Painted(canvas);
  EXPECT_EQ(b.left, 20);
  EXPECT_EQ(b.top, 40);
  // Logical sizes are whole numbers, so a device width that is odd can't be exactly twice one; a
  // pixel of difference is allowed.
  EXPECT_NEAR(b.right - b.left, 2 * logical, 1);
  EXPECT_NEAR(b.bottom - b.top, 2 * tm.tmHeight, 1);
}

TEST(ExtTextOut, OpaqueRectangleClippingAndSpacing) {
  TextCanvas canvas("Arial", -20);
  SetBkMode(canvas.dc(), TRANSPARENT);
  RECT box{10, 10, 40, 60};
  // ETO_OPAQUE fills the box with the background colour even though the background mode is
  // transparent, and ETO_CLIPPED holds the long text inside it. The painted bounds are therefore
  // the box itself.
  ASSERT_TRUE(ExtTextOut(canvas.dc(), 10, 20, ETO_OPAQUE | ETO_CLIPPED, &box, "WWWWW", 5, nullptr));
  Bounds b = Painted(canvas);
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(b.right, 40);
  EXPECT_EQ(b.bottom, 60);
  // Spacing: each character where the advances before it end.
  canvas.Clear(kPaper);
  const int16_t dx[] = {40, 40};
  // The first advance puts the second "I" at 10 + 40 = 50. The second advance only says where a
  // third character would go, so it doesn't affect the ink.
  ExtTextOut(canvas.dc(), 10, 20, 0, nullptr, "II", 2, dx);
  Bounds ink = Painted(canvas, kInk);
  EXPECT_GE(ink.right - ink.left, 40);
  EXPECT_LE(ink.right - ink.left, 40 + canvas.extent("I"));
}

// A count of zero succeeds with nothing to draw, while a negative count or a null string with a
// length fails. The check at the end covers all three calls, so the failing ones must not paint
// either.
TEST(TextOut, EmptyTextDrawsNothing) {
  TextCanvas canvas("Arial", -20);
  EXPECT_TRUE(TextOut(canvas.dc(), 10, 10, "", 0));
  EXPECT_FALSE(TextOut(canvas.dc(), 10, 10, "abc", -1));
  EXPECT_FALSE(TextOut(canvas.dc(), 10, 10, nullptr, 3));
  EXPECT_TRUE(Painted(canvas).empty());
}

}  // namespace
}  // namespace win16::test
