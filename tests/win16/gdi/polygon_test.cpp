// Polygon fill coverage: the pixel-centre rule, fill modes, shared edges, outlines.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <random>

namespace win16::test {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void FillPolygon(HDC dc, const std::vector<POINT>& points, COLORREF color, int16_t rop2 = R2_COPYPEN,
                 int16_t mode = ALTERNATE) {
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  int16_t oldRop = SetROP2(dc, rop2);
  int16_t oldMode = SetPolyFillMode(dc, mode);
  Polygon(dc, points.data(), static_cast<int16_t>(points.size()));
  SetPolyFillMode(dc, oldMode);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

TEST(Polygon, AxisAlignedShapesCoverExactlyTheirPixels) {
  struct Case {
    const char* name;
    std::vector<POINT> points;
    RECT want;  // right and bottom excluded
  };
  const Case cases[] = {
      {"square at the origin", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 0, 10, 10}},
      {"counter-clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {0, 0, 10, 10}},
      {"off origin, not square", {{3, 2}, {7, 2}, {7, 11}, {3, 11}}, {3, 2, 7, 11}},
      {"one pixel", {{5, 5}, {6, 5}, {6, 6}, {5, 6}}, {5, 5, 6, 6}},
      {"partly outside", {{-4, -3}, {4, -3}, {4, 3}, {-4, 3}}, {0, 0, 4, 3}},
      {"zero width", {{5, 0}, {5, 0}, {5, 10}, {5, 10}}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(16, 16);
    FillPolygon(canvas.dc(), c.points, kBlack);
    Pixels p = canvas.pixels();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        bool inside = x >= c.want.left && x < c.want.right && y >= c.want.top && y < c.want.bottom;
        ASSERT_EQ(p.at(x, y) == kBlack, inside) << "pixel " << x << "," << y << "\n" << canvas.Picture();
      }
  }
}

TEST(Polygon, TriangleFollowsPixelCentres) {
  Canvas canvas(6, 5);
  FillPolygon(canvas.dc(), {{0, 0}, {6, 0}, {0, 5}}, kBlack);
  // Row y holds the pixels x < 6 - 6 * y / 5; the hypotenuse is a right edge, so on it is out.
  EXPECT_EQ(canvas.Picture(), Rows({"######", "#####.", "####..", "###...", "##...."}));
}

TEST(Polygon, FillModesDifferOnlyWhereTheOutlineWindsTwice) {
  // Two overlapping squares traced in one direction: the overlap winds twice.
  std::vector<POINT> twice = {{0, 0}, {8, 0}, {8, 8}, {4, 8}, {4, 4}, {12, 4}, {12, 12}, {0, 12}};
  // The same outline drawn so that each square is a separate loop: the path crosses itself.
  Canvas alternate(14, 14), winding(14, 14);
  FillPolygon(alternate.dc(), twice, kBlack, R2_COPYPEN, ALTERNATE);
  FillPolygon(winding.dc(), twice, kBlack, R2_COPYPEN, WINDING);
  Pixels a = alternate.pixels(), w = winding.pixels();
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x) {
      bool inOverlap = x >= 4 && x < 8 && y >= 4 && y < 8;
      if (inOverlap) {
        EXPECT_EQ(a.at(x, y), kWhite) << x << "," << y;
        EXPECT_EQ(w.at(x, y), kBlack) << x << "," << y;
      } else {
        EXPECT_EQ(a.at(x, y), w.at(x, y)) << x << "," << y;
      }
    }
}

// Reference: is the point (x, y) inside, by even-odd crossings in exact integers? Returns -1 when
// it lies exactly on an edge, where the tie rule decides.
int ReferenceInside(const std::vector<POINT>& poly, int x, int y) {
  int64_t px = x, py = y;
  bool inside = false;
  for (size_t i = 0; i < poly.size(); ++i) {
    int64_t ax = poly[i].x, ay = poly[i].y;
    int64_t bx = poly[(i + 1) % poly.size()].x, by = poly[(i + 1) % poly.size()].y;
    int64_t cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    if (cross == 0 && px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by) &&
        py <= std::max(ay, by))
      return -1;
    if ((ay > py) != (by > py)) {
      // x of the edge at py compared with px, without division.
      int64_t lhs = (px - ax) * (by - ay), rhs = (bx - ax) * (py - ay);
      if ((by - ay > 0) ? lhs < rhs : lhs > rhs) inside = !inside;
    }
  }
  return inside ? 1 : 0;
}

TEST(Polygon, RandomPolygonsMatchAnExactReference) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> coord(-2, 33);
  for (int round = 0; round < 200; ++round) {
    std::vector<POINT> poly(3 + round % 5);
    for (POINT& p : poly) p = POINT{static_cast<int16_t>(coord(random)), static_cast<int16_t>(coord(random))};
    Canvas canvas(32, 32);
    FillPolygon(canvas.dc(), poly, kBlack);
    HRGN region = CreatePolygonRgn(poly.data(), static_cast<int16_t>(poly.size()), ALTERNATE);
    Pixels p = canvas.pixels();
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        bool filled = p.at(x, y) == kBlack;
        ASSERT_EQ(filled, PtInRegion(region, static_cast<int16_t>(x), static_cast<int16_t>(y)) != 0)
            << "round " << round << " pixel " << x << "," << y;
        int want = ReferenceInside(poly, x, y);
        if (want >= 0) {
          ASSERT_EQ(filled, want == 1) << "round " << round << " pixel " << x << "," << y;
        }
      }
    DeleteObject(region);
  }
}

TEST(Polygon, FacesSharingAnEdgeNeitherOverlapNorLeaveGaps) {
  // XOR paints a pixel covered twice back to black. As edge chains, triangle abc plus triangle
  // acd is quadrilateral abcd, so a pixel missed or painted twice along a-c shows as a difference.
  std::mt19937 random(99);
  std::uniform_int_distribution<int> coord(0, 40);
  auto point = [&] { return POINT{static_cast<int16_t>(coord(random)), static_cast<int16_t>(coord(random))}; };
  for (int round = 0; round < 300; ++round) {
    POINT a = point(), b = point(), c = point(), d = point();
    SCOPED_TRACE(round);
    Canvas halves(41, 41, kBlack), whole(41, 41, kBlack);
    FillPolygon(halves.dc(), {a, b, c}, kWhite, R2_XORPEN);
    FillPolygon(halves.dc(), {a, c, d}, kWhite, R2_XORPEN);
    FillPolygon(whole.dc(), {a, b, c, d}, kWhite);
    ASSERT_EQ(halves.Picture(kWhite), whole.Picture(kWhite));
  }
}

TEST(Polygon, OutlineWithOnePixelPenIncludesRightAndBottomEdges) {
  Canvas canvas(8, 8);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  POINT square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  Polygon(canvas.dc(), square, 4);
  SelectObject(canvas.dc(), oldBrush);
  EXPECT_EQ(canvas.Picture(), Rows({"........", ".#####..", ".#...#..", ".#...#..", ".#...#..", ".#####..",
                                    "........", "........"}));
}

TEST(Polygon, OutlineVerticesArePaintedOnce) {
  Canvas canvas(8, 8, kBlack);
  HPEN pen = CreatePen(PS_SOLID, 0, kWhite);
  HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  SetROP2(canvas.dc(), R2_XORPEN);
  POINT square[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
  Polygon(canvas.dc(), square, 4);
  EXPECT_EQ(canvas.Count(kWhite), 20);
  SelectObject(canvas.dc(), oldBrush);
  SelectObject(canvas.dc(), oldPen);
  DeleteObject(pen);
}

}  // namespace
}  // namespace win16::test
