#include "textured/colour_fill.h"

#include <algorithm>

#include "textured/crossing_lists.h"
#include "textured/drawing_threads.h"
#include "textured/fill_polygon.h"

namespace torus {
namespace {

// Walks the polygon's edges carrying N corner values (value(k) of corner k)
// and calls span(row, xl, xr, left, right) for each pair of crossings that
// is not off the picture, its ends not yet clipped.
template <int N, typename Value, typename Span>
void walk_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, int32_t pool_bytes,
                  const Value& value, const Span& span) {
  wait_for_drawing();  // rows may still be drawn in the background
  const PolygonRows rows = polygon_rows(y_offset, points);
  if (rows.empty()) return;
  const WorkingStorage storage(rows.first, rows.last, pool_bytes);
  if (!storage.usable()) return;
  const auto n = static_cast<int>(std::clamp<int64_t>(points[0], 0, kMaxCorners));
  std::array<EdgeEnd<N>, kMaxCorners> end;
  for (int k = 0; k < n; ++k) {
    end[static_cast<size_t>(k)].x = offset_coordinate(points[static_cast<size_t>(2 * k + 1)], x_offset);
    end[static_cast<size_t>(k)].y = offset_coordinate(points[static_cast<size_t>(2 * k + 2)], y_offset);
    if constexpr (N > 0) end[static_cast<size_t>(k)].value[0] = value(k);
  }
  CrossingWalk<N> walk(rows.first, rows.last);
  for (int k = 0; k + 1 < n; ++k) walk.add_edge(end[static_cast<size_t>(k)], end[static_cast<size_t>(k + 1)]);
  if (n > 0) walk.add_edge(end[static_cast<size_t>(n - 1)], end[0]);
  uint8_t* picture = globals().render_buffer;
  walk.walk_rows([&](int64_t y, const Crossing<N>& left, const Crossing<N>& right) {
    if (left.x >= kPictureSize || right.x < 0) return false;
    span(picture + y * kPictureSize, left, right);
    return true;
  });
}

// Pixels from colour on by step: only bits 16..23 of each value are drawn,
// and they depend only on the value modulo 2^32, so 32-bit wrapping
// arithmetic draws exactly what the 64-bit values would.
void colour_span(uint8_t* dst, int64_t count, Fixed colour, Fixed step) {
  auto c = static_cast<uint32_t>(colour);
  const auto s = static_cast<uint32_t>(step);
  for (int64_t i = 0; i < count; ++i) {
    dst[i] = static_cast<uint8_t>(c >> kFixedShift);
    c += s;
  }
}

}  // namespace

void fill_colour_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerColours& colours) {
  Fixed step = 0;  // kept over one-pixel spans, where it is not used
  walk_polygon<1>(
      x_offset, y_offset, points, kColourPoolBytes, [&](int k) { return colours[static_cast<size_t>(k)]; },
      [&](uint8_t* row, const Crossing<1>& left, const Crossing<1>& right) {
        int64_t xl = left.x, xr = right.x;
        Fixed colour = left.value[0];
        if (xr != xl) step = StepDivisor(xr - xl)(right.value[0] - colour);
        if (xl < 0) {
          colour -= xl * step;
          xl = 0;
        }
        xr = std::min<int64_t>(xr, kPictureSize - 1);
        colour_span(row + xl, xr - xl + 1, colour, step);
      });
}

void fill_flat_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, int32_t colour) {
  walk_polygon<0>(
      x_offset, y_offset, points, kFlatPoolBytes, [](int) { return 0; },
      [&](uint8_t* row, const Crossing<0>& left, const Crossing<0>& right) {
        const int64_t xl = std::max<int64_t>(left.x, 0), xr = std::min<int64_t>(right.x, kPictureSize - 1);
        std::fill(row + xl, row + xr + 1, static_cast<uint8_t>(colour));
      });
}

}  // namespace torus
