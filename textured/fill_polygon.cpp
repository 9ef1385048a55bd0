// The texture-mapped polygon filler.
//
//   mode          chosen by          each covered pixel
//   two-level     shades[2] < 0      shade_table[shades[1] if it was 255, else shades[0]][texel]
//   mark          shades[0] == 255   255; no texture, nothing interpolated
//   interpolated  otherwise          shade_table[shade >> 16][texel]
//
// Working storage per call (procedure stack): row heads and a pool of
// 200000 bytes (the program's 10000 records of 20 bytes), taken only for a
// polygon that is not rejected. Each row's crossings are paired left to
// right; a span covers both end columns and starts with the left crossing's
// values unchanged. Polygons wholly inside the picture and the tables
// take the inside walk (inside_fill.h); the walk here serves every other.
#include "textured/fill_polygon.h"

#include <algorithm>
#include <array>

#include "textured/crossing_lists.h"
#include "textured/drawing_threads.h"
#include "textured/inside_fill.h"
#include "textured/spans.h"
#include "viewer/globals.h"

namespace torus {
namespace {

using namespace spans;

using Mode = FillMode;

// Each mode's crossings carry the last kCarried of (shade, u, v): the
// two-level mode needs no shade, the mark mode nothing.
template <Mode M>
constexpr int kCarried = M == Mode::kInterpolated ? 3
                         : M == Mode::kTwoLevel   ? 2
                                                  : 0;

// Corner positions (offset and clamped) and their shade, u and v.
struct Corners {
  int n;
  std::array<int64_t, kMaxCorners> x, y;
  std::array<std::array<int64_t, 3>, kMaxCorners> value;
};

template <Mode M>
void fill_in_mode(const Corners& c, int64_t ymin, int64_t ymax, const CornerShades& shades,
                  const TwoLevelTexels* prepared, RowRange walked) {
  constexpr int N = kCarried<M>;
  constexpr int kSkipped = 3 - N;  // leading values of (shade, u, v) not carried
  CrossingWalk<N> walk(std::max<int64_t>(ymin, walked.first), std::min<int64_t>(ymax, walked.end - 1));
  if (walk.first_row() > walk.last_row()) return;
  std::array<EdgeEnd<N>, kMaxCorners> end;
  for (int k = 0; k < c.n; ++k) {
    end[k].x = c.x[k];
    end[k].y = c.y[k];
    for (int i = 0; i < N; ++i) end[k].value[i] = c.value[k][kSkipped + i];
  }
  for (int k = 0; k + 1 < c.n; ++k) walk.add_edge(end[k], end[k + 1]);
  if (c.n > 0) walk.add_edge(end[c.n - 1], end[0]);

  Globals& g = globals();
  const uint8_t* texture = g.texture;
  uint8_t* const* rows = g.shade_table.rows.data();
  const uint8_t* lit = M == Mode::kTwoLevel ? rows[clamped_row(shades[0])] : nullptr;
  const uint8_t* shadowed = M == Mode::kTwoLevel ? rows[clamped_row(shades[1])] : nullptr;
  if (M != Mode::kTwoLevel || prepared == nullptr || prepared->width == 0 ||
      prepared->lit_shade != shades[0] || prepared->shadowed_shade != shades[1])
    prepared = nullptr;

  SpanStart span{};  // the steps keep their last values over one-pixel spans
  // False when the pair ends the work on its row.
  auto fill_pair = [&](int64_t y, const Crossing<N>& left, const Crossing<N>& right) __attribute__((always_inline)) {
    if (left.x >= kPictureSize || right.x < 0) return false;
    uint8_t* row = g.render_buffer + y * kPictureSize;
    int64_t xl = left.x;
    int64_t xr = right.x;
    if constexpr (M != Mode::kMark) {
      std::array<Fixed, 3> l{}, r{};  // shade, u, v at the two ends
      for (int i = 0; i < N; ++i) {
        l[kSkipped + i] = left.value[i];
        r[kSkipped + i] = right.value[i];
      }
      span.shade = l[kShade];
      span.u = l[kU];
      span.v = l[kV];
      span.inside = inside(l[kU], kULimit) && inside(r[kU], kULimit) && inside(l[kV], kVLimit) &&
                    inside(r[kV], kVLimit) &&
                    (M != Mode::kInterpolated || (inside(l[kShade], kShadeLimit) && inside(r[kShade], kShadeLimit)));
      const int64_t w = xr - xl;
      if (w != 0) {
        const StepDivisor by_width(w);
        if constexpr (M == Mode::kInterpolated) span.shade_step = by_width(r[kShade] - l[kShade]);
        span.u_step = by_width(r[kU] - l[kU]);
        span.v_step = by_width(r[kV] - l[kV]);
      }
      if (xl < 0) {
        span.shade -= xl * span.shade_step;
        span.u -= xl * span.u_step;
        span.v -= xl * span.v_step;
      }
    }
    if (xl < 0) xl = 0;
    if (xr >= kPictureSize) xr = kPictureSize - 1;
    const int64_t count = xr - xl + 1;
    if constexpr (M == Mode::kTwoLevel) {
      draw_two_level_span(row + xl, count, span, texture, lit, shadowed, prepared);
    } else if constexpr (M == Mode::kMark) {
      fill_marks(row, xl, count);
    } else {
      draw_shaded_span(row + xl, count, span, texture, rows);
    }
    return true;
  };
  walk.walk_rows(fill_pair);
}

}  // namespace

PolygonRows polygon_rows(int64_t y_offset, const PointList& points) {
  const auto n = static_cast<int>(std::clamp<int64_t>(points[0], 0, kMaxCorners));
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

namespace {

// The general walk over rows of any polygon but one the inside walk drew.
void walk_general(Mode mode, bool mapped, int64_t x_offset, int64_t y_offset, const PointList& points,
                  const CornerShades& shades, const TexCoordList* texcoords, const TwoLevelTexels* prepared,
                  RowRange walked) {
  Corners c;
  c.n = static_cast<int>(std::clamp<int64_t>(points[0], 0, kMaxCorners));
  int64_t ymin = 100000;
  int64_t ymax = -100000;
  for (int k = 0; k < c.n; ++k) {
    c.x[k] = offset_coordinate(points[2 * k + 1], x_offset);
    c.y[k] = offset_coordinate(points[2 * k + 2], y_offset);
    ymax = std::max(ymax, c.y[k]);
    ymin = std::min(ymin, c.y[k]);
    c.value[k] = {shades[k], mapped ? (*texcoords)[2 * k + 1] : 0, mapped ? (*texcoords)[2 * k + 2] : 0};
  }
  if (ymin >= kPictureSize || ymax < 0) return;
  switch (mode) {
    case Mode::kTwoLevel:
      return fill_in_mode<Mode::kTwoLevel>(c, ymin, ymax, shades, prepared, walked);
    case Mode::kMark:
      return fill_in_mode<Mode::kMark>(c, ymin, ymax, shades, nullptr, walked);
    case Mode::kInterpolated:
      return fill_in_mode<Mode::kInterpolated>(c, ymin, ymax, shades, nullptr, walked);
  }
}

// Rows of the polygon; take_storage: its working storage is taken first,
// as a whole fill takes it.
void draw_rows(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
               const TexCoordList* texcoords, const TwoLevelTexels* prepared, RowRange walked, bool take_storage) {
  const Mode mode = fill_mode(shades);
  const bool mapped = mode != Mode::kMark && texcoords != nullptr;  // no texture coordinates: u = v = 0
  if (mode != Mode::kTwoLevel && fill_inside_picture(x_offset, y_offset, points, shades, mapped ? texcoords : nullptr,
                                                     mode == Mode::kMark, walked, take_storage))
    return;
  if (!take_storage) return walk_general(mode, mapped, x_offset, y_offset, points, shades, texcoords, prepared, walked);
  const PolygonRows rows = polygon_rows(y_offset, points);
  if (rows.empty()) return;
  const WorkingStorage storage(rows.first, rows.last, kPoolBytes);
  if (storage.usable()) walk_general(mode, mapped, x_offset, y_offset, points, shades, texcoords, prepared, walked);
}

}  // namespace

void fill_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                  const TexCoordList* texcoords, const TwoLevelTexels* prepared) {
  wait_for_drawing();  // rows may still be drawn in the background
  draw_rows(x_offset, y_offset, points, shades, texcoords, prepared, kAllRows, true);
}

void draw_polygon_rows(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                       const TexCoordList* texcoords, const TwoLevelTexels* prepared, RowRange walked) {
  draw_rows(x_offset, y_offset, points, shades, texcoords, prepared, walked, false);
}

}  // namespace torus
