// Clipping: the clip region's copy semantics and its effect on every kind of output.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <functional>

namespace win16::test {
namespace {

// Draws black on a white Canvas through a clip region and checks which pixels changed. One test
// runs many output calls against the same clip and compares each black pixel with a separately
// built region; the others check how clip calls combine, what they return and which coordinates
// they use.
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(Clip, EveryDrawingCallStaysInsideTheClipRegion) {
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
  };
  const Case cases[] = {
      {"Rectangle", [](HDC dc) { Rectangle(dc, -5, -5, 30, 30); }},
      {"Ellipse", [](HDC dc) { Ellipse(dc, -5, -5, 30, 30); }},
      {"Polygon",
       [](HDC dc) {
         POINT p[] = {{-3, -3}, {40, 0}, {0, 40}};
         Polygon(dc, p, 3);
       }},
      {"wide line",
       [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 7, kBlack);
         HGDIOBJ old = SelectObject(dc, pen);
         MoveTo(dc, 0, 10);
         LineTo(dc, 24, 12);
         // The pen has to leave the DC before it can be deleted.
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
      {"thin lines",
       [](HDC dc) {
         for (int16_t y = 0; y < 24; y += 2) {
           MoveTo(dc, 0, y);
           LineTo(dc, 24, static_cast<int16_t>(24 - y));
         }
       }},
      {"PatBlt", [](HDC dc) { PatBlt(dc, 0, 0, 24, 24, BLACKNESS); }},
      {"FillRect",
       [](HDC dc) {
         RECT r{0, 0, 24, 24};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
       }},
      {"SetPixel",
       [](HDC dc) {
         for (int16_t y = 0; y < 24; ++y)
           for (int16_t x = 0; x < 24; ++x) SetPixel(dc, x, y, kBlack);
       }},
      {"BitBlt",
       [](HDC dc) {
         Canvas black(24, 24, kBlack);
         BitBlt(dc, 0, 0, 24, 24, black.dc(), 0, 0, SRCCOPY);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(24, 24);
    HDC dc = canvas.dc();
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HRGN clip = CreateEllipticRgn(4, 4, 20, 16);
    SelectClipRgn(dc, clip);
    ExcludeClipRect(dc, 10, 0, 12, 24);
    // CombineRgn needs an existing region as its destination, so this one starts as the excluded
    // strip and ends as the ellipse minus that strip. It matches the DC's clip without being read
    // from the DC.
    HRGN allowed = CreateRectRgn(10, 0, 12, 24);
    CombineRgn(allowed, clip, allowed, RGN_DIFF);
    DeleteObject(clip);  // the DC keeps its own copy
    c.draw(dc);
    Pixels p = canvas.pixels();
    int inked = 0;
    for (int16_t y = 0; y < 24; ++y)
      for (int16_t x = 0; x < 24; ++x) {
        if (p.at(x, y) != kBlack) continue;
        ++inked;
        ASSERT_TRUE(PtInRegion(allowed, x, y)) << "pixel " << x << "," << y << "\n" << canvas.Picture();
      }
    // Without this check, a call that drew nothing at all would pass.
    EXPECT_GT(inked, 0);
    DeleteObject(allowed);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
  }
}

TEST(Clip, IntersectClipRectNarrowsAndSelectClipRgnZeroRemoves) {
  Canvas canvas(10, 10);
  HDC dc = canvas.dc();
  EXPECT_EQ(IntersectClipRect(dc, 2, 2, 8, 8), SIMPLEREGION);
  EXPECT_EQ(IntersectClipRect(dc, 5, 0, 10, 10), SIMPLEREGION);
  // The two boxes overlap in x from 5 to 8 and y from 2 to 8, which gives the 3 * 6 pixels counted
  // below.
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 8);
  PatBlt(dc, 0, 0, 10, 10, BLACKNESS);
  EXPECT_EQ(canvas.Count(kBlack), 3 * 6);
  EXPECT_FALSE(PtVisible(dc, 4, 4));
  EXPECT_TRUE(PtVisible(dc, 5, 2));
  // The box from 0 to 1 misses the current clip, so nothing is left.
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 1, 1), NULLREGION);
  // A zero handle removes the clip instead of selecting an empty one, so the next PatBlt reaches
  // all 100 pixels.
  EXPECT_EQ(SelectClipRgn(dc, 0), SIMPLEREGION);
  PatBlt(dc, 0, 0, 10, 10, BLACKNESS);
  EXPECT_EQ(canvas.Count(kBlack), 100);
}

TEST(Clip, ClipRegionIsInDeviceUnits) {
  Canvas canvas(10, 10);
  HDC dc = canvas.dc();
  // Logical (100, 100) now lands on device (0, 0). The region stays at device 0 to 3, so 9 pixels
  // are painted, and logical (102, 102) is device (2, 2), the last one inside.
  SetWindowOrg(dc, 100, 100);
  HRGN region = CreateRectRgn(0, 0, 3, 3);
  SelectClipRgn(dc, region);
  DeleteObject(region);
  PatBlt(dc, 100, 100, 10, 10, BLACKNESS);
  EXPECT_EQ(canvas.Count(kBlack), 9);
  EXPECT_EQ(GetPixel(dc, 102, 102), kBlack);
}

}  // namespace
}  // namespace win16::test
