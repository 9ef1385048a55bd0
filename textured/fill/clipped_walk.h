// The clipped walk (reference: reference_fill.cpp): the rows of any
// polygon, its edges walked by edge_walk.h in 64 bits, each pair of
// crossings clipped to the picture and handed to the span drawer of its
// kind with its start values and steps (SpanStart). What the corners carry
// follows the kind (polygon.h); the pixels are the drawer's.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "textured/fill/edge_walk.h"
#include "textured/fill/fill_rows.h"
#include "textured/fill/fixed.h"
#include "textured/fill/polygon.h"
#include "textured/fill/spans.h"
#include "textured/fill/storage.h"

namespace torus {

// Which of (shade, u, v) each kind carries along its edges.
template <SpanKind K>
constexpr int kCarried = K == SpanKind::kShaded ? 3 : K == SpanKind::kColour ? 1 : K == SpanKind::kFlat ? 0 : 2;
template <SpanKind K>
constexpr int kFirstCarried = K == SpanKind::kTwoLevel || K == SpanKind::kOneShade ? 1 : 0;

// Corner positions (offset and clamped) and their shade, u and v.
struct Corners {
  int n;
  std::array<int64_t, kMaxCorners> x, y;
  std::array<std::array<int64_t, 3>, kMaxCorners> value;
  int64_t ymin, ymax;
};

inline Corners clipped_corners(const Polygon& p) {
  Corners c;
  c.n = static_cast<int>(std::clamp<int64_t>(p.points[0], 0, kMaxCorners));
  c.ymin = 100000;
  c.ymax = -100000;
  for (int k = 0; k < c.n; ++k) {
    c.x[k] = offset_coordinate(p.points[2 * k + 1], p.x_offset);
    c.y[k] = offset_coordinate(p.points[2 * k + 2], p.y_offset);
    c.ymax = std::max(c.ymax, c.y[k]);
    c.ymin = std::min(c.ymin, c.y[k]);
    c.value[k] = {p.shades[k], p.texcoords[2 * k + 1], p.texcoords[2 * k + 2]};
  }
  return c;
}

// Rows walked of a polygon of kind K: each pair's span goes to
// draw(row, xl, count, span), xl and count clipped to the picture, the
// values of span at column xl. A polygon wholly above or below the
// picture draws nothing.
template <SpanKind K, typename DrawSpan>
[[gnu::always_inline]] inline void walk_clipped(uint8_t* picture, const Polygon& p, RowRange walked,
                                                DrawSpan&& draw) {
  using namespace spans;
  const Corners c = clipped_corners(p);
  if (c.ymin >= kPictureSize || c.ymax < 0) return;
  constexpr int N = kCarried<K>;
  constexpr int kFirst = kFirstCarried<K>;
  CrossingWalk<N> walk(std::max<int64_t>(c.ymin, walked.first), std::min<int64_t>(c.ymax, walked.end - 1));
  if (walk.first_row() > walk.last_row()) return;
  std::array<EdgeEnd<N>, kMaxCorners> end;
  for (int k = 0; k < c.n; ++k) {
    end[k].x = c.x[k];
    end[k].y = c.y[k];
    for (int i = 0; i < N; ++i) end[k].value[i] = c.value[k][kFirst + i];
  }
  for (int k = 0; k + 1 < c.n; ++k) walk.add_edge(end[k], end[k + 1]);
  if (c.n > 0) walk.add_edge(end[c.n - 1], end[0]);

  SpanStart span{};  // the steps keep their last values over one-pixel spans
  // False when the pair ends the work on its row.
  auto fill_pair = [&](int64_t y, const Crossing<N>& left, const Crossing<N>& right) __attribute__((always_inline)) {
    if (left.x >= kPictureSize || right.x < 0) return false;
    uint8_t* row = picture + y * kPictureSize;
    int64_t xl = left.x;
    int64_t xr = right.x;
    if constexpr (N > 0) {
      std::array<Fixed, 3> l{}, r{};  // shade, u, v at the two ends
      for (int i = 0; i < N; ++i) {
        l[kFirst + i] = left.value[i];
        r[kFirst + i] = right.value[i];
      }
      span.shade = l[kShade];
      span.u = l[kU];
      span.v = l[kV];
      const bool mapped_inside = K == SpanKind::kColour || (inside(l[kU], kULimit) && inside(r[kU], kULimit) &&
                                                            inside(l[kV], kVLimit) && inside(r[kV], kVLimit));
      span.inside = mapped_inside && (K != SpanKind::kShaded ||
                                      (inside(l[kShade], kShadeLimit) && inside(r[kShade], kShadeLimit)));
      const int64_t w = xr - xl;
      if (w != 0) {
        const StepDivisor by_width(w);
        if constexpr (K == SpanKind::kShaded || K == SpanKind::kColour)
          span.shade_step = by_width(r[kShade] - l[kShade]);
        if constexpr (K != SpanKind::kColour) {
          span.u_step = by_width(r[kU] - l[kU]);
          span.v_step = by_width(r[kV] - l[kV]);
        }
      }
      if (xl < 0) {
        span.shade -= xl * span.shade_step;
        span.u -= xl * span.u_step;
        span.v -= xl * span.v_step;
      }
    }
    if (xl < 0) xl = 0;
    if (xr >= kPictureSize) xr = kPictureSize - 1;
    draw(row, xl, xr - xl + 1, span);
    return true;
  };
  walk.walk_rows(fill_pair);
}

// walk() for a polygon the inside walk does not draw; take_storage: the
// fill's working storage is taken first for the rows it can fill (none:
// nothing is drawn or taken).
template <typename Walk>
[[gnu::always_inline]] inline void fill_clipped_with(const Canvas& canvas, const Polygon& p, bool take_storage,
                                                     Walk&& walk) {
  if (!take_storage) return walk();
  const PolygonRows rows = polygon_rows(p.y_offset, p.points);
  if (rows.empty()) return;
  const WorkingStorage storage(canvas, rows.first, rows.last, p.pool_bytes);
  if (storage.usable()) walk();
}

}  // namespace torus
