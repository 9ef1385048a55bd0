// The inside walk (fast path; reference: reference_fill.cpp): the rows of a
// polygon that lies wholly inside the picture, with every
// carried value inside its table: the common case of every torus face and
// most shadow faces. There nothing is clipped and every 16.16 value, step
// and difference fits 32 bits, so the walk is the stated one without the
// general walk's 64-bit guards: each edge steps from its upper corner over
// its rows, and each row's crossings come sorted by x, an edge's crossing
// after those of earlier edges with an equal x.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "textured/fixed.h"
#include "textured/polygon.h"

namespace torus {

// NC corners (3 or 4), each with N carried values (shade, u, v or fewer).
template <int NC, int N>
struct InsidePolygon {
  std::array<int32_t, NC> x, y;                  // 0..479
  std::array<std::array<int32_t, N>, NC> value;  // each inside its table
};

// One edge over its rows first..end - 1: x and the values (16.16) at the
// row being walked, and their steps per row. first == end: no rows.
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

// a when pick, else b, through a mask: which end of an edge is the upper
// one changes from edge to edge, so a branch on it is mispredicted half the time.
[[gnu::always_inline]] inline int32_t pick(bool pick_a, int32_t a, int32_t b) {
  const uint32_t mask = 0u - static_cast<uint32_t>(pick_a);
  return static_cast<int32_t>(static_cast<uint32_t>(b) ^ ((static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b)) & mask));
}

// Edge k runs from corner k to corner k + 1 (the last back to corner 0).
template <int NC, int N>
[[gnu::always_inline]] inline InsideEdge<N> inside_edge(const InsidePolygon<NC, N>& p, int k) {
  const int from = k, to = k + 1 == NC ? 0 : k + 1;
  const bool upward = p.y[from] > p.y[to];
  // The upper end a and the lower end b.
  const auto ends = [upward](int32_t at_from, int32_t at_to) __attribute__((always_inline)) {
    return std::array<int32_t, 2>{pick(upward, at_to, at_from), pick(upward, at_from, at_to)};
  };
  InsideEdge<N> e;
  const auto [ya, yb] = ends(p.y[from], p.y[to]);
  const auto [xa, xb] = ends(p.x[from], p.x[to]);
  e.first = ya;
  e.end = yb;
  e.x = xa << kFixedShift;
  // A horizontal edge crosses no row, so its steps are never taken:
  // reciprocal 0 gives some without a branch.
  const int64_t r = kShortReciprocals[static_cast<size_t>(yb - ya)];
  e.x_step = static_cast<int32_t>(short_divide(int64_t{xb - xa} << kFixedShift, r));
  for (int i = 0; i < N; ++i) {
    const auto [va, vb] = ends(p.value[from][i], p.value[to][i]);
    e.value[i] = va << kFixedShift;
    e.step[i] = static_cast<int32_t>(short_divide(int64_t{vb - va} << kFixedShift, r));
  }
  return e;
}

// Sorts a few values ascending by a fixed network of exchanges (no branch
// on the values).
template <size_t NC>
[[gnu::always_inline]] inline void sort_rows(std::array<int32_t, NC>& r) {
  const auto order = [&r](size_t i, size_t j) __attribute__((always_inline)) {
    const bool swap = r[j] < r[i];
    const int32_t low = pick(swap, r[j], r[i]), high = pick(swap, r[i], r[j]);
    r[i] = low;
    r[j] = high;
  };
  static_assert(NC == 3 || NC == 4);
  if constexpr (NC == 4) {
    order(0, 1);
    order(2, 3);
    order(0, 2);
    order(1, 3);
    order(1, 2);
  } else {
    order(0, 1);
    order(1, 2);
    order(0, 1);
  }
}

// The edge moved down to row (when it starts above it): the values that
// stepping row by row gives there. Past its last row it crosses none.
template <int N>
[[gnu::always_inline]] inline void start_edge_at(InsideEdge<N>& e, int32_t row) {
  if (e.first >= row) return;
  const int32_t skipped = std::min(row, e.end) - e.first;
  const auto times = [skipped](int32_t step) { return static_cast<uint32_t>(skipped) * static_cast<uint32_t>(step); };
  e.x = static_cast<int32_t>(static_cast<uint32_t>(e.x) + times(e.x_step));
  for (int i = 0; i < N; ++i) e.value[i] = static_cast<int32_t>(static_cast<uint32_t>(e.value[i]) + times(e.step[i]));
  e.first += skipped;
}

// The two edges that meet at each corner: k - 1 (ending there) and k.
template <int NC>
constexpr std::array<unsigned, NC> kCornerEdges = [] {
  std::array<unsigned, NC> edges{};
  for (int k = 0; k < NC; ++k) edges[static_cast<size_t>(k)] = 1u << k | 1u << (k == 0 ? NC - 1 : k - 1);
  return edges;
}();

// Calls band(from, to, first, second) for each run of rows that two edges
// cross (first added first): it walks rows from..to - 1 of the two and
// leaves them advanced past them. Rows that four edges cross go to
// pair(y, left, right) for each pair of crossings, left to right. Only the
// rows in rows are walked; each as when all are.
template <int NC, int N, typename Pair, typename Band>
[[gnu::always_inline]] inline void walk_inside_polygon(const InsidePolygon<NC, N>& p, RowRange rows, Pair&& pair,
                                                       Band&& band) {
  using Edge = InsideEdge<N>;
  std::array<Edge, NC> edges;
  for (int k = 0; k < NC; ++k) edges[static_cast<size_t>(k)] = inside_edge(p, k);
  if (rows.first > 0) {
    for (Edge& e : edges) start_edge_at(e, rows.first);
  }
  // The corners by row, held to the rows walked, each as row * 8 + index:
  // between two of them the same edges cross every row. An edge crosses
  // the rows from its upper corner's to its lower one's, so passing a
  // corner turns its two edges on or off: a horizontal one both at once.
  std::array<int32_t, NC> corners;
  for (int k = 0; k < NC; ++k)
    corners[static_cast<size_t>(k)] = std::clamp(p.y[static_cast<size_t>(k)], rows.first, rows.end) * 8 + k;
  sort_rows(corners);
  unsigned active = 0;
#pragma GCC unroll 4
  for (int b = 0; b + 1 < NC; ++b) {
    const int32_t corner = corners[static_cast<size_t>(b)];
    active ^= kCornerEdges<NC>[static_cast<size_t>(corner & 7)];
    const int32_t from = corner >> 3, to = corners[static_cast<size_t>(b + 1)] >> 3;
    if (from == to) continue;
    // Exactly two edges: clearing the lowest bit leaves a single one. (Not
    // std::popcount: without a population-count instruction it is a call.)
    const unsigned rest = active & (active - 1);
    if (rest != 0 && (rest & (rest - 1)) == 0) {
      const int one = std::countr_zero(active);
      const int two = std::countr_zero(rest);
      band(from, to, edges[static_cast<size_t>(one)], edges[static_cast<size_t>(two)]);
      continue;
    }
    // Four crossings a row (a crossed or concave quadrilateral).
    for (int32_t y = from; y < to; ++y) {
      std::array<const Edge*, NC> row;
      int n = 0;
      for (int k = 0; k < NC; ++k) {
        if ((active >> k & 1u) == 0) continue;
        const Edge* e = &edges[static_cast<size_t>(k)];
        int at = n++;
        for (; at > 0 && row[static_cast<size_t>(at - 1)]->column() > e->column(); --at)
          row[static_cast<size_t>(at)] = row[static_cast<size_t>(at - 1)];
        row[static_cast<size_t>(at)] = e;
      }
      for (int k = 0; k + 1 < n; k += 2) pair(y, *row[static_cast<size_t>(k)], *row[static_cast<size_t>(k + 1)]);
      for (int k = 0; k < NC; ++k)
        if ((active >> k & 1u) != 0) edges[static_cast<size_t>(k)].advance();
    }
  }
}

}  // namespace torus
