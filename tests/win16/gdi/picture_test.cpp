// Writes out/gdi_shapes.png, every brush, hatch and pen on a few shapes, when KDX_PICTURES is set.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace win16::test {
namespace {

// Draws one row in fixed columns from x = 10 to 325, 40 pixels high, and puts back the brush and
// pen the DC had, so the caller may delete its own afterwards. The casts are needed because
// int16_t plus int is an int, which the braces of a POINT would not narrow.
void DrawRow(HDC dc, int16_t y, HBRUSH brush, HPEN pen) {
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Rectangle(dc, 10, y, 70, static_cast<int16_t>(y + 40));
  POINT triangle[] = {{90, static_cast<int16_t>(y + 40)}, {120, y}, {150, static_cast<int16_t>(y + 40)}};
  Polygon(dc, triangle, 3);
  Ellipse(dc, 170, y, 250, static_cast<int16_t>(y + 40));
  // Two faces of a box sharing an edge, as a chart draws them.
  POINT front[] = {{270, static_cast<int16_t>(y + 10)}, {310, static_cast<int16_t>(y + 10)},
                   {310, static_cast<int16_t>(y + 40)}, {270, static_cast<int16_t>(y + 40)}};
  POINT side[] = {{310, static_cast<int16_t>(y + 10)}, {325, y}, {325, static_cast<int16_t>(y + 30)},
                  {310, static_cast<int16_t>(y + 40)}};
  Polygon(dc, front, 4);
  Polygon(dc, side, 4);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

TEST(Picture, ShapesWithEveryBrushAndPen) {
  const char* wanted = std::getenv("KDX_PICTURES");
  if (!wanted) GTEST_SKIP() << "set KDX_PICTURES to write out/gdi_shapes.png";
  Canvas canvas(480, 560, RGB(192, 192, 192));
  HDC dc = canvas.dc();
  // Fills the gaps of the hatches while the DC is opaque, so they stand out white against the
  // grey.
  SetBkColor(dc, RGB(255, 255, 255));
  HPEN black = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
  // The order matters: three entries come before the hatches, so the brush for a hatch style is at
  // 3 plus its number. HS_DIAGCROSS, 5, is at 8, the last of nine.
  std::vector<HBRUSH> brushes = {CreateSolidBrush(RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 128, 0)),
                                 static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))};
  for (int16_t hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch)
    brushes.push_back(CreateHatchBrush(hatch, RGB(0, 0, 128)));
  int16_t y = 10;
  for (HBRUSH brush : brushes) {
    DrawRow(dc, y, brush, black);
    y = static_cast<int16_t>(y + 50);
  }
  // Transparent hatches over a yellow band: the band shows through the gaps.
  RECT band{10, y, 330, static_cast<int16_t>(y + 40)};
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  FillRect(dc, &band, yellow);
  SetBkMode(dc, TRANSPARENT);
  DrawRow(dc, y, brushes[3 + HS_DIAGCROSS], black);
  // Back to opaque, or the gaps of the dashed pens below would stay unpainted.
  SetBkMode(dc, OPAQUE);
  // Pens: widths 0, 1, 3, 8 and the styles, in a column on the right.
  int16_t px = 350;
  int16_t py = 20;
  for (int16_t width : {0, 1, 3, 8}) {
    HPEN pen = CreatePen(PS_SOLID, width, RGB(128, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, px, py);
    LineTo(dc, 460, static_cast<int16_t>(py + 20));
    SelectObject(dc, old);
    DeleteObject(pen);
    py = static_cast<int16_t>(py + 35);
  }
  for (int16_t style : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
    // Width 1, as Windows draws dashed styles solid on wider pens.
    HPEN pen = CreatePen(style, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, px, py);
    LineTo(dc, 460, py);
    SelectObject(dc, old);
    DeleteObject(pen);
    py = static_cast<int16_t>(py + 15);
  }
  // Clipped to an ellipse: a hatched rectangle and lines.
  HRGN clip = CreateEllipticRgn(350, 300, 470, 420);
  // The DC takes a copy, so the region can be deleted at once.
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  HGDIOBJ old = SelectObject(dc, brushes[3 + HS_CROSS]);
  // Reaches 10 pixels past the ellipse on every side, so its outline is cut away and the hatch
  // shows just the clip's shape.
  Rectangle(dc, 340, 290, 480, 430);
  SelectObject(dc, old);
  for (int16_t x = 340; x < 480; x = static_cast<int16_t>(x + 10)) {
    MoveTo(dc, x, 290);
    LineTo(dc, static_cast<int16_t>(x + 40), 430);
  }
  SelectClipRgn(dc, 0);
  // The stock NULL_BRUSH is in this list too; DeleteObject refuses it, so it needs no special
  // case.
  for (HBRUSH brush : brushes) DeleteObject(brush);
  DeleteObject(yellow);
  DeleteObject(black);
  std::filesystem::create_directories("out");
  std::string error;
  EXPECT_TRUE(WriteBitmapPng(canvas.bitmap(), "out/gdi_shapes.png", &error)) << error;
}

}  // namespace
}  // namespace win16::test
