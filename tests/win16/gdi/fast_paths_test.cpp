// Fills and lines under a one-box clip take a direct path; they must paint what the plain
// region path paints, pixel for pixel.
#include "tests/win16/gdi/canvas.h"
#include "win16/gdi/gdi.h"
#include "win16/gdi/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace win16::test {
namespace {

constexpr int16_t kSize = 48;

// A background where every raster operation shows: no two neighbours alike.
void Scramble(Canvas& canvas, std::mt19937& random) {
  for (int16_t y = 0; y < kSize; ++y)
    for (int16_t x = 0; x < kSize; ++x)
      SetPixel(canvas.dc(), x, y, RGB(random() % 256, random() % 256, random() % 256));
}

HBRUSH RandomBrush(std::mt19937& random) {
  COLORREF color = RGB(random() % 256, random() % 256, random() % 256);
  if (random() % 2) return CreateSolidBrush(color);
  return CreateHatchBrush(static_cast<int16_t>(random() % 6), color);
}

// The clips a drawing meets: none, a box inside the bitmap, one reaching past it, and two boxes
// (not a box, so the plain path runs for both).
HRGN RandomClip(std::mt19937& random, int kind) {
  auto c = [&] { return static_cast<int16_t>(random() % (kSize + 20) - 10); };
  switch (kind) {
    case 0: return 0;
    case 1: return CreateRectRgn(c(), c(), c(), c());
    case 2: return CreateRectRgn(-5, 3, kSize + 5, kSize - 3);
    default: {
      HRGN a = CreateRectRgn(2, 2, 20, 30), b = CreateRectRgn(25, 10, 40, 45);
      CombineRgn(a, a, b, RGN_OR);
      DeleteObject(b);
      return a;
    }
  }
}

struct Drawing {
  std::vector<POINT> points;
  int16_t fillMode, rop2, bkMode;
  COLORREF bk;
  int clipKind;
};

Drawing RandomDrawing(std::mt19937& random, int round) {
  Drawing d;
  d.points.resize(3 + random() % 6);
  // Mostly small faces as charts draw, sometimes points far outside the bitmap.
  int range = round % 5 == 0 ? 400 : kSize + 16;
  for (POINT& p : d.points)
    p = POINT{static_cast<int16_t>(random() % range - range / 4), static_cast<int16_t>(random() % range - range / 4)};
  // Upright edges and shared corners, as a chart's faces have them.
  if (round % 3 == 1)
    for (POINT& p : d.points) p.x = static_cast<int16_t>(p.x / 12 * 12);
  d.fillMode = random() % 2 ? WINDING : ALTERNATE;
  const int16_t rops[] = {R2_COPYPEN, R2_XORPEN, R2_NOTCOPYPEN, R2_MASKPEN, R2_NOT, R2_MERGEPENNOT};
  d.rop2 = rops[random() % 6];
  d.bkMode = random() % 2 ? OPAQUE : TRANSPARENT;
  d.bk = RGB(random() % 256, random() % 256, random() % 256);
  d.clipKind = round % 4;
  return d;
}

void Prepare(HDC dc, const Drawing& d, HRGN clip) {
  SetPolyFillMode(dc, d.fillMode);
  SetROP2(dc, d.rop2);
  SetBkMode(dc, d.bkMode);
  SetBkColor(dc, d.bk);
  SelectClipRgn(dc, clip);
}

TEST(FastPaths, PolygonFillEqualsTheRegionFill) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Drawing d = RandomDrawing(random, round);
    HBRUSH brush = RandomBrush(random);
    HRGN clip = RandomClip(random, d.clipKind);
    Canvas fast(kSize, kSize), plain(kSize, kSize);
    std::mt19937 same = random;
    Scramble(fast, random);
    Scramble(plain, same);
    Prepare(fast.dc(), d, clip);
    Prepare(plain.dc(), d, clip);

    HGDIOBJ oldBrush = SelectObject(fast.dc(), brush);
    HGDIOBJ oldPen = SelectObject(fast.dc(), GetStockObject(NULL_PEN));
    Polygon(fast.dc(), d.points.data(), static_cast<int16_t>(d.points.size()));
    SelectObject(fast.dc(), oldBrush);
    SelectObject(fast.dc(), oldPen);

    HRGN shape = CreatePolygonRgn(d.points.data(), static_cast<int16_t>(d.points.size()), d.fillMode);
    FillRgn(plain.dc(), shape, brush);
    DeleteObject(shape);

    EXPECT_EQ(fast.pixels().data, plain.pixels().data);
    if (clip) DeleteObject(clip);
    DeleteObject(brush);
  }
}

// GDI's fill rule written plainly: pixel (x, y) is inside when the edges crossing row y at or
// left of x, each at ceil(x0 + (y - y0) dx / dy) and counted from its upper end, wind it.
bool InsideByRule(const std::vector<POINT>& points, bool winding, int32_t x, int32_t y) {
  int32_t wind = 0, crossings = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    POINT a = points[i], b = points[(i + 1) % points.size()];
    if (a.y == b.y) continue;
    int32_t direction = a.y < b.y ? 1 : -1;
    if (direction < 0) std::swap(a, b);
    if (y < a.y || y >= b.y) continue;
    int64_t num = int64_t(a.x) * (b.y - a.y) + int64_t(y - a.y) * (b.x - a.x), den = b.y - a.y;
    int64_t at = num >= 0 ? (num + den - 1) / den : -((-num) / den);
    if (at > x) continue;
    wind += direction;
    ++crossings;
  }
  return winding ? wind != 0 : (crossings & 1) != 0;
}

TEST(FastPaths, PolygonRegionFollowsTheFillRule) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Drawing d = RandomDrawing(random, round);
    HRGN region = CreatePolygonRgn(d.points.data(), static_cast<int16_t>(d.points.size()), d.fillMode);
    ASSERT_NE(region, 0);
    for (int16_t y = -4; y < kSize + 4; ++y)
      for (int16_t x = -4; x < kSize + 4; ++x)
        ASSERT_EQ(PtInRegion(region, x, y) != 0, InsideByRule(d.points, d.fillMode == WINDING, x, y))
            << "at (" << x << ", " << y << ")";
    DeleteObject(region);
  }
}

// A thin line under a clip (a box or two) is the unclipped line inside it, and nothing outside.
TEST(FastPaths, LineUnderAClipIsTheLineCut) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Drawing d = RandomDrawing(random, round);
    const int16_t styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    HPEN pen = CreatePen(styles[random() % 5], 0, RGB(random() % 256, random() % 256, random() % 256));
    Canvas clipped(kSize, kSize), whole(kSize, kSize);
    std::mt19937 same = random;
    Scramble(clipped, random);
    Scramble(whole, same);
    Pixels before = whole.pixels();
    HRGN clip = RandomClip(random, 1 + round % 3);
    Prepare(clipped.dc(), d, clip);
    Prepare(whole.dc(), d, 0);
    for (Canvas* canvas : {&clipped, &whole}) {
      HGDIOBJ old = SelectObject(canvas->dc(), pen);
      Polyline(canvas->dc(), d.points.data(), static_cast<int16_t>(d.points.size()));
      SelectObject(canvas->dc(), old);
    }
    Pixels got = clipped.pixels(), line = whole.pixels();
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        bool in = PtInRegion(clip, static_cast<int16_t>(x), static_cast<int16_t>(y));
        ASSERT_EQ(got.at(x, y), in ? line.at(x, y) : before.at(x, y)) << "at (" << x << ", " << y << ")";
      }
    DeleteObject(clip);
    DeleteObject(pen);
  }
}

// On black, merging the pen is copying it, by the general step; copying takes the direct path
// for straight runs and for slanted ones inside the clip. Both paint the same pixels, up to the
// clip's edges and beyond them.
TEST(FastPaths, StraightRunsEqualTheSteppedLine) {
  std::mt19937 random(13);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    auto c = [&] { return static_cast<int16_t>(random() % (kSize + 30) - 15); };
    std::vector<POINT> points{POINT{c(), c()}};
    for (int i = 0; i < 6; ++i) {
      POINT p = points.back();
      switch (random() % 4) {
        case 0: p.x = c(); break;
        case 1: p.y = c(); break;
        case 2: break;
        default: p = POINT{c(), c()}; break;
      }
      points.push_back(p);
    }
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(random() % 256, random() % 256, random() % 256));
    HRGN clip = round % 3 ? CreateRectRgn(c(), c(), c(), c()) : 0;
    Canvas copied(kSize, kSize, RGB(0, 0, 0)), merged(kSize, kSize, RGB(0, 0, 0));
    for (Canvas* canvas : {&copied, &merged}) {
      SelectClipRgn(canvas->dc(), clip);
      SetROP2(canvas->dc(), canvas == &copied ? R2_COPYPEN : R2_MERGEPEN);
      HGDIOBJ old = SelectObject(canvas->dc(), pen);
      Polyline(canvas->dc(), points.data(), static_cast<int16_t>(points.size()));
      SelectObject(canvas->dc(), old);
    }
    EXPECT_EQ(copied.pixels().data, merged.pixels().data);
    if (clip) DeleteObject(clip);
    DeleteObject(pen);
  }
}

// Edges are stepped in 32 bits where their values fit and in 64 where they do not: a polygon
// far out along x is the same polygon moved, whichever width its steps took.
TEST(FastPaths, FarPolygonsScanAsNearOnes) {
  std::mt19937 random(21);
  constexpr int32_t kFar = 1 << 28;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::vector<gdi::IntPoint> near(3 + random() % 6), far;
    for (gdi::IntPoint& p : near) {
      p = gdi::IntPoint{static_cast<int32_t>(random() % 60) - 10, static_cast<int32_t>(random() % 60) - 10};
      far.push_back(gdi::IntPoint{p.x + kFar, p.y});
    }
    int32_t count = static_cast<int32_t>(near.size());
    for (bool winding : {false, true}) {
      gdi::Region want = gdi::PolygonRegion(near.data(), &count, 1, winding);
      gdi::Region got = gdi::PolygonRegion(far.data(), &count, 1, winding);
      got.Offset(-kFar, 0);
      EXPECT_TRUE(got == want) << (winding ? "winding" : "alternate");
    }
  }
}

// Every row a scan sends, with rows sent together taken one by one.
class RowLog final : public gdi::RowSink {
 public:
  void Row(int32_t y, const int32_t* xs, uint32_t count) override {
    rows.push_back({y});
    rows.back().insert(rows.back().end(), xs, xs + count);
  }
  std::vector<std::vector<int32_t>> rows;
};

// An outline of a few corners goes the short way when it turns down once and up once; the same
// outline with a corner repeated past the short way's reach adds only flat edges of no length
// and goes the general way, so both must send the same rows. Parallelograms as bar faces are,
// closed again on their first corner as faces are drawn, convex and bow-tie quads, flat and
// repeated corners, and outlines far out or half outside all meet both ways.
TEST(FastPaths, MonotoneScanSendsTheGeneralScansRows) {
  std::mt19937 random(34);
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE(round);
    int range = round % 7 == 0 ? 4000 : 40;
    auto c = [&] { return static_cast<int32_t>(random() % range) - range / 4; };
    std::vector<gdi::IntPoint> outline;
    switch (round % 5) {
      case 0:
      case 1: {  // a parallelogram, as a bar's side or top, closed or not
        gdi::IntPoint o{c(), c()}, u{c() / 2, c() / 4}, v{c() / 4, c() / 2};
        outline = {o, {o.x + u.x, o.y + u.y}, {o.x + u.x + v.x, o.y + u.y + v.y}, {o.x + v.x, o.y + v.y}};
        if (round % 5 == 1) outline.push_back(o);
        break;
      }
      case 2:  // corners on a few rows and columns: flat and upright edges, repeats, lines
        outline.resize(4 + random() % 2);
        for (gdi::IntPoint& p : outline) p = {c() / 10 * 10, c() / 10 * 10};
        break;
      default:
        outline.resize(3 + random() % 6);
        for (gdi::IntPoint& p : outline) p = {c(), c()};
        break;
    }
    if (round % 11 == 0) outline[random() % outline.size()] = outline[random() % outline.size()];
    if (round % 13 == 0)
      for (gdi::IntPoint& p : outline) p.x += 1 << 28;
    const size_t corner = random() % outline.size();
    std::vector<gdi::IntPoint> longer = outline;
    longer.insert(longer.begin() + static_cast<ptrdiff_t>(corner), 16, outline[corner]);
    int32_t count = static_cast<int32_t>(outline.size()), longCount = static_cast<int32_t>(longer.size());
    for (bool winding : {false, true}) {
      RowLog got, want;
      gdi::ScanPolygon(outline.data(), &count, 1, winding, got);
      gdi::ScanPolygon(longer.data(), &longCount, 1, winding, want);
      EXPECT_EQ(got.rows, want.rows) << (winding ? "winding" : "alternate");
    }
  }
}

// A plain copy whose source reaches past its bitmap, or lies wholly outside it, copies the
// pixels that are there and leaves the rest of the target as it was, under any clip.
TEST(FastPaths, CopyFromPartlyOutsideItsSourceCopiesWhatIsThere) {
  std::mt19937 random(8);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    int16_t sw = static_cast<int16_t>(1 + random() % 20), sh = static_cast<int16_t>(1 + random() % 20);
    Canvas source(sw, sh), target(kSize, kSize);
    Scramble(target, random);
    for (int16_t y = 0; y < sh; ++y)
      for (int16_t x = 0; x < sw; ++x) SetPixel(source.dc(), x, y, RGB(random() % 256, random() % 256, 7));
    auto c = [&](int range) { return static_cast<int16_t>(static_cast<int>(random() % (2 * range)) - range / 2); };
    int16_t x = c(kSize), y = c(kSize), w = static_cast<int16_t>(random() % kSize), h = static_cast<int16_t>(random() % kSize);
    int16_t sx = c(40), sy = c(40);
    HRGN clip = RandomClip(random, static_cast<int>(random() % 4));
    SelectClipRgn(target.dc(), clip);
    Pixels before = target.pixels(), from = source.pixels();
    EXPECT_TRUE(BitBlt(target.dc(), x, y, w, h, source.dc(), sx, sy, SRCCOPY));
    Pixels got = target.pixels();
    for (int py = 0; py < kSize; ++py)
      for (int px = 0; px < kSize; ++px) {
        int qx = px - x + sx, qy = py - y + sy;
        bool copied = px >= x && px < x + w && py >= y && py < y + h && qx >= 0 && qx < sw && qy >= 0 && qy < sh &&
                      (!clip || PtInRegion(clip, static_cast<int16_t>(px), static_cast<int16_t>(py)));
        ASSERT_EQ(got.at(px, py), copied ? from.at(qx, qy) : before.at(px, py)) << "at (" << px << ", " << py << ")";
      }
    if (clip) DeleteObject(clip);
  }
}

// Spans of every width from every start: the grouped stores set those pixels and no others.
TEST(FastPaths, SpanFillStoresWhatAPlainFillStores) {
  for (int32_t n = 0; n <= 40; ++n) {
    for (int32_t start = 0; start < 8; ++start) {
      SCOPED_TRACE(testing::Message() << n << " pixels from " << start);
      std::vector<uint32_t> fast(64, 0x00ABCDEF), plain = fast;
      gdi::FillPixels(fast.data() + start, n, 0x00123456);
      std::fill(plain.begin() + start, plain.begin() + start + n, 0x00123456);
      EXPECT_EQ(fast, plain);
    }
  }
}

}  // namespace
}  // namespace win16::test
