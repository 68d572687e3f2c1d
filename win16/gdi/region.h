// Regions as y-sorted bands of x-spans, the shape every fill and every clip is made of.
#pragma once

#include <cstdint>
#include <vector>

namespace win16::gdi {

struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
  bool Empty() const { return left >= right || top >= bottom; }
  bool operator==(const Box&) const = default;
};

// A band covers rows [top, bottom) with the same spans; xs holds pairs [x0, x1), sorted and
// disjoint. Adjacent bands with equal spans are merged, so equal regions have equal bands.
struct Band {
  int32_t top, bottom;
  uint32_t first, count;  // into Region::xs; count is the number of x values (2 per span)
};

enum class RegionOp { And, Or, Xor, Diff };

class Region {
 public:
  Region() = default;
  static Region FromBox(const Box& box);

  bool Empty() const { return bands_.empty(); }
  Box Bounds() const;
  bool Contains(int32_t x, int32_t y) const;
  bool Intersects(const Box& box) const;
  int16_t Type() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  bool IsBox() const { return bands_.size() == 1 && bands_[0].count == 2; }
  void Offset(int32_t dx, int32_t dy);
  bool operator==(const Region& other) const;

  const std::vector<Band>& Bands() const { return bands_; }
  const int32_t* Spans(const Band& band) const { return xs_.data() + band.first; }

  static Region Combine(const Region& a, const Region& b, RegionOp op);
  Region Clipped(const Box& box) const;

 private:
  friend class RegionBuilder;
  std::vector<Band> bands_;
  std::vector<int32_t> xs_;
};

// Appends rows top to bottom; each row's xs must be sorted disjoint pairs.
class RegionBuilder {
 public:
  void AddRows(int32_t top, int32_t bottom, const int32_t* xs, uint32_t count);
  Region Finish() { return std::move(region_); }

 private:
  Region region_;
};

// Polygons by GDI's fill convention: pixel (x, y) is the point (x, y), the same point a pen line
// through it passes, and belongs when inside; a point exactly on a left or top boundary counts,
// one on a right or bottom boundary does not. So a square 0..10 covers pixels 0..9 and faces
// sharing an edge split its pixels between them.
struct IntPoint {
  int32_t x, y;
};
Region PolygonRegion(const IntPoint* points, const int32_t* counts, int32_t polygons, bool winding);
// The same fill row by row, top to bottom, for painting without building the region: each row
// that has pixels, its xs sorted disjoint pairs [x0, x1).
class RowSink {
 public:
  virtual void Row(int32_t y, const int32_t* xs, uint32_t count) = 0;
  // Rows [top, bottom) that all have the same spans.
  virtual void Rows(int32_t top, int32_t bottom, const int32_t* xs, uint32_t count) {
    for (int32_t y = top; y < bottom; ++y) Row(y, xs, count);
  }

 protected:
  ~RowSink() = default;
};
void ScanPolygon(const IntPoint* points, const int32_t* counts, int32_t polygons, bool winding, RowSink& sink);
// The ellipse inscribed in the box as Windows fills it: everything up to its one-pixel outline.
Region EllipseRegion(const Box& box);
// That outline alone: the pixels nearest the curve through the centres of the box's outer pixels.
Region EllipseOutline(const Box& box);
// The outline's pixels in the order a pen strokes them: anticlockwise on the screen, upwards first
// from the middle of the right side. Empty for a box two pixels or fewer across.
std::vector<IntPoint> EllipsePath(const Box& box);

}  // namespace win16::gdi
