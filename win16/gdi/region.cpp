// Band regions: building, combining, testing, and the scan conversion of polygons and ellipses.
#include "win16/gdi/region.h"

#include "win16_gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace win16::gdi {

void RegionBuilder::AddRows(int32_t top, int32_t bottom, const int32_t* xs, uint32_t count) {
  if (count == 0 || top >= bottom) return;
  auto& bands = region_.bands_;
  auto& all = region_.xs_;
  if (!bands.empty()) {
    Band& last = bands.back();
    if (last.bottom == top && last.count == count &&
        std::memcmp(all.data() + last.first, xs, count * sizeof(int32_t)) == 0) {
      last.bottom = bottom;
      return;
    }
  }
  bands.push_back(Band{top, bottom, static_cast<uint32_t>(all.size()), count});
  all.insert(all.end(), xs, xs + count);
}

Region Region::FromBox(const Box& box) {
  RegionBuilder builder;
  if (box.Empty()) return builder.Finish();
  const int32_t xs[2] = {box.left, box.right};
  builder.AddRows(box.top, box.bottom, xs, 2);
  return builder.Finish();
}

Box Region::Bounds() const {
  if (bands_.empty()) return Box{};
  Box box{INT32_MAX, bands_.front().top, INT32_MIN, bands_.back().bottom};
  for (const Band& band : bands_) {
    box.left = std::min(box.left, xs_[band.first]);
    box.right = std::max(box.right, xs_[band.first + band.count - 1]);
  }
  return box;
}

bool Region::Contains(int32_t x, int32_t y) const {
  auto band = std::upper_bound(bands_.begin(), bands_.end(), y, [](int32_t v, const Band& b) { return v < b.bottom; });
  if (band == bands_.end() || band->top > y) return false;
  const int32_t* begin = Spans(*band);
  const int32_t* at = std::upper_bound(begin, begin + band->count, x);
  return ((at - begin) & 1) != 0;
}

bool Region::Intersects(const Box& box) const { return !Clipped(box).Empty(); }

int16_t Region::Type() const {
  if (bands_.empty()) return NULLREGION;
  return bands_.size() == 1 && bands_[0].count == 2 ? SIMPLEREGION : COMPLEXREGION;
}

void Region::Offset(int32_t dx, int32_t dy) {
  for (Band& band : bands_) {
    band.top += dy;
    band.bottom += dy;
  }
  for (int32_t& x : xs_) x += dx;
}

bool Region::operator==(const Region& other) const {
  if (bands_.size() != other.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i) {
    const Band& a = bands_[i];
    const Band& b = other.bands_[i];
    if (a.top != b.top || a.bottom != b.bottom || a.count != b.count) return false;
    if (!std::equal(Spans(a), Spans(a) + a.count, other.Spans(b))) return false;
  }
  return true;
}

namespace {

bool Apply(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::And: return a && b;
    case RegionOp::Or: return a || b;
    case RegionOp::Xor: return a != b;
    case RegionOp::Diff: return a && !b;
  }
  return false;
}

// Sweeps the two span lists' boundaries in x order, emitting a boundary wherever the result flips.
void CombineSpans(const int32_t* a, uint32_t na, const int32_t* b, uint32_t nb, RegionOp op,
                  std::vector<int32_t>& out) {
  out.clear();
  uint32_t i = 0, j = 0;
  bool inA = false, inB = false, inside = false;
  while (i < na || j < nb) {
    int32_t x = i < na && (j >= nb || a[i] <= b[j]) ? a[i] : b[j];
    if (i < na && a[i] == x) {
      inA = !inA;
      ++i;
    }
    if (j < nb && b[j] == x) {
      inB = !inB;
      ++j;
    }
    bool now = Apply(op, inA, inB);
    if (now != inside) {
      out.push_back(x);
      inside = now;
    }
  }
}

}  // namespace

Region Region::Combine(const Region& a, const Region& b, RegionOp op) {
  RegionBuilder builder;
  const auto& ba = a.bands_;
  const auto& bb = b.bands_;
  size_t ia = 0, ib = 0;
  std::vector<int32_t> out;
  const int32_t none = INT32_MAX;
  // Walk the union of both regions' band edges.
  if (ba.empty() && bb.empty()) return builder.Finish();
  int32_t y = std::min(ba.empty() ? none : ba[0].top, bb.empty() ? none : bb[0].top);
  while (ia < ba.size() || ib < bb.size()) {
    bool activeA = ia < ba.size() && ba[ia].top <= y;
    bool activeB = ib < bb.size() && bb[ib].top <= y;
    if (!activeA && !activeB) {
      y = std::min(ia < ba.size() ? ba[ia].top : none, ib < bb.size() ? bb[ib].top : none);
      continue;
    }
    int32_t end = none;
    end = std::min(end, activeA ? ba[ia].bottom : (ia < ba.size() ? ba[ia].top : none));
    end = std::min(end, activeB ? bb[ib].bottom : (ib < bb.size() ? bb[ib].top : none));
    CombineSpans(activeA ? a.Spans(ba[ia]) : nullptr, activeA ? ba[ia].count : 0, activeB ? b.Spans(bb[ib]) : nullptr,
                 activeB ? bb[ib].count : 0, op, out);
    builder.AddRows(y, end, out.data(), static_cast<uint32_t>(out.size()));
    y = end;
    if (ia < ba.size() && ba[ia].bottom <= y) ++ia;
    if (ib < bb.size() && bb[ib].bottom <= y) ++ib;
  }
  return builder.Finish();
}

Region Region::Clipped(const Box& box) const { return Combine(*this, FromBox(box), RegionOp::And); }

namespace {

struct Edge {
  int64_t x0, y0, dx, dy;  // from the upper end; dy > 0
  int32_t bottom;
  int32_t direction;  // +1 downward, -1 upward
};

struct Crossing {
  int32_t x;
  int32_t direction;
  bool operator<(const Crossing& o) const { return x < o.x; }
};

// Drops empty spans and joins touching ones, so every row is in canonical form.
void Normalise(std::vector<int32_t>& xs) {
  size_t out = 0;
  for (size_t i = 0; i + 1 < xs.size(); i += 2) {
    int32_t x0 = xs[i], x1 = xs[i + 1];
    if (x0 >= x1) continue;
    if (out > 0 && xs[out - 1] >= x0) {
      xs[out - 1] = std::max(xs[out - 1], x1);
      continue;
    }
    xs[out++] = x0;
    xs[out++] = x1;
  }
  xs.resize(out);
}

}  // namespace

namespace {

class BuilderSink final : public RowSink {
 public:
  void Row(int32_t y, const int32_t* xs, uint32_t count) override { builder.AddRows(y, y + 1, xs, count); }
  void Rows(int32_t top, int32_t bottom, const int32_t* xs, uint32_t count) override {
    builder.AddRows(top, bottom, xs, count);
  }
  RegionBuilder builder;
};

}  // namespace

Region PolygonRegion(const IntPoint* points, const int32_t* counts, int32_t polygons, bool winding) {
  BuilderSink sink;
  ScanPolygon(points, counts, polygons, winding, sink);
  return sink.builder.Finish();
}

namespace {

// An edge on the rows it crosses: its crossing ceil(num / dy) kept as q with num = q dy - r,
// 0 <= r < dy, and stepped a row at a time without dividing (dx = dxq dy + dxr, 0 <= dxr < dy).
struct ActiveEdge {
  const Edge* edge;
  int64_t q, r, dxq, dxr;

  ActiveEdge(const Edge* e, int32_t y) : edge(e) {
    // An upright edge crosses every row at its own x, with nothing to divide.
    if (e->dx == 0) {
      q = e->x0;
      r = dxq = dxr = 0;
      return;
    }
    // On its first row, where the scan meets every edge, it crosses at its own x; and a step of
    // less than a pixel a row is floor(dx / dy) = 0 or -1 without dividing.
    if (y == e->y0 && e->dx > -e->dy && e->dx < e->dy) {
      q = e->x0;
      r = 0;
      dxq = e->dx < 0 ? -1 : 0;
      dxr = e->dx - dxq * e->dy;
      return;
    }
    int64_t num = e->x0 * e->dy + (int64_t(y) - e->y0) * e->dx;
    // Device coordinates keep these in 32 bits, whose division is the quicker one.
    if (num > INT32_MIN && num <= INT32_MAX && e->dy <= INT32_MAX && e->dx >= INT32_MIN && e->dx <= INT32_MAX)
      Start<int32_t>(num, e->dy, e->dx);
    else
      Start<int64_t>(num, e->dy, e->dx);
  }
  // q = ceil(num / dy), r = q dy - num; dxq = floor(dx / dy), dxr = dx - dxq dy.
  template <class Int>
  void Start(int64_t num64, int64_t dy64, int64_t dx64) {
    Int n = static_cast<Int>(num64), d = static_cast<Int>(dy64), dx = static_cast<Int>(dx64);
    Int quotient = n >= 0 ? n / d + (n % d != 0) : -(-n / d);
    q = quotient;
    r = int64_t{quotient} * d - n;
    Int step = dx / d;
    if (dx % d < 0) --step;
    dxq = step;
    dxr = dx - int64_t{step} * d;
  }
  void Step() {
    q += dxq;
    r -= dxr;
    if (r < 0) {
      r += edge->dy;
      ++q;
    }
  }
};

// Scratch lists kept between calls, so filling a face allocates nothing; no sink scans again, and
// the layer runs on its task's one thread as Windows 3.1 did.
struct ScanScratch {
  std::vector<Edge> edges;
  std::vector<ActiveEdge> active;
  std::vector<Crossing> crossings;
  std::vector<int32_t> xs;
};

// At most this many corners go the monotone way: a face is four, closed again on its first.
constexpr int32_t kMonotoneCorners = 8;

// An outline whose sloped edges go down once and up once round it, as every convex one does: each
// of its rows meets one edge of either chain, so the general scan's two-edge steps are the whole
// scan. False, with nothing sent, for an outline that turns back more often.
bool ScanMonotone(const IntPoint* p, int32_t count, RowSink& sink) {
  Edge down[kMonotoneCorners], up[kMonotoneCorners];
  int32_t downs = 0, ups = 0, turns = 0, first = 0, last = 0;
  for (int32_t i = 0; i < count; ++i) {
    IntPoint a = p[i], b = i + 1 < count ? p[i + 1] : p[0];
    if (a.y == b.y) continue;
    int32_t direction = a.y < b.y ? 1 : -1;
    if (last != 0 && direction != last) ++turns;
    if (first == 0) first = direction;
    last = direction;
    if (direction < 0) std::swap(a, b);
    Edge e{a.x, a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y, b.y, direction};
    // Insertion by start row keeps each chain in the order the scan meets it.
    Edge* chain = direction > 0 ? down : up;
    int32_t& n = direction > 0 ? downs : ups;
    int32_t at = n++;
    for (; at > 0 && chain[at - 1].y0 > e.y0; --at) chain[at] = chain[at - 1];
    chain[at] = e;
  }
  if (first != 0 && first != last) ++turns;
  if (downs == 0) return true;
  if (turns != 2) return false;
  const int32_t bottom = down[downs - 1].bottom;
  int32_t y = static_cast<int32_t>(down[0].y0);
  int32_t di = 0, ui = 0;
  ActiveEdge a(&down[0], y), b(&up[0], y);
  while (y < bottom) {
    if (a.edge->bottom <= y) a = ActiveEdge(&down[++di], y);
    if (b.edge->bottom <= y) b = ActiveEdge(&up[++ui], y);
    int32_t qa = static_cast<int32_t>(a.q), qb = static_cast<int32_t>(b.q);
    int32_t pair[2] = {std::min(qa, qb), std::max(qa, qb)};
    if (a.edge->dx == 0 && b.edge->dx == 0) {
      int32_t end = std::min(a.edge->bottom, b.edge->bottom);
      if (pair[0] < pair[1]) sink.Rows(y, end, pair, 2);
      y = end;
      continue;
    }
    a.Step();
    b.Step();
    if (pair[0] < pair[1]) sink.Row(y, pair, 2);
    ++y;
  }
  return true;
}

}  // namespace

void ScanPolygon(const IntPoint* points, const int32_t* counts, int32_t polygons, bool winding, RowSink& sink) {
  if (polygons == 1 && counts[0] <= kMonotoneCorners && ScanMonotone(points, counts[0], sink)) return;
  static ScanScratch scratch;
  std::vector<Edge>& edges = scratch.edges;
  edges.clear();
  const IntPoint* p = points;
  for (int32_t poly = 0; poly < polygons; ++poly) {
    int32_t n = counts[poly];
    for (int32_t i = 0; i < n; ++i) {
      IntPoint a = p[i], b = i + 1 < n ? p[i + 1] : p[0];
      if (a.y == b.y) continue;
      int32_t direction = a.y < b.y ? 1 : -1;
      if (direction < 0) std::swap(a, b);
      edges.push_back(Edge{a.x, a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y, b.y, direction});
    }
    p += n;
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  int32_t bottom = INT32_MIN;
  for (const Edge& e : edges) bottom = std::max(bottom, e.bottom);

  std::vector<ActiveEdge>& active = scratch.active;
  std::vector<Crossing>& crossings = scratch.crossings;
  std::vector<int32_t>& xs = scratch.xs;
  active.clear();
  size_t next = 0;
  int32_t firstEnd = INT32_MAX;  // the row where the first active edge ends
  for (int32_t y = static_cast<int32_t>(edges[0].y0); y < bottom; ++y) {
    bool changed = false;
    while (next < edges.size() && edges[next].y0 <= y) {
      active.emplace_back(&edges[next++], y);
      changed = true;
    }
    if (changed || y >= firstEnd) {
      std::erase_if(active, [y](const ActiveEdge& a) { return a.edge->bottom <= y; });
      firstEnd = INT32_MAX;
      for (const ActiveEdge& a : active) firstEnd = std::min(firstEnd, a.edge->bottom);
    }
    if (active.empty()) {
      if (next < edges.size()) y = static_cast<int32_t>(edges[next].y0) - 1;
      continue;
    }
    // Two crossings of a closed outline run in opposite directions, so either fill rule makes
    // one span of them, or none where they meet: the general steps below, without sorting.
    if (active.size() == 2) {
      int32_t a = static_cast<int32_t>(active[0].q), b = static_cast<int32_t>(active[1].q);
      int32_t pair[2] = {std::min(a, b), std::max(a, b)};
      // Two upright edges keep their span until an edge ends or begins: one call for the rows.
      if (active[0].edge->dx == 0 && active[1].edge->dx == 0) {
        int32_t end = std::min(firstEnd, next < edges.size() ? static_cast<int32_t>(edges[next].y0) : bottom);
        if (pair[0] < pair[1]) sink.Rows(y, end, pair, 2);
        y = end - 1;
        continue;
      }
      active[0].Step();
      active[1].Step();
      if (pair[0] < pair[1]) sink.Row(y, pair, 2);
      continue;
    }
    crossings.clear();
    // The first pixel at or right of each edge on this row: ceil(x0 + (y - y0) * dx / dy).
    for (ActiveEdge& a : active) {
      crossings.push_back(Crossing{static_cast<int32_t>(a.q), a.edge->direction});
      a.Step();
    }
    std::sort(crossings.begin(), crossings.end());
    xs.clear();
    if (winding) {
      int32_t count = 0;
      for (const Crossing& c : crossings) {
        int32_t before = count;
        count += c.direction;
        if ((before == 0) != (count == 0)) xs.push_back(c.x);
      }
    } else {
      for (const Crossing& c : crossings) xs.push_back(c.x);
    }
    Normalise(xs);
    if (!xs.empty()) sink.Row(y, xs.data(), static_cast<uint32_t>(xs.size()));
  }
}

namespace {

using Wide = __int128;

// The ellipse through the centres of the box's outer pixels, traced as Windows traces it: from the
// end of the horizontal axis towards the vertical one, each step going to whichever neighbour
// (diagonal, across or up) has the smallest |F|, F = b^2 x^2 + a^2 y^2 - a^2 b^2, ties in that
// order. A last column on the axis only climbs while it stays inside. The trace ends at the axis,
// so a thin ellipse's ends fall short of its box. Coordinates are doubled from the centre, which
// keeps even sizes in integers; the quadrant's pixels in trace order, up and to the left.
struct Step {
  int64_t x, y;
};

std::vector<Step> TraceQuadrant(int32_t w, int32_t h) {
  const int64_t a = w - 1, b = h - 1;  // the doubled half-axes
  auto f = [&](int64_t x, int64_t y) { return Wide(b) * b * x * x + Wide(a) * a * y * y - Wide(a) * a * b * b; };
  std::vector<Step> trace;
  int64_t x = a, y = b & 1;
  trace.push_back(Step{x, y});
  while (x > 0) {
    if (x == 1) {
      if (f(1, y + 2) > 0) break;
      y += 2;
    } else {
      const Step steps[3] = {{x - 2, y + 2}, {x - 2, y}, {x, y + 2}};
      int best = 0;
      Wide nearest = f(steps[0].x, steps[0].y);
      nearest = nearest < 0 ? -nearest : nearest;
      for (int i = 1; i < 3; ++i) {
        Wide e = f(steps[i].x, steps[i].y);
        if (e < 0) e = -e;
        if (e < nearest) nearest = e, best = i;
      }
      x = steps[best].x;
      y = steps[best].y;
    }
    // An even width leaves its last column by stepping onto its mirror image.
    if (x >= 0 && y <= b) trace.push_back(Step{x, y});
  }
  return trace;
}

// For each row of the upper half, the first and the last outline pixel left of the centre; a row
// the trace never reached keeps first > last.
struct EllipseRows {
  std::vector<int32_t> first, last;
  bool Empty(int32_t row) const { return first[row] > last[row]; }
};

EllipseRows TraceEllipse(int32_t w, int32_t h) {
  int32_t half = (h + 1) / 2;
  EllipseRows rows{std::vector<int32_t>(half, INT32_MAX), std::vector<int32_t>(half, INT32_MIN)};
  for (const Step& s : TraceQuadrant(w, h)) {
    int32_t row = static_cast<int32_t>((h - 1 - s.y) / 2), column = static_cast<int32_t>((w - 1 - s.x) / 2);
    rows.first[row] = std::min(rows.first[row], column);
    rows.last[row] = std::max(rows.last[row], column);
  }
  return rows;
}

}  // namespace

Region EllipseRegion(const Box& box) {
  RegionBuilder builder;
  if (box.Empty()) return builder.Finish();
  int32_t w = box.right - box.left, h = box.bottom - box.top;
  if (w == 1 || h == 1) {
    int32_t xs[2] = {box.left, box.right};
    builder.AddRows(box.top, box.bottom, xs, 2);
    return builder.Finish();
  }
  EllipseRows rows = TraceEllipse(w, h);
  for (int32_t y = 0; y < h; ++y) {
    int32_t r = std::min(y, h - 1 - y);
    if (rows.Empty(r)) continue;
    int32_t x0 = rows.first[r];
    int32_t xs[2] = {box.left + x0, box.right - x0};
    builder.AddRows(box.top + y, box.top + y + 1, xs, 2);
  }
  return builder.Finish();
}

Region EllipseOutline(const Box& box) {
  RegionBuilder builder;
  if (box.Empty()) return builder.Finish();
  int32_t w = box.right - box.left, h = box.bottom - box.top;
  // Two pixels across leave no inside: the pen covers the whole box.
  if (w <= 2 || h <= 2) return Region::FromBox(box);
  EllipseRows rows = TraceEllipse(w, h);
  for (int32_t y = 0; y < h; ++y) {
    int32_t r = std::min(y, h - 1 - y);
    if (rows.Empty(r)) continue;
    int32_t x0 = rows.first[r], x1 = rows.last[r];
    int32_t xs[4] = {box.left + x0, box.left + x1 + 1, box.right - 1 - x1, box.right - x0};
    if (xs[1] >= xs[2]) {
      int32_t whole[2] = {xs[0], xs[3]};
      builder.AddRows(box.top + y, box.top + y + 1, whole, 2);
    } else {
      builder.AddRows(box.top + y, box.top + y + 1, xs, 4);
    }
  }
  return builder.Finish();
}

std::vector<IntPoint> EllipsePath(const Box& box) {
  std::vector<IntPoint> path;
  int32_t w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 2 || h <= 2) return path;
  std::vector<Step> quadrant = TraceQuadrant(w, h);
  auto add = [&](const Step& s, int sx, int sy) {
    IntPoint p{box.left + static_cast<int32_t>((w - 1 + sx * s.x) / 2),
               box.top + static_cast<int32_t>((h - 1 + sy * s.y) / 2)};
    if (path.empty() || path.back().x != p.x || path.back().y != p.y) path.push_back(p);
  };
  // Up the right half's top, back down its left, then the lower half the same way round.
  for (auto s = quadrant.begin(); s != quadrant.end(); ++s) add(*s, 1, -1);
  for (auto s = quadrant.rbegin(); s != quadrant.rend(); ++s) add(*s, -1, -1);
  for (auto s = quadrant.begin(); s != quadrant.end(); ++s) add(*s, -1, 1);
  for (auto s = quadrant.rbegin(); s != quadrant.rend(); ++s) add(*s, 1, 1);
  if (path.size() > 1 && path.back().x == path.front().x && path.back().y == path.front().y) path.pop_back();
  return path;
}

}  // namespace win16::gdi
