// The inside walk (fast path; reference: reference_fill.cpp): the rows of a
// polygon that lies wholly inside the picture, with every carried value
// inside its table: the common case of every torus face and most shadow
// faces. There nothing is clipped and every 16.16 value, step and
// difference fits 32 bits, so the walk is the reference's without the
// clipped walk's 64-bit guards: each edge steps from its upper corner over
// its rows, and each row's crossings come sorted by x, an edge's crossing
// after those of earlier edges with an equal x.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "textured/fill/fixed.h"
#include "textured/fill/canvas.h"
#include "textured/fill/edge_walk.h"
#include "textured/fill/polygon.h"
#include "textured/fill/storage.h"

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

// What the inside walk carries for kind K: nothing (kFlat), the colour
// (kColour), or three values in the slots of shade, u and v: kShaded's
// own, or kOneShade's row (the same at every corner, so it never changes)
// with u and v.
template <SpanKind K>
constexpr int kInsideCarried = K == SpanKind::kFlat ? 0 : K == SpanKind::kColour ? 1 : 3;

// The polygon as the inside walk takes it, or false when a corner or a
// carried value lies outside the picture or its table. With offsets within
// half the general filler's clamps, a corner inside the picture is one
// that no clamp touches, so both fillers see the same corners.
template <SpanKind K, int NC, int N = kInsideCarried<K>>
bool inside_polygon(const Polygon& p, InsidePolygon<NC, N>& out) {
  const int64_t x_offset = p.x_offset, y_offset = p.y_offset;
  const PointList& points = p.points;
  constexpr int64_t kOffsetLimit = kCoordinateLimit / 2;
  if (x_offset < -kOffsetLimit || x_offset > kOffsetLimit || y_offset < -kOffsetLimit || y_offset > kOffsetLimit)
    return false;
  for (int k = 0; k < NC; ++k) {
    // Wrapping sums: a corner far out never comes back inside the picture.
    const uint64_t x = static_cast<uint64_t>(points[static_cast<size_t>(2 * k + 1)]) + static_cast<uint64_t>(x_offset);
    const uint64_t y = static_cast<uint64_t>(points[static_cast<size_t>(2 * k + 2)]) + static_cast<uint64_t>(y_offset);
    if (x >= kPictureSize || y >= kPictureSize) return false;
    out.x[static_cast<size_t>(k)] = static_cast<int32_t>(x);
    out.y[static_cast<size_t>(k)] = static_cast<int32_t>(y);
    if constexpr (N == 1) {
      const int32_t colour = p.shades[static_cast<size_t>(k)];
      if (static_cast<uint32_t>(colour) >= kColours) return false;
      out.value[static_cast<size_t>(k)] = {colour};
    }
    if constexpr (N == 3) {
      const int32_t shade = p.shades[K == SpanKind::kOneShade ? 0 : static_cast<size_t>(k)];
      const int32_t u = p.texcoords[static_cast<size_t>(2 * k + 1)];
      const int32_t v = p.texcoords[static_cast<size_t>(2 * k + 2)];
      if (static_cast<uint32_t>(shade) >= kShadeRows || static_cast<uint32_t>(u) >= kTextureWidth ||
          static_cast<uint32_t>(v) >= kTextureRows)
        return false;
      out.value[static_cast<size_t>(k)] = {shade, u, v};
    }
  }
  return true;
}

// Draws polygon p of kind K through draw(inside) when p has 3 or 4 corners
// and lies inside the picture and its tables, inside being its
// InsidePolygon<3 or 4, kInsideCarried<K>>, and returns true; take_storage:
// the fill's working storage is taken first (a refused block: nothing is
// drawn). Any other polygon: nothing is drawn, nothing taken, false.
template <SpanKind K, typename Draw>
[[gnu::always_inline]] inline bool fill_inside_with(const Canvas& canvas, const Polygon& p, bool take_storage,
                                                    Draw&& draw) {
  const auto fill = [&](auto& polygon) __attribute__((always_inline)) {
    if (!inside_polygon<K>(p, polygon)) return false;
    if (!take_storage) {
      draw(polygon);
      return true;
    }
    int32_t ymin = polygon.y[0], ymax = polygon.y[0];
    for (size_t k = 1; k < polygon.y.size(); ++k) {
      ymin = std::min(ymin, polygon.y[k]);
      ymax = std::max(ymax, polygon.y[k]);
    }
    const WorkingStorage storage(canvas, ymin, ymax, p.pool_bytes);
    if (storage.usable()) draw(polygon);
    return true;
  };
  if (p.points[0] == 4) {
    InsidePolygon<4, kInsideCarried<K>> polygon;
    return fill(polygon);
  }
  if (p.points[0] == 3) {
    InsidePolygon<3, kInsideCarried<K>> polygon;
    return fill(polygon);
  }
  return false;
}

}  // namespace torus
