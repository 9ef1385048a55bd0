// The fillers' edge walk: the walk that yields each row's crossings sorted
// by x. Every filler walks its edges here; what differs is the span drawn
// between two crossings. Reference: reference_fill.cpp.
//
// The crossings of a row are made while the rows are walked (the working
// storage of storage.h is taken, but not written): each edge yields at most one
// crossing per row, and a polygon of at most kMaxCorners corners fits a
// small array per row, filled in edge order and kept sorted with a new
// crossing after every one with an equal x, which is the order of linked
// per-row lists filled edge by edge.
//
// Each edge is walked only over the rows 0..479, starting with the values
// that repeated addition from its upper corner gives there, so the picture
// is that of walking it whole.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "textured/fill/fixed.h"
#include "textured/fill/polygon.h"

namespace torus {

constexpr int64_t kLastRow = kPictureSize - 1;

// Corner coordinates are clamped to +-2^40 pixels: nothing that far out can
// be seen, and their 16.16 values and differences fit 64 bits with room.
constexpr int64_t kCoordinateLimit = int64_t{1} << 40;

constexpr int64_t clamp_coordinate(int64_t v) {
  return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// A corner coordinate plus the filler's offset.
constexpr int64_t offset_coordinate(int64_t point, int64_t offset) {
  return clamp_coordinate(clamp_coordinate(point) + clamp_coordinate(offset));
}

template <int N>
struct Crossing {
  int64_t x;
  std::array<Fixed, N> value;
};

// One end of an edge: pixel position and the corner's integer values.
template <int N>
struct EdgeEnd {
  int64_t x, y;
  std::array<int64_t, N> value;
};

template <int N>
class CrossingWalk {
 public:
  // Rows ymin..ymax of a polygon that is not rejected (ymin <= 479, ymax >= 0).
  CrossingWalk(int64_t ymin, int64_t ymax)
      : first_row_(std::max<int64_t>(ymin, 0)), last_row_(std::min(ymax, kLastRow)) {}

  int64_t first_row() const { return first_row_; }
  int64_t last_row() const { return last_row_; }

  // Records the edge over the rows from its upper end (included) to its
  // lower end (excluded); horizontal edges record nothing.
  void add_edge(const EdgeEnd<N>& end1, const EdgeEnd<N>& end2) {
    const bool downward = end1.y <= end2.y;
    const EdgeEnd<N>& a = downward ? end1 : end2;
    const EdgeEnd<N>& b = downward ? end2 : end1;
    const int64_t dy = b.y - a.y;
    if (dy == 0) return;
    const int64_t first = std::max(a.y, first_row_);
    const int64_t last = std::min(b.y - 1, last_row_);
    if (first > last) return;
    Edge& e = edges_[static_cast<size_t>(count_++)];
    const int64_t skipped = first - a.y;
    e.first = first;
    e.last = last;
    const StepDivisor by_rows(dy);
    e.x_step = by_rows(to_fixed(b.x - a.x));
    e.x = to_fixed(a.x) + skipped * e.x_step;
    for (int i = 0; i < N; ++i) {
      e.step[i] = by_rows(to_fixed(b.value[i]) - to_fixed(a.value[i]));
      e.value[i] = to_fixed(a.value[i]) + skipped * e.step[i];
    }
  }

  // One edge over a band of rows: its values at the band's first row and
  // their steps per row.
  struct Edge {
    int64_t first, last;
    Fixed x, x_step;
    std::array<Fixed, N> value, step;
  };

  // Calls pair(y, left, right) for the crossings of each row, top to
  // bottom, paired left to right (an unpaired last one is ignored), until
  // it returns false for the row. Between corner rows the same edges cross
  // every row, so the rows are walked in bands; a band of two edges only
  // compares their two crossings.
  template <typename Pair>
  void walk_rows(Pair&& pair) {
    // The rows where an edge starts or ends, ascending, each once.
    std::array<int64_t, 2 * kMaxCorners> bounds{};
    int nb = 0;
    auto add_bound = [&](int64_t y) {
      for (int k = 0; k < nb; ++k)
        if (bounds[static_cast<size_t>(k)] == y) return;
      int k = nb++;
      for (; k > 0 && bounds[static_cast<size_t>(k - 1)] > y; --k)
        bounds[static_cast<size_t>(k)] = bounds[static_cast<size_t>(k - 1)];
      bounds[static_cast<size_t>(k)] = y;
    };
    for (int k = 0; k < count_; ++k) {
      add_bound(edges_[static_cast<size_t>(k)].first);
      add_bound(edges_[static_cast<size_t>(k)].last + 1);
    }
    for (int b = 0; b + 1 < nb; ++b) {
      const int64_t from = bounds[static_cast<size_t>(b)], to = bounds[static_cast<size_t>(b + 1)];
      std::array<Edge*, kMaxCorners> active{};
      int na = 0;
      for (int k = 0; k < count_; ++k) {
        Edge& e = edges_[static_cast<size_t>(k)];
        if (e.first <= from && e.last >= to - 1) active[static_cast<size_t>(na++)] = &e;
      }
      if (na == 2) {
        Edge& a = *active[0];
        Edge& c = *active[1];
        for (int64_t y = from; y < to; ++y) {
          const Crossing<N> first{fixed_position(a.x), a.value}, second{fixed_position(c.x), c.value};
          // On an equal x the earlier edge comes first.
          if (second.x < first.x)
            pair(y, second, first);
          else
            pair(y, first, second);
          advance(a);
          advance(c);
        }
        continue;
      }
      for (int64_t y = from; y < to; ++y) {
        std::array<Crossing<N>, kMaxCorners> row;
        for (int k = 0; k < na; ++k) {
          Edge& e = *active[static_cast<size_t>(k)];
          insert(row, k, fixed_position(e.x), e.value);
          advance(e);
        }
        for (int k = 0; k + 1 < na; k += 2)
          if (!pair(y, row[static_cast<size_t>(k)], row[static_cast<size_t>(k + 1)])) break;
      }
    }
  }

 private:
  static void advance(Edge& e) {
    e.x += e.x_step;
    for (int i = 0; i < N; ++i) e.value[i] += e.step[i];
  }

  // Keeps the row sorted by x: after every crossing with an equal x.
  static void insert(std::array<Crossing<N>, kMaxCorners>& out, int n, int64_t x,
                     const std::array<Fixed, N>& value) {
    int k = n;
    for (; k > 0 && out[static_cast<size_t>(k - 1)].x > x; --k)
      out[static_cast<size_t>(k)] = out[static_cast<size_t>(k - 1)];
    out[static_cast<size_t>(k)] = Crossing<N>{x, value};
  }

  int64_t first_row_, last_row_;
  int count_ = 0;
  std::array<Edge, kMaxCorners> edges_{};
};

}  // namespace torus
