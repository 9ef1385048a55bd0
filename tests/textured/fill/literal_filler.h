// The texture-mapped filler written out a second time, independently of
// reference_fill: 32-bit wrapping arithmetic, every edge walked over all its
// rows into linked row lists (heads for the whole unclipped height, an
// unbounded pool), drawing into a host picture. Where it can draw (corners
// within +-32767 pixels, texture coordinates and shades inside their
// tables) reference_fill must draw the same; it is not held to the fast
// paths directly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "textured/fill/polygon.h"

namespace torus::testing {

// The caller supplies the texture and shade rows; while they are empty, every lookup returns 0 and
// sets lookup_outside. A fill sets that flag but does not clear it, so it covers all fills since
// the picture was made.
struct LiteralPicture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPictureSize * kPictureSize, 0);
  std::vector<uint8_t> texture;             // 307200 texels
  std::vector<std::vector<uint8_t>> shade;  // 192 rows of 256
  bool lookup_outside = false;              // a lookup the arrays cannot serve
};

namespace literal_detail {
// Computed in uint32_t because signed overflow is undefined: INT32_MAX plus 1 must wrap to
// INT32_MIN.
inline int32_t add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// The shift is unsigned, so a negative value gives a large index instead of a negative one: -65536
// becomes 65535.
inline uint32_t shr16(int32_t a) {
  return static_cast<uint32_t>(a) >> 16;
}
constexpr int32_t kEmpty = INT32_MIN;
// One edge crossing on one row. next is an index into the pool, which stays valid when the pool
// grows; x is in whole pixels, while shade, u and v keep 16 fraction bits.
struct Record {
  int32_t next, x, shade, u, v;
};
}  // namespace literal_detail

// points holds the corner count, then x and y pairs; texcoords uses the same indices. Edges are
// first turned into row lists sorted by x, then each row is drawn from successive pairs of
// records.
inline void literal_fill(LiteralPicture& pic, int32_t x_offset, int32_t y_offset, const PointList& points,
                         const CornerShades& shades, const TexCoordList* texcoords) {
  using namespace literal_detail;
  const int32_t s0 = shades[0], s1 = shades[1];
  const bool two_level = shades[2] < 0;
  auto P = [&](int i) { return static_cast<int32_t>(points[i]); };
  const int32_t n = P(0);
  int32_t ymin = 100000, ymax = -100000;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t y = add(P(2 * k + 2), y_offset);
    ymax = std::max(ymax, y);
    ymin = std::min(ymin, y);
  }
  // Also leaves when there are no corners, since ymin is then still 100000; the size of heads
  // below relies on this.
  if (ymin >= 480 || ymax < 0) return;
  std::vector<int32_t> heads(static_cast<size_t>(ymax - ymin + 1), kEmpty);
  std::vector<Record> pool;

  auto add_edge = [&](int32_t a, int32_t b) {
    int32_t x1 = add(P(a), x_offset), y1 = add(P(a + 1), y_offset);
    int32_t x2 = add(P(b), x_offset), y2 = add(P(b + 1), y_offset);
    int32_t shade1 = shades[a / 2], shade2 = shades[b / 2];
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(shade1, shade2);
      // The indices are swapped too, so the texture coordinates read below belong to the swapped
      // ends.
      std::swap(a, b);
    }
    const int32_t dy = y2 - y1;
    if (dy == 0) return;
    // From x 10 to 13 over two rows the step is 196608 / 2 = 98304, or 1.5 pixels, giving columns
    // 10 and 11.
    int32_t x = mul(x1, 65536), x_step = mul(sub(x2, x1), 65536) / dy;
    int32_t shade = mul(shade1, 65536), shade_step = mul(sub(shade2, shade1), 65536) / dy;
    int32_t u = 0, u_step = 0, v = 0, v_step = 0;
    if (texcoords != nullptr) {
      u = mul((*texcoords)[a], 65536);
      u_step = sub(mul((*texcoords)[b], 65536), u) / dy;
      v = mul((*texcoords)[a + 1], 65536);
      v_step = sub(mul((*texcoords)[b + 1], 65536), v) / dy;
    }
    // The lower end's row is left out, so a corner shared by two edges going down is entered once,
    // and row ymax gets no records.
    for (int32_t y = y1; y < y2; ++y) {
      // Division rounds toward zero where a shift would round down: -98304 gives -1, not -2.
      const int32_t xi = x / 65536;
      int32_t* link = &heads[static_cast<size_t>(y - ymin)];
      // Passing equal x keeps records of the same column in the order their edges were added.
      while (*link != kEmpty && pool[static_cast<size_t>(*link)].x <= xi)
        link = &pool[static_cast<size_t>(*link)].next;
      const int32_t next = *link;
      const auto index = static_cast<int32_t>(pool.size());
      *link = index;  // before push_back: link may point into pool
      pool.push_back({next, xi, shade, u, v});
      x = add(x, x_step);
      shade = add(shade, shade_step);
      u = add(u, u_step);
      v = add(v, v_step);
    }
  };
  for (int32_t k = 0; k + 1 < n; ++k) add_edge(2 * k + 1, 2 * k + 3);
  add_edge(2 * n - 1, 1);

  auto texel = [&](int32_t u, int32_t v) -> uint8_t {
    const uint64_t index = uint64_t{shr16(v)} * 640 + shr16(u);
    // Only the end of the array is checked: column 650 of row 2 is index 1930, which reads column
    // 10 of row 3.
    if (index >= pic.texture.size()) {
      pic.lookup_outside = true;
      return 0;
    }
    return pic.texture[index];
  };
  auto shade_of = [&](uint32_t row, uint8_t colour) -> uint8_t {
    if (row >= pic.shade.size()) {
      pic.lookup_outside = true;
      return 0;
    }
    return pic.shade[row][colour];
  };

  if (ymax >= 480) ymax = 479;
  int32_t ss = 0, du = 0, dv = 0;
  for (int32_t y = std::max(ymin, 0); y <= ymax; ++y) {
    int32_t cur = heads[static_cast<size_t>(y - ymin)];
    while (cur != kEmpty) {
      const Record left = pool[static_cast<size_t>(cur)];
      if (left.next == kEmpty) break;
      const Record right = pool[static_cast<size_t>(left.next)];
      int32_t xl = left.x, sl = left.shade, ul = left.u, vl = left.v;
      int32_t xr = right.x;
      // Either case ends the whole row, not just this pair.
      if (xl >= 480 || xr < 0) break;
      const int32_t w = xr - xl;
      // A span of zero width still draws one pixel, which is done before any step is added, so the
      // steps kept from an earlier span do not show.
      if (w != 0) {
        ss = sub(right.shade, sl) / w;
        du = sub(right.u, ul) / w;
        dv = sub(right.v, vl) / w;
      }
      // Moves the start values to column 0: with xl at -10, ten steps are added. The steps come
      // from the unclipped width, so clipping does not change the slope.
      if (xl < 0) {
        sl = sub(sl, mul(xl, ss));
        ul = sub(ul, mul(xl, du));
        vl = sub(vl, mul(xl, dv));
        xl = 0;
      }
      if (xr >= 480) xr = 479;
      for (int32_t x = xl; x <= xr; ++x) {
        uint8_t& pixel = pic.pixels[static_cast<size_t>(y * 480 + x)];
        if (two_level) {
          // The row depends on the pixel already there, so drawing order matters: a pixel covered
          // twice is judged the second time by what the first wrote.
          const int32_t row = pixel == 255 ? s1 : s0;
          pixel = shade_of(static_cast<uint32_t>(row), texel(ul, vl));
          ul = add(ul, du);
          vl = add(vl, dv);
        } else if (s0 == 255) {
          pixel = 255;
        } else {
          pixel = shade_of(shr16(sl), texel(ul, vl));
          sl = add(sl, ss);
          ul = add(ul, du);
          vl = add(vl, dv);
        }
      }
      cur = right.next;
    }
  }
}

}  // namespace torus::testing
