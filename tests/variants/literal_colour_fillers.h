// The colour filler of the material viewer and the flat filler of the
// light-button viewer written out a second time, independently of
// reference_fill: 32-bit wrapping arithmetic, edges walked over all their
// rows into linked row lists (heads for the whole unclipped height, an
// unbounded pool), drawing into a host picture. Where they can draw (corners
// within +-32767 pixels; the flat one, which neither clips nor rejects a
// polygon, only inside the picture) reference_fill must draw the same.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/textured/fill/literal_filler.h"

namespace torus::testing {

namespace literal_colour_detail {
using literal_detail::add;  // 32-bit arithmetic that wraps
using literal_detail::kEmpty;
using literal_detail::mul;
using literal_detail::sub;
struct Record {
  int32_t next, x, colour;
};

// The row lists of one polygon: crossings inserted after every crossing
// of their row with an equal x.
struct RowLists {
  int32_t ymin;
  std::vector<int32_t> heads;
  std::vector<Record> pool;
  void insert(int32_t y, int32_t x, int32_t colour) {
    int32_t* link = &heads[static_cast<size_t>(y - ymin)];
    while (*link != kEmpty && pool[static_cast<size_t>(*link)].x <= x)
      link = &pool[static_cast<size_t>(*link)].next;
    const int32_t next = *link;
    *link = static_cast<int32_t>(pool.size());  // before push_back: link may point into pool
    pool.push_back({next, x, colour});
  }
};

// points: n, then x and y of each corner; the y range of the offset corners.
inline std::pair<int32_t, int32_t> y_range(const std::vector<int32_t>& points, int32_t y_offset) {
  int32_t ymin = 100000, ymax = -100000;
  for (int32_t k = 0; k < points[0]; ++k) {
    const int32_t y = add(points[static_cast<size_t>(2 * k + 2)], y_offset);
    ymax = std::max(ymax, y);
    ymin = std::min(ymin, y);
  }
  return {ymin, ymax};
}
}  // namespace literal_colour_detail

// fill_colour_polygon: colours[k] is the palette index of corner k.
inline void literal_colour_fill(std::vector<uint8_t>& picture, int32_t x_offset, int32_t y_offset,
                                const std::vector<int32_t>& points, const std::array<int32_t, 4>& colours) {
  using namespace literal_colour_detail;
  const int32_t n = points[0];
  auto [ymin, ymax] = y_range(points, y_offset);
  if (ymin >= 480 || ymax < 0) return;
  RowLists lists{ymin, std::vector<int32_t>(static_cast<size_t>(ymax - ymin + 1), kEmpty), {}};
  auto add_edge = [&](int32_t a, int32_t b) {
    int32_t x1 = add(points[static_cast<size_t>(a)], x_offset),
            y1 = add(points[static_cast<size_t>(a + 1)], y_offset);
    int32_t x2 = add(points[static_cast<size_t>(b)], x_offset),
            y2 = add(points[static_cast<size_t>(b + 1)], y_offset);
    int32_t c1 = colours[static_cast<size_t>(a / 2)], c2 = colours[static_cast<size_t>(b / 2)];
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
    }
    const int32_t dy = y2 - y1;
    if (dy == 0) return;
    int32_t x = mul(x1, 65536), x_step = mul(sub(x2, x1), 65536) / dy;
    int32_t colour = mul(c1, 65536), colour_step = mul(sub(c2, c1), 65536) / dy;
    for (int32_t y = y1; y < y2; ++y) {
      lists.insert(y, x / 65536, colour);
      x = add(x, x_step);
      colour = add(colour, colour_step);
    }
  };
  for (int32_t k = 0; k + 1 < n; ++k) add_edge(2 * k + 1, 2 * k + 3);
  add_edge(2 * n - 1, 1);

  int32_t step = 0;
  for (int32_t y = std::max(ymin, 0); y <= std::min(ymax, 479); ++y) {
    int32_t cur = lists.heads[static_cast<size_t>(y - ymin)];
    while (cur != kEmpty) {
      const Record left = lists.pool[static_cast<size_t>(cur)];
      if (left.next == kEmpty) break;
      const Record right = lists.pool[static_cast<size_t>(left.next)];
      int32_t xl = left.x, cl = left.colour, xr = right.x;
      if (xl >= 480 || xr < 0) break;
      if (xr != xl) step = sub(right.colour, cl) / (xr - xl);
      if (xl < 0) {
        cl = sub(cl, mul(xl, step));
        xl = 0;
      }
      if (xr >= 480) xr = 479;
      for (int32_t x = xl; x <= xr; ++x) {
        picture[static_cast<size_t>(y * 480 + x)] = static_cast<uint8_t>(static_cast<uint32_t>(cl) >> 16);
        cl = add(cl, step);
      }
      cur = right.next;
    }
  }
}

// fill_flat_polygon: no rejection, no clipping; x by a logical shift.
inline void literal_flat_fill(std::vector<uint8_t>& picture, int32_t x_offset, int32_t y_offset,
                              const std::vector<int32_t>& points, int32_t colour) {
  using namespace literal_colour_detail;
  const int32_t n = points[0];
  auto [ymin, ymax] = y_range(points, y_offset);
  RowLists lists{ymin, std::vector<int32_t>(static_cast<size_t>(ymax - ymin + 1), kEmpty), {}};
  auto add_edge = [&](int32_t a, int32_t b) {
    int32_t x1 = add(points[static_cast<size_t>(a)], x_offset),
            y1 = add(points[static_cast<size_t>(a + 1)], y_offset);
    int32_t x2 = add(points[static_cast<size_t>(b)], x_offset),
            y2 = add(points[static_cast<size_t>(b + 1)], y_offset);
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int32_t dy = y2 - y1;
    if (dy == 0) return;
    int32_t x = mul(x1, 65536);
    const int32_t x_step = mul(sub(x2, x1), 65536) / dy;
    for (int32_t y = y1; y < y2; ++y) {
      lists.insert(y, static_cast<int32_t>(static_cast<uint32_t>(x) >> 16), 0);
      x = add(x, x_step);
    }
  };
  for (int32_t k = 0; k + 1 < n; ++k) add_edge(2 * k + 1, 2 * k + 3);
  add_edge(2 * n - 1, 1);
  for (int32_t y = ymin; y <= ymax; ++y) {
    int32_t cur = lists.heads[static_cast<size_t>(y - ymin)];
    while (cur != kEmpty) {
      const Record left = lists.pool[static_cast<size_t>(cur)];
      if (left.next == kEmpty) break;
      const Record right = lists.pool[static_cast<size_t>(left.next)];
      for (int32_t x = left.x; x <= right.x; ++x)
        picture[static_cast<size_t>(y * 480 + x)] = static_cast<uint8_t>(colour);
      cur = right.next;
    }
  }
}

}  // namespace torus::testing
