// The texture-mapped polygon filler.
//
//   mode          chosen by          each covered pixel
//   two-level     shades[2] < 0      shade_table[shades[1] if it was 255, else shades[0]][texel]
//   mark          shades[0] == 255   255; no texture, nothing interpolated
//   interpolated  otherwise          shade_table[shade >> 16][texel]
//
//   texel = texture[(v >> 16) * 640 + (u >> 16)]
//
// Working storage per call (procedure stack): row heads and a pool of
// 200000 bytes (the program's 10000 records of 20 bytes), taken only for a
// polygon that is not rejected. Each row's crossings are paired left to
// right; a span covers both end columns and starts with the left crossing's
// values unchanged. A span whose values all lie inside the tables runs
// without the lookups' clamps.
#include "textured/fill_polygon.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "textured/crossing_lists.h"
#include "viewer/globals.h"

namespace torus {
namespace {

constexpr int32_t kPoolBytes = 200000;  // 10000 records of next, x, shade, u, v
constexpr int32_t kMarkColour = 255;

constexpr int kShade = 0, kU = 1, kV = 2;
using Lists = CrossingLists<3>;

constexpr Fixed kShadeLimit = to_fixed(kShadeRows);
constexpr Fixed kULimit = to_fixed(kTextureWidth);
constexpr Fixed kVLimit = to_fixed(kTextureBytes / kTextureWidth);

// The safety net of every lookup: valid data never reaches these bounds.
inline uint32_t clamped_index(Fixed value, uint32_t last) {
  return static_cast<uint32_t>(std::min<uint64_t>(fixed_index(value), last));
}

inline int32_t clamped_row(int32_t shade) {
  return std::clamp(shade, 0, kShadeRows - 1);
}

// True when value + i * step stays in [0, limit) for i = 0..last.
inline bool stays_within(Fixed value, Fixed step, int64_t last, Fixed limit) {
  const Fixed end = value + last * step;
  return value >= 0 && value < limit && end >= 0 && end < limit;
}

// The values at the left end of a span and their steps per pixel.
struct SpanStart {
  Fixed shade, u, v;
  Fixed shade_step, u_step, v_step;
};

void draw_shaded_span(uint8_t* dst, int64_t count, const SpanStart& s, const uint8_t* texture,
                      uint8_t* const* rows) {
  const int64_t last = count - 1;
  if (stays_within(s.shade, s.shade_step, last, kShadeLimit) && stays_within(s.u, s.u_step, last, kULimit) &&
      stays_within(s.v, s.v_step, last, kVLimit)) {
    // Every value of the span lies inside the tables: 32 bits hold them all.
    auto shade = static_cast<uint32_t>(s.shade), u = static_cast<uint32_t>(s.u),
         v = static_cast<uint32_t>(s.v);
    const auto shade_step = static_cast<uint32_t>(s.shade_step), u_step = static_cast<uint32_t>(s.u_step),
               v_step = static_cast<uint32_t>(s.v_step);
#pragma GCC unroll 4
    for (int64_t i = 0; i < count; ++i) {
      dst[i] = rows[shade >> kFixedShift][texture[(v >> kFixedShift) * kTextureWidth + (u >> kFixedShift)]];
      shade += shade_step;
      u += u_step;
      v += v_step;
    }
    return;
  }
  Fixed shade = s.shade, u = s.u, v = s.v;
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t texel = texture[clamped_index(v, kTextureBytes / kTextureWidth - 1) * kTextureWidth +
                                   clamped_index(u, kTextureWidth - 1)];
    dst[i] = rows[clamped_index(shade, kShadeRows - 1)][texel];
    shade += s.shade_step;
    u += s.u_step;
    v += s.v_step;
  }
}

// Shadow marks over a span; spans are short, so plain 8-byte stores beat a
// string instruction's start-up.
void fill_marks(uint8_t* dst, int64_t count) {
  constexpr uint64_t kMarks = ~uint64_t{0};
  if (count < 8) {
    for (int64_t i = 0; i < count; ++i) dst[i] = kMarkColour;
    return;
  }
  for (int64_t i = 0; i + 8 <= count; i += 8) std::memcpy(dst + i, &kMarks, sizeof kMarks);
  std::memcpy(dst + count - 8, &kMarks, sizeof kMarks);
}

// True when one of the 8 bytes is a shadow mark (255).
inline bool has_mark(uint64_t bytes) {
  const uint64_t inverted = ~bytes;  // a mark becomes a zero byte
  return ((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) != 0;
}

// A wall tile row: consecutive texels of one texture row. Runs of 8 pixels
// all unmarked or all marked take one row without testing each pixel.
void draw_wall_row(uint8_t* dst, int64_t count, const uint8_t* texels, const uint8_t* lit,
                   const uint8_t* shadowed) {
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, dst + i, sizeof bytes);
    if (!has_mark(bytes)) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) dst[i + k] = lit[texels[i + k]];
    } else if (bytes == ~uint64_t{0}) {  // inside the shadow
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) dst[i + k] = shadowed[texels[i + k]];
    } else {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) dst[i + k] = (dst[i + k] == kMarkColour ? shadowed : lit)[texels[i + k]];
    }
  }
  for (; i < count; ++i) dst[i] = (dst[i] == kMarkColour ? shadowed : lit)[texels[i]];
}

void draw_two_level_span(uint8_t* dst, int64_t count, const SpanStart& s, const uint8_t* texture,
                         const uint8_t* lit, const uint8_t* shadowed) {
  const int64_t last = count - 1;
  if (stays_within(s.u, s.u_step, last, kULimit) && stays_within(s.v, s.v_step, last, kVLimit)) {
    if (s.v_step == 0 && s.u_step == kFixedOne) {
      draw_wall_row(dst, count, texture + fixed_index(s.v) * kTextureWidth + fixed_index(s.u), lit, shadowed);
      return;
    }
    auto u = static_cast<uint32_t>(s.u), v = static_cast<uint32_t>(s.v);
    const auto u_step = static_cast<uint32_t>(s.u_step), v_step = static_cast<uint32_t>(s.v_step);
    for (int64_t i = 0; i < count; ++i) {
      const uint32_t texel = texture[(v >> kFixedShift) * kTextureWidth + (u >> kFixedShift)];
      dst[i] = (dst[i] == kMarkColour ? shadowed : lit)[texel];
      u += u_step;
      v += v_step;
    }
    return;
  }
  Fixed u = s.u, v = s.v;
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t texel = texture[clamped_index(v, kTextureBytes / kTextureWidth - 1) * kTextureWidth +
                                   clamped_index(u, kTextureWidth - 1)];
    dst[i] = (dst[i] == kMarkColour ? shadowed : lit)[texel];
    u += s.u_step;
    v += s.v_step;
  }
}

}  // namespace

void fill_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                  const TexCoordList* texcoords) {
  const int32_t s0 = shades[0];
  const int32_t s1 = shades[1];
  const bool two_level = shades[2] < 0;
  const bool mark = !two_level && s0 == kMarkColour;
  const bool mapped = !mark && texcoords != nullptr;  // no texture coordinates: u = v = 0

  const auto n = static_cast<int>(std::clamp<int64_t>(points[0], 0, kMaxCorners));
  std::array<EdgeEnd<3>, kMaxCorners> corner;  // corners 0..n-1 are set below
  int64_t ymin = 100000;
  int64_t ymax = -100000;
  for (int k = 0; k < n; ++k) {
    EdgeEnd<3>& c = corner[k];
    c.x = offset_coordinate(points[2 * k + 1], x_offset);
    c.y = offset_coordinate(points[2 * k + 2], y_offset);
    ymax = std::max(ymax, c.y);
    ymin = std::min(ymin, c.y);
    // Only the interpolated mode uses the carried shade.
    c.value[kShade] = (two_level || mark) ? 0 : shades[k];
    c.value[kU] = mapped ? (*texcoords)[2 * k + 1] : 0;
    c.value[kV] = mapped ? (*texcoords)[2 * k + 2] : 0;
  }
  if (ymin >= kPictureSize || ymax < 0) return;

  Lists lists(ymin, ymax, kPoolBytes);
  if (!lists.usable()) return;
  for (int k = 0; k + 1 < n; ++k) lists.add_edge(corner[k], corner[k + 1]);
  lists.add_edge(corner[n - 1], corner[0]);

  Globals& g = globals();
  const uint8_t* texture = g.texture;
  uint8_t* const* rows = g.shade_table.rows.data();
  const uint8_t* lit = two_level ? rows[clamped_row(s0)] : nullptr;
  const uint8_t* shadowed = two_level ? rows[clamped_row(s1)] : nullptr;

  SpanStart span{};  // the steps keep their last values over one-pixel spans
  for (int64_t y = lists.first_row(); y <= lists.last_row(); ++y) {
    uint8_t* row = g.render_buffer + y * kPictureSize;
    const int32_t crossings = lists.count(y);
    // Pairs left to right; an unpaired last crossing is ignored.
    for (int32_t k = 0; k + 1 < crossings; k += 2) {
      const Crossing<3> left = lists.crossing(y, k);
      const Crossing<3> right = lists.crossing(y, k + 1);
      if (left.x >= kPictureSize || right.x < 0) break;
      int64_t xl = left.x;
      int64_t xr = right.x;
      const int64_t w = xr - xl;
      span.shade = left.value[kShade];
      span.u = left.value[kU];
      span.v = left.value[kV];
      if (w != 0 && !mark) {
        if (!two_level) span.shade_step = step_divide(right.value[kShade] - left.value[kShade], w);
        span.u_step = step_divide(right.value[kU] - left.value[kU], w);
        span.v_step = step_divide(right.value[kV] - left.value[kV], w);
      }
      if (xl < 0) {
        span.shade -= xl * span.shade_step;
        span.u -= xl * span.u_step;
        span.v -= xl * span.v_step;
        xl = 0;
      }
      if (xr >= kPictureSize) xr = kPictureSize - 1;
      const int64_t count = xr - xl + 1;
      if (two_level) {
        draw_two_level_span(row + xl, count, span, texture, lit, shadowed);
      } else if (mark) {
        fill_marks(row + xl, count);
      } else {
        draw_shaded_span(row + xl, count, span, texture, rows);
      }
    }
  }
}

}  // namespace torus
