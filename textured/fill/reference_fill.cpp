/*
 * Draws a single polygon straight into the canvas's picture in two passes. The first walks the
 * edges and puts their crossings into one list per row, kept sorted by x; the second pairs up each
 * list and steps the three carried values across the span, asking pixel_of for each pixel. The
 * second pass has to wait for the last edge, since a later edge may cross to the left of those
 * already listed.
 */
#include "textured/fill/reference_fill.h"

#include <algorithm>
#include <array>

#include "textured/fill/edge_walk.h"
#include "textured/fill/fixed.h"
#include "textured/fill/storage.h"

namespace torus {
namespace {

// shade (or colour), u, v
using Values = std::array<Fixed, 3>;

struct SpanEnd {
  int64_t x;
  Values value;
};

// At most one crossing per edge in a row.
struct RowCrossings {
  int count = 0;
  std::array<SpanEnd, kMaxCorners> at;

  // Shifts larger x to the right until c fits: 12 put into 5, 12, 20 lands third, behind the older
  // 12. The strict comparison is what keeps equal crossings in edge order, and so which values
  // start a span.
  void insert(const SpanEnd& c) {
    int k = count++;
    for (; k > 0 && at[static_cast<size_t>(k - 1)].x > c.x; --k) at[static_cast<size_t>(k)] = at[static_cast<size_t>(k - 1)];
    at[static_cast<size_t>(k)] = c;
  }
};

// Row v >> 16 of 640 texels, a u past the row reading on into the rows
// below; an index past the texture takes its last texel.
uint8_t texel(const Canvas& c, Fixed u, Fixed v) {
  const uint64_t row = fixed_index(v), column = fixed_index(u);
  constexpr uint64_t kLast = kTextureBytes - 1;
  // Tested before the multiplication, so that row * kTextureWidth cannot wrap around in 64 bits.
  if (row > kLast || column > kLast) return c.texture[kLast];
  return c.texture[std::min(row * kTextureWidth + column, kLast)];
}

const uint8_t* shade_row(const Canvas& c, int64_t s) {
  return c.shade_rows[std::clamp<int64_t>(s, 0, kShadeRows - 1)];
}

// here is the pixel's colour before this write; kTwoLevel picks its shade by it.
uint8_t pixel_of(const Canvas& c, const Polygon& p, uint8_t here, const Values& at) {
  const Fixed shade = at[0], u = at[1], v = at[2];
  switch (p.kind) {
    case SpanKind::kShaded:
      return shade_row(c, static_cast<int64_t>(std::min<uint64_t>(fixed_index(shade), kShadeRows - 1)))[texel(c, u, v)];
    case SpanKind::kTwoLevel:
      return shade_row(c, here == kMarkColour ? p.shades[1] : p.shades[0])[texel(c, u, v)];
    case SpanKind::kOneShade:
      return shade_row(c, p.shades[0])[texel(c, u, v)];
    case SpanKind::kColour:
      return static_cast<uint8_t>(fixed_index(shade));
    case SpanKind::kFlat:
      return static_cast<uint8_t>(p.shades[0]);
  }
  return here;
}

}  // namespace

void reference_fill(const Canvas& canvas, const Polygon& p) {
  // The corner count comes with the data; the clamp keeps the loops inside the arrays.
  const auto n = static_cast<int>(std::clamp<int64_t>(p.points[0], 0, kMaxCorners));
  if (n == 0) return;
  std::array<int64_t, kMaxCorners> x{}, y{};
  std::array<std::array<int64_t, 3>, kMaxCorners> value{};
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<size_t>(k);
    x[i] = offset_coordinate(p.points[2 * i + 1], p.x_offset);
    y[i] = offset_coordinate(p.points[2 * i + 2], p.y_offset);
    value[i] = {p.shades[i], p.texcoords[2 * i + 1], p.texcoords[2 * i + 2]};
  }
  // Only the first n entries count: the unused ones are zero and would pull the range to row 0.
  const int64_t ymin = *std::min_element(y.begin(), y.begin() + n);
  const int64_t ymax = *std::max_element(y.begin(), y.begin() + n);
  if (ymin >= kPictureSize || ymax < 0) return;
  const int64_t first_row = std::max<int64_t>(ymin, 0), last_row = std::min<int64_t>(ymax, kPictureSize - 1);
  const WorkingStorage storage(canvas, first_row, last_row, p.pool_bytes);
  if (!storage.usable()) return;

  std::array<RowCrossings, kPictureSize> rows;
  for (int k = 0; k < n; ++k) {
    size_t a = static_cast<size_t>(k), b = static_cast<size_t>(k + 1 == n ? 0 : k + 1);
    if (y[a] > y[b]) std::swap(a, b);
    const int64_t dy = y[b] - y[a];
    if (dy == 0) continue;
    // With the lower end left out, an edge from y 10 to 20 crosses rows 10 to 19, and a corner
    // where one edge ends and the next begins gives one crossing, not two.
    const int64_t from = std::max(y[a], first_row), to = std::min(y[b] - 1, last_row);
    const Fixed x_step = to_fixed(x[b] - x[a]) / dy;
    Values step;
    for (size_t i = 0; i < 3; ++i) step[i] = (to_fixed(value[b][i]) - to_fixed(value[a][i])) / dy;
    for (int64_t row = from; row <= to; ++row) {
      const int64_t skipped = row - y[a];
      SpanEnd c{fixed_position(to_fixed(x[a]) + skipped * x_step), {}};
      for (size_t i = 0; i < 3; ++i) c.value[i] = to_fixed(value[a][i]) + skipped * step[i];
      rows[static_cast<size_t>(row)].insert(c);
    }
  }

  for (int64_t row = first_row; row <= last_row; ++row) {
    const RowCrossings& r = rows[static_cast<size_t>(row)];
    uint8_t* line = canvas.picture + row * kPictureSize;
    for (int k = 0; k + 1 < r.count; k += 2) {
      const SpanEnd& left = r.at[static_cast<size_t>(k)];
      const SpanEnd& right = r.at[static_cast<size_t>(k + 1)];
      if (left.x >= kPictureSize || right.x < 0) break;
      const int64_t w = right.x - left.x;
      Values at = left.value, step{};
      for (size_t i = 0; i < 3; ++i) step[i] = w != 0 ? (right.value[i] - left.value[i]) / w : 0;
      int64_t xl = left.x;
      if (xl < 0) {
        // xl is negative here, so subtracting moves forward: from -5, five steps are added.
        for (size_t i = 0; i < 3; ++i) at[i] -= xl * step[i];
        xl = 0;
      }
      const int64_t xr = std::min<int64_t>(right.x, kPictureSize - 1);
      // Both ends are drawn: 10 to 13 is four pixels but three steps, hence the division by w and
      // not w + 1.
      for (int64_t px = xl; px <= xr; ++px) {
        line[px] = pixel_of(canvas, p, line[px], at);
        for (size_t i = 0; i < 3; ++i) at[i] += step[i];
      }
    }
  }
}

}  // namespace torus
