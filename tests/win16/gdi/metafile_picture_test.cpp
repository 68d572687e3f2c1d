// Writes out/metafile_shapes.wmf (placeable, 150 x 100 mm at 720 units per 25 mm) and
// out/metafile_shapes.png, the same metafile played by the layer at 96 dpi, when KDX_PICTURES is set.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace win16::test {
namespace {

// Draws one scene in logical units into an in-memory metafile, then uses that single recording
// twice: saved as a placeable file, and played through a scaling mapping onto a bitmap saved as
// PNG. The drawing code sets no mapping itself, so the playing DC alone decides the size. The
// images are not compared with anything; only the writing and playing are checked.
constexpr int16_t kWidth = 4320, kHeight = 2880;  // 150 x 100 mm in 1/720 of 25 mm

// A negative height asks for character height rather than cell height, and escapement is in tenths
// of a degree, so 900 is 90. The caller must delete the font.
HFONT Font(int16_t height, int16_t escapement, int16_t weight) {
  return CreateFont(height, 0, escapement, 0, weight, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, "Arial");
}

// Puts the old pen, brush and font back before deleting its own, but leaves the clip, colours and
// text alignment changed.
void DrawShapes(HDC dc) {
  HRGN chart = CreateRectRgn(0, 0, kWidth, kHeight);
  SelectClipRgn(dc, chart);
  // Selecting a clip region copies it, so the handle can go at once.
  DeleteObject(chart);
  HBRUSH page = CreateSolidBrush(RGB(255, 255, 240));
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, page);
  DeleteObject(page);

  HPEN frame = CreatePen(PS_SOLID, 20, RGB(0, 0, 0));
  HPEN red = CreatePen(PS_SOLID, 40, RGB(200, 0, 0));
  HBRUSH yellow = CreateSolidBrush(RGB(255, 210, 0));
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 110, 0));
  HBRUSH blue = CreateSolidBrush(RGB(40, 80, 200));
  HGDIOBJ oldPen = SelectObject(dc, frame);
  // The empty brush keeps the frame from painting over the page colour.
  HGDIOBJ oldBrush = SelectObject(dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  Rectangle(dc, 60, 60, kWidth - 60, kHeight - 60);
  SelectObject(dc, red);
  SelectObject(dc, yellow);
  Rectangle(dc, 400, 300, 1400, 1100);
  SelectObject(dc, frame);
  SelectObject(dc, hatch);
  // Opaque mode fills the spaces between the hatch lines with the grey background colour.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(220, 220, 220));
  POINT triangle[] = {{1600, 1100}, {2100, 300}, {2600, 1100}};
  Polygon(dc, triangle, 3);
  SetBkMode(dc, TRANSPARENT);
  // Three bar faces the way a chart draws them: front, side, top.
  SelectObject(dc, blue);
  POINT front[] = {{2900, 1100}, {3300, 1100}, {3300, 500}, {2900, 500}};
  Polygon(dc, front, 4);
  // Side and top are the front's right and top edges shifted by (200, -150), so neighbouring faces
  // share corners exactly.
  POINT side[] = {{3300, 1100}, {3500, 950}, {3500, 350}, {3300, 500}};
  Polygon(dc, side, 4);
  POINT top[] = {{2900, 500}, {3300, 500}, {3500, 350}, {3100, 350}};
  Polygon(dc, top, 4);
  SelectObject(dc, red);
  POINT zigzag[] = {{400, 1500}, {800, 1300}, {1200, 1500}, {1600, 1300}, {2000, 1500}};
  Polyline(dc, zigzag, 5);
  // A clipped box: the clip of a saved state, gone at the restore.
  SaveDC(dc);
  IntersectClipRect(dc, 2400, 1300, 3400, 1700);
  SelectObject(dc, yellow);
  // Larger than the clip on all four sides, so only yellow fill shows and no red outline.
  Rectangle(dc, 2200, 1200, 3700, 2000);
  RestoreDC(dc, -1);

  HFONT up = Font(-200, 900, FW_BOLD), flat = Font(-160, 0, 0), title = Font(-240, 0, FW_BOLD);
  HGDIOBJ oldFont = SelectObject(dc, up);
  SetTextColor(dc, RGB(160, 0, 0));
  TextOut(dc, 150, 2600, "Rotated 90", 10);
  SelectObject(dc, flat);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOut(dc, 500, 2000, "TextOut at 160 units", 20);
  SelectObject(dc, title);
  SetTextColor(dc, RGB(0, 0, 140));
  // Set after the other texts, whose positions rely on the default alignment; x is now the middle
  // of the text and y its baseline.
  SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  TextOut(dc, kWidth / 2, 2500, "Centred title", 13);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HGDIOBJ o : {HGDIOBJ(up), HGDIOBJ(flat), HGDIOBJ(title), HGDIOBJ(frame), HGDIOBJ(red), HGDIOBJ(yellow),
                    HGDIOBJ(hatch), HGDIOBJ(blue)})
    DeleteObject(o);
}

TEST(Picture, MetafileOfShapesAndRotatedText) {
  // The value is the output directory itself, created if needed.
  const char* wanted = std::getenv("KDX_PICTURES");
  if (!wanted) GTEST_SKIP() << "set KDX_PICTURES to write out/metafile_shapes.wmf and .png";
  std::filesystem::create_directories(wanted);
  std::string base = (std::filesystem::path(wanted) / "metafile_shapes").string();
  HDC mf = CreateMetaFile(nullptr);
  DrawShapes(mf);
  // Closing ends the recording DC and yields the handle that is both written and played.
  HMETAFILE h = CloseMetaFile(mf);
  ASSERT_TRUE(WritePlaceableMetaFile(h, base + ".wmf", RECT{0, 0, kWidth, kHeight}, kUnitsPerInch720Per25Mm));
  // 150 mm at 96 dpi.
  const int16_t w = 567, hgt = 378;
  Canvas canvas(w, hgt);
  // Maps 4320 x 2880 units onto the whole bitmap; the mode comes first because the extents depend
  // on it.
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  SetWindowExt(canvas.dc(), kWidth, kHeight);
  SetViewportExt(canvas.dc(), w, hgt);
  EXPECT_TRUE(PlayMetaFile(canvas.dc(), h));
  std::string error;
  EXPECT_TRUE(WriteBitmapPng(canvas.bitmap(), base + ".png", &error)) << error;
  DeleteMetaFile(h);
}

}  // namespace
}  // namespace win16::test
