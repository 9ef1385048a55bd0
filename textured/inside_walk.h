// The rows of a polygon that lies wholly inside the picture, with every
// carried value inside its table: the common case of every torus face and
// most shadow faces. There nothing is clipped and every 16.16 value, step
// and difference fits 32 bits, so the walk is the stated one without the
// general walk's 64-bit guards: each edge steps from its upper corner over
// its rows, and each row's crossings come sorted by x, an edge's crossing
// after those of earlier edges with an equal x.
#pragma once

#include <array>
#include <cstdint>

#include "textured/fixed.h"
#include "textured/polygon.h"
#include "viewer/globals.h"

namespace torus {

template <int N>
struct InsideCorner {
  int32_t x, y;                   // 0..479
  std::array<int32_t, N> value;  // each inside its table
};

// One edge over its rows first..end - 1: x and the values (16.16) at the
// row being walked, and their steps per row.
template <int N>
struct InsideEdge {
  int32_t first, end;
  int32_t x, x_step;
  std::array<int32_t, N> value, step;

  int32_t column() const { return static_cast<int32_t>(static_cast<uint32_t>(x) >> kFixedShift); }
  void advance() {
    x += x_step;
    for (int i = 0; i < N; ++i) value[i] += step[i];
  }
};

// Calls pair(y, left, right) for the crossings of each row (InsideEdge
// references, left.column() <= right.column()), top to bottom, paired
// left to right. n is 3 or 4. Rows crossed by two edges only go to
// band(from, to, first, second) instead, which walks rows from..to - 1 of
// the two (first added first) and leaves them advanced past them.
template <int N, typename Pair, typename Band>
[[gnu::always_inline]] inline void walk_inside_polygon(const std::array<InsideCorner<N>, kMaxCorners>& c, int n,
                                                       Pair&& pair, Band&& band) {
  using Edge = InsideEdge<N>;
  std::array<Edge, kMaxCorners> edges;
  int count = 0;
  for (int k = 0; k < n; ++k) {
    const InsideCorner<N>* a = &c[static_cast<size_t>(k)];
    const InsideCorner<N>* b = &c[static_cast<size_t>(k + 1 == n ? 0 : k + 1)];
    if (a->y > b->y) std::swap(a, b);
    const int32_t dy = b->y - a->y;
    if (dy == 0) continue;
    const Reciprocal r = kReciprocals[static_cast<size_t>(dy)];
    Edge& e = edges[static_cast<size_t>(count++)];
    e.first = a->y;
    e.end = b->y;
    e.x = a->x << kFixedShift;
    e.x_step = static_cast<int32_t>(reciprocal_divide(int64_t{b->x - a->x} << kFixedShift, r));
    for (int i = 0; i < N; ++i) {
      e.value[i] = a->value[i] << kFixedShift;
      e.step[i] = static_cast<int32_t>(reciprocal_divide(int64_t{b->value[i] - a->value[i]} << kFixedShift, r));
    }
  }
  // The corner rows, ascending and distinct: between two of them the same
  // edges cross every row.
  std::array<int32_t, kMaxCorners> bounds;
  int nb = 0;
  for (int k = 0; k < n; ++k) {
    const int32_t y = c[static_cast<size_t>(k)].y;
    int at = nb;
    bool seen = false;
    for (int m = 0; m < nb; ++m) seen |= bounds[static_cast<size_t>(m)] == y;
    if (seen) continue;
    for (; at > 0 && bounds[static_cast<size_t>(at - 1)] > y; --at)
      bounds[static_cast<size_t>(at)] = bounds[static_cast<size_t>(at - 1)];
    bounds[static_cast<size_t>(at)] = y;
    ++nb;
  }
  for (int b = 0; b + 1 < nb; ++b) {
    const int32_t from = bounds[static_cast<size_t>(b)], to = bounds[static_cast<size_t>(b + 1)];
    std::array<Edge*, kMaxCorners> active;
    int na = 0;
    for (int k = 0; k < count; ++k) {
      Edge& e = edges[static_cast<size_t>(k)];
      if (e.first <= from && e.end > from) active[static_cast<size_t>(na++)] = &e;
    }
    if (na == 2) {
      band(from, to, *active[0], *active[1]);
      continue;
    }
    for (int32_t y = from; y < to; ++y) {
      // Insertion in edge order, each after the crossings with an equal x.
      std::array<const Edge*, kMaxCorners> row;
      for (int k = 0; k < na; ++k) {
        const Edge* e = active[static_cast<size_t>(k)];
        int at = k;
        for (; at > 0 && row[static_cast<size_t>(at - 1)]->column() > e->column(); --at)
          row[static_cast<size_t>(at)] = row[static_cast<size_t>(at - 1)];
        row[static_cast<size_t>(at)] = e;
      }
      for (int k = 0; k + 1 < na; k += 2) pair(y, *row[static_cast<size_t>(k)], *row[static_cast<size_t>(k + 1)]);
      for (int k = 0; k < na; ++k) active[static_cast<size_t>(k)]->advance();
    }
  }
}

// The band of walk_inside_polygon drawn pair by pair.
template <int N, typename Pair>
[[gnu::always_inline]] inline void walk_band(int32_t from, int32_t to, InsideEdge<N>& first, InsideEdge<N>& second,
                                             Pair&& pair) {
  for (int32_t y = from; y < to; ++y) {
    // On an equal x the earlier edge comes first.
    const bool swapped = second.column() < first.column();
    pair(y, swapped ? second : first, swapped ? first : second);
    first.advance();
    second.advance();
  }
}

}  // namespace torus
