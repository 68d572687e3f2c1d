// Two pictures of one drawing compared as a reader sees them: a pixel of one matches when the
// other, within one pixel of it, holds its colour or a blend between two of its colours there
// (an antialiased edge), so a shift of up to a pixel or smoothing does not count as a change.
#pragma once

#include "win16_gdi_layer.h"

#include <algorithm>
#include <cstdlib>

namespace test {

// Per channel, the most a blend of the two may be off from `c`; 0 when c lies on their segment.
inline int BlendDistance(COLORREF c, COLORREF a, COLORREF b) {
  int ca[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
  int aa[3] = {GetRValue(a), GetGValue(a), GetBValue(a)};
  int ba[3] = {GetRValue(b), GetGValue(b), GetBValue(b)};
  // The blend weight that brings the channels nearest, in 1/256, then the largest miss.
  int num = 0, den = 0;
  for (int i = 0; i < 3; ++i) num += (ca[i] - aa[i]) * (ba[i] - aa[i]), den += (ba[i] - aa[i]) * (ba[i] - aa[i]);
  int t = den == 0 ? 0 : std::clamp(num * 256 / den, 0, 256);
  int worst = 0;
  for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(ca[i] - (aa[i] + (ba[i] - aa[i]) * t / 256)));
  return worst;
}

// Whether a pixel lies at an edge: a neighbour differs from it by more than `tolerance`.
inline bool AtAnEdge(const win16::Pixels& p, int x, int y, int tolerance) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (x + dx >= 0 && y + dy >= 0 && x + dx < p.width && y + dy < p.height &&
          BlendDistance(p.at(x, y), p.at(x + dx, y + dy), p.at(x + dx, y + dy)) > tolerance)
        return true;
  return false;
}

// The share of `a`'s pixels that `b` matches within one pixel, `tolerance` per channel; with
// `edgesOnly` of `a`'s pixels at an edge, as large plain areas match whatever the edges do.
inline double MatchWithinOnePixel(const win16::Pixels& a, const win16::Pixels& b, int tolerance = 24,
                                  bool edgesOnly = false) {
  if (a.width != b.width || a.height != b.height || a.data.empty()) return 0;
  size_t matched = 0, counted = 0;
  COLORREF around[9];
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (edgesOnly && !AtAnEdge(a, x, y, tolerance)) continue;
      ++counted;
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (x + dx >= 0 && y + dy >= 0 && x + dx < b.width && y + dy < b.height) around[n++] = b.at(x + dx, y + dy);
      COLORREF c = a.at(x, y);
      bool found = false;
      for (int i = 0; i < n && !found; ++i) found = BlendDistance(c, around[i], around[i]) <= tolerance;
      for (int i = 0; i < n && !found; ++i)
        for (int j = i + 1; j < n && !found; ++j) found = BlendDistance(c, around[i], around[j]) <= tolerance;
      matched += found;
    }
  return counted ? double(matched) / counted : 1;
}

}  // namespace test
