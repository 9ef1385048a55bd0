// The dispatcher, and the clipped edge walk with the span each kind draws.
// Working storage per call (procedure stack): row heads and the polygon's
// pool, taken only for a polygon that is not rejected.
#include "textured/fill_polygon.h"

#include <algorithm>
#include <array>

#include "textured/edge_walk.h"
#include "textured/fill_rows.h"
#include "textured/inside_fill.h"
#include "textured/spans.h"
#include "textured/wall.h"

namespace torus {
namespace {

using namespace spans;

// Which of (shade, u, v) each kind carries along its edges.
template <SpanKind K>
constexpr int kCarried = K == SpanKind::kShaded ? 3 : K == SpanKind::kColour ? 1 : K == SpanKind::kFlat ? 0 : 2;
// Slot of the first carried value in (shade, u, v). Two-level and one-shade spans carry two values
// starting at slot 1, so u and v; the other kinds start at shade.
template <SpanKind K>
constexpr int kFirstCarried = K == SpanKind::kTwoLevel || K == SpanKind::kOneShade ? 1 : 0;

// Corner positions (offset and clamped) and their shade, u and v.
struct Corners {
  // Only the first n entries of the arrays below are set.
  int n;
  std::array<int64_t, kMaxCorners> x, y;
  std::array<std::array<int64_t, 3>, kMaxCorners> value;
};

// Draws kind K by adding the corners' edges to a CrossingWalk, whose walk_rows hands each left and
// right crossing to fill_pair. K is a template argument, so the choice of span code costs nothing
// per row.
template <SpanKind K>
void walk_kind(const Canvas& canvas, const Corners& c, int64_t ymin, int64_t ymax, const Polygon& p,
               const TwoLevelTexels* prepared, RowRange walked) {
  constexpr int N = kCarried<K>;
  constexpr int kFirst = kFirstCarried<K>;
  // Rows common to the polygon and the caller's range; walked.end is exclusive, hence the - 1.
  // With no common row the return below skips the edge work.
  CrossingWalk<N> walk(std::max<int64_t>(ymin, walked.first), std::min<int64_t>(ymax, walked.end - 1));
  if (walk.first_row() > walk.last_row()) return;
  std::array<EdgeEnd<N>, kMaxCorners> end;
  for (int k = 0; k < c.n; ++k) {
    end[k].x = c.x[k];
    end[k].y = c.y[k];
    for (int i = 0; i < N; ++i) end[k].value[i] = c.value[k][kFirst + i];
  }
  for (int k = 0; k + 1 < c.n; ++k) walk.add_edge(end[k], end[k + 1]);
  // The closing edge, from the last corner back to the first; a lone corner gets an edge to
  // itself.
  if (c.n > 0) walk.add_edge(end[c.n - 1], end[0]);

  const uint8_t* texture = canvas.texture;
  const uint8_t* const* rows = canvas.shade_rows;
  const uint8_t* lit = nullptr;
  const uint8_t* shadowed = nullptr;
  // The shade rows are the same for the whole polygon, so they are found once, with the shade
  // clamped. One-shade spans use only lit.
  if constexpr (K == SpanKind::kTwoLevel || K == SpanKind::kOneShade) {
    lit = rows[clamped_row(p.shades[0])];
    shadowed = rows[clamped_row(p.shades[1])];
  }
  // A block made for other shades is dropped here, so the span code needs to test only for null
  // and for the texels it holds.
  if (!prepared_for(prepared, p)) prepared = nullptr;

  SpanStart span{};  // the steps keep their last values over one-pixel spans
  // False when the pair ends the work on its row.
  auto fill_pair = [&](int64_t y, const Crossing<N>& left, const Crossing<N>& right) [[gnu::always_inline]] {
    if (left.x >= kPictureSize || right.x < 0) return false;
    uint8_t* row = canvas.picture + y * kPictureSize;
    int64_t xl = left.x;
    int64_t xr = right.x;
    if constexpr (N > 0) {
      // Slots the kind does not carry stay 0.
      std::array<Fixed, 3> l{}, r{};  // shade, u, v at the two ends
      for (int i = 0; i < N; ++i) {
        l[kFirst + i] = left.value[i];
        r[kFirst + i] = right.value[i];
      }
      span.shade = l[kShade];
      span.u = l[kU];
      span.v = l[kV];
      // Both ends are tested before the span is cut to the picture. A colour span reads no
      // texture, so u and v do not matter to it.
      const bool mapped_inside = K == SpanKind::kColour || (inside(l[kU], kULimit) && inside(r[kU], kULimit) &&
                                                            inside(l[kV], kVLimit) && inside(r[kV], kVLimit));
      span.inside = mapped_inside && (K != SpanKind::kShaded ||
                                      (inside(l[kShade], kShadeLimit) && inside(r[kShade], kShadeLimit)));
      const int64_t w = xr - xl;
      // A one-pixel span has no width to divide by and needs no step.
      if (w != 0) {
        const StepDivisor by_width(w);
        if constexpr (K == SpanKind::kShaded || K == SpanKind::kColour)
          span.shade_step = by_width(r[kShade] - l[kShade]);
        if constexpr (K != SpanKind::kColour) {
          span.u_step = by_width(r[kU] - l[kU]);
          span.v_step = by_width(r[kV] - l[kV]);
        }
      }
      // Moves the start values to column 0: with xl = -3, three steps are added. This must come
      // before xl is set to 0 below. The steps are this span's own, because xl < 0 with right.x >=
      // 0 means w > 0.
      if (xl < 0) {
        span.shade -= xl * span.shade_step;
        span.u -= xl * span.u_step;
        span.v -= xl * span.v_step;
      }
    }
    if (xl < 0) xl = 0;
    // Cutting the right end changes no values, since they run from the left. Both ends are drawn:
    // -3 to 5 becomes 0 to 5, count 6.
    if (xr >= kPictureSize) xr = kPictureSize - 1;
    const int64_t count = xr - xl + 1;
    if constexpr (K == SpanKind::kShaded) {
      draw_shaded_span(row + xl, count, span, texture, rows);
    } else if constexpr (K == SpanKind::kTwoLevel) {
      draw_two_level_span(row + xl, count, span, texture, lit, shadowed, prepared);
    } else if constexpr (K == SpanKind::kOneShade) {
      draw_one_shade_span(row + xl, count, span, texture, lit);
    } else if constexpr (K == SpanKind::kColour) {
      draw_colour_span(row + xl, count, span);
    } else {
      fill_flat(row, xl, count, static_cast<uint8_t>(p.shades[0]));
    }
    return true;
  };
  walk.walk_rows(fill_pair);
}

// The clipped edge walk over rows of any polygon but one the inside walk drew.
void walk_general(const Canvas& canvas, const Polygon& p, const TwoLevelTexels* prepared, RowRange walked) {
  Corners c;
  // points holds the corner count, then x and y in pairs: corner 1 is in entries 3 and 4.
  // texcoords is indexed the same way. A negative count becomes 0.
  c.n = static_cast<int>(std::clamp<int64_t>(p.points[0], 0, kMaxCorners));
  int64_t ymin = 100000;
  int64_t ymax = -100000;
  for (int k = 0; k < c.n; ++k) {
    c.x[k] = offset_coordinate(p.points[2 * k + 1], p.x_offset);
    c.y[k] = offset_coordinate(p.points[2 * k + 2], p.y_offset);
    ymax = std::max(ymax, c.y[k]);
    ymin = std::min(ymin, c.y[k]);
    c.value[k] = {p.shades[k], p.texcoords[2 * k + 1], p.texcoords[2 * k + 2]};
  }
  // Wholly below or above the picture. With no corners ymax is still -100000, so that case returns
  // here too.
  if (ymin >= kPictureSize || ymax < 0) return;
  switch (p.kind) {
    case SpanKind::kShaded:
      return walk_kind<SpanKind::kShaded>(canvas, c, ymin, ymax, p, prepared, walked);
    case SpanKind::kTwoLevel:
      return walk_kind<SpanKind::kTwoLevel>(canvas, c, ymin, ymax, p, prepared, walked);
    case SpanKind::kOneShade:
      return walk_kind<SpanKind::kOneShade>(canvas, c, ymin, ymax, p, prepared, walked);
    case SpanKind::kColour:
      return walk_kind<SpanKind::kColour>(canvas, c, ymin, ymax, p, prepared, walked);
    case SpanKind::kFlat:
      return walk_kind<SpanKind::kFlat>(canvas, c, ymin, ymax, p, prepared, walked);
  }
}

// Rows of the polygon; take_storage: its working storage is taken first,
// as a whole fill takes it.
void draw_rows(const Canvas& canvas, const Polygon& p, const TwoLevelTexels* prepared, RowRange walked,
               bool take_storage) {
  // True means the polygon is dealt with, even if its storage was not usable and nothing was
  // drawn, so the general walk must not follow.
  if (fill_inside_picture(canvas, p, walked, take_storage)) return;
  if (!take_storage) return walk_general(canvas, p, prepared, walked);
  const PolygonRows rows = polygon_rows(p.y_offset, p.points);
  if (rows.empty()) return;
  // Sized by the polygon's rows within the picture, not by walked, and kept in scope until the
  // walk is done. If it is not usable, nothing is drawn.
  const WorkingStorage storage(rows.first, rows.last, p.pool_bytes);
  if (storage.usable()) walk_general(canvas, p, prepared, walked);
}

}  // namespace

// First and last picture row the polygon touches, both inclusive. One that ends above the picture,
// say at row -5, gives {0, -5}, with first past last.
PolygonRows polygon_rows(int64_t y_offset, const PointList& points) {
  const auto n = static_cast<int>(std::clamp<int64_t>(points[0], 0, kMaxCorners));
  // Must precede the reads below, which take corner 0 as given.
  if (n == 0) return {0, -1};
  int64_t ymin = points[2], ymax = points[2];
  for (int k = 1; k < n; ++k) {
    ymin = std::min(ymin, points[static_cast<size_t>(2 * k + 2)]);
    ymax = std::max(ymax, points[static_cast<size_t>(2 * k + 2)]);
  }
  // Offsetting and clamping keep the order of the rows.
  return {std::max<int64_t>(offset_coordinate(ymin, y_offset), 0),
          std::min(offset_coordinate(ymax, y_offset), kLastRow)};
}

// Without a prepared block, two-level spans look their colours up through the shade rows.
void fill_polygon(const Canvas& canvas, const Polygon& polygon) {
  draw_rows(canvas, polygon, nullptr, kAllRows, true);
}

void fill_polygon(const Canvas& canvas, int64_t x_offset, int64_t y_offset, const PointList& points,
                  const CornerShades& shades, const TexCoordList* texcoords) {
  fill_polygon(canvas, textured_polygon(x_offset, y_offset, points, shades, texcoords));
}

void fill_polygon_prepared(const Canvas& canvas, const Polygon& polygon, const TwoLevelTexels* prepared) {
  draw_rows(canvas, polygon, prepared, kAllRows, true);
}

// Takes no working storage, so whether the polygon's storage would fit is not tested here, unlike
// in the whole fills above.
void draw_polygon_rows(const Canvas& canvas, const Polygon& polygon, RowRange rows, const TwoLevelTexels* prepared) {
  draw_rows(canvas, polygon, prepared, rows, false);
}

}  // namespace torus
