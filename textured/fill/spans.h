// The fast texture spans: what the texture-mapped filler draws between two
// crossings of a row, with the lookups and their safety nets. Reference:
// the pixel rule of reference_fill.cpp.
//
//   texel = texture[(v >> 16) * 640 + (u >> 16)]
//
// A span whose values all lie inside the tables runs without the lookups'
// clamps. The wall's spans: wall_spans.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "textured/fill/canvas.h"
#include "textured/fill/fixed.h"
#include "textured/fill/polygon.h"

namespace torus::spans {

constexpr int kShade = 0, kU = 1, kV = 2;

constexpr Fixed kShadeLimit = to_fixed(kShadeRows);
constexpr Fixed kULimit = to_fixed(kTextureWidth);
constexpr Fixed kVLimit = to_fixed(kTextureRows);

// The safety net of every lookup: valid data never reaches these bounds.
inline uint32_t clamped_index(Fixed value, uint32_t last) {
  return static_cast<uint32_t>(std::min<uint64_t>(fixed_index(value), last));
}

// The texel a lookup reads: texels are rows of 640 whatever the image's
// width, so a u past 639 reads on into the rows below. An index past the
// texture takes its last texel, the safety net.
inline uint32_t texel_index(Fixed u, Fixed v) {
  const uint64_t row = fixed_index(v), column = fixed_index(u);
  constexpr uint64_t kLast = kTextureBytes - 1;
  if (row > kLast || column > kLast) return kLast;
  return static_cast<uint32_t>(std::min(row * kTextureWidth + column, kLast));
}

inline int32_t clamped_row(int32_t shade) {
  return std::clamp(shade, 0, kShadeRows - 1);
}

// True when a value lies in [0, limit). The values along a span lie between
// those of its two crossings (the step is their difference divided by the
// width, truncated toward zero), so two ends inside mean a span inside.
inline bool inside(Fixed value, Fixed limit) {
  return static_cast<uint64_t>(value) < static_cast<uint64_t>(limit);
}

// The values at the left end of a span and their steps per pixel.
struct SpanStart {
  Fixed shade, u, v;
  Fixed shade_step, u_step, v_step;
  bool inside;  // every value of the span lies inside the tables
};

// Each texture row's offset: one load in place of a multiplication.
constexpr std::array<uint32_t, kTextureRows> make_row_offsets() {
  std::array<uint32_t, kTextureRows> offsets{};
  for (int32_t r = 0; r < kTextureRows; ++r) offsets[static_cast<size_t>(r)] = static_cast<uint32_t>(r * kTextureWidth);
  return offsets;
}
constexpr std::array<uint32_t, kTextureRows> kRowOffsets = make_row_offsets();

// u and v of an edge or a span side by side: v * 2^32 + u. Inside the
// tables both lie in [0, 2^31), so one 64-bit addition steps both exactly
// (a negative u step is sign-extended into the sum).
inline uint64_t pack_uv(int64_t u, int64_t v) {
  return (static_cast<uint64_t>(v) << 32) + static_cast<uint64_t>(u);
}
inline int32_t packed_u(uint64_t uv) {
  return static_cast<int32_t>(static_cast<uint32_t>(uv));
}
inline int32_t packed_v(uint64_t uv) {
  return static_cast<int32_t>(static_cast<uint32_t>(uv >> 32));
}

// count pixels of a span whose values all lie inside the tables, from
// shade and uv (packed) on: a single addition steps u and v; row(s) is
// shade row s.
template <typename Row>
[[gnu::always_inline]] inline void shade_span_by(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step,
                                                 uint64_t uv, uint64_t uv_step, const uint8_t* texture, Row row) {
  uint8_t* const end = dst + count;
#pragma GCC unroll 1
  for (; dst != end; ++dst) {
    const uint32_t texel =
        texture[kRowOffsets[uv >> (32 + kFixedShift)] + (static_cast<uint32_t>(uv) >> kFixedShift)];
    *dst = row(shade >> kFixedShift)[texel];
    shade += shade_step;
    uv += uv_step;
  }
}

// The shade row is one load.
[[gnu::always_inline]] inline void shade_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step,
                                              uint64_t uv, uint64_t uv_step, const uint8_t* texture,
                                              const uint8_t* const* rows) {
  shade_span_by(dst, count, shade, shade_step, uv, uv_step, texture,
                [rows](uint32_t s) __attribute__((always_inline)) { return rows[s]; });
}

// With the shade rows as one block (Canvas::shade_block) a pixel's row is
// found by a shift in place of a load.
[[gnu::always_inline]] inline void block_shade_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step,
                                                    uint64_t uv, uint64_t uv_step, const uint8_t* texture,
                                                    const uint8_t* block) {
  shade_span_by(dst, count, shade, shade_step, uv, uv_step, texture,
                [block](uint32_t s) __attribute__((always_inline)) { return block + (s << 8); });
}

[[gnu::always_inline]] inline void draw_shaded_span_inside(uint8_t* dst, int64_t count, const SpanStart& s,
                                                           const uint8_t* texture, const uint8_t* const* rows) {
  shade_span(dst, count, static_cast<uint32_t>(s.shade), static_cast<uint32_t>(s.shade_step), pack_uv(s.u, s.v),
             pack_uv(s.u_step, s.v_step), texture, rows);
}

// Inlined into the span loop: the spans of small faces are a few pixels.
[[gnu::always_inline]] inline void draw_shaded_span(uint8_t* dst, int64_t count, const SpanStart& s,
                                                    const uint8_t* texture, const uint8_t* const* rows) {
  if (s.inside) return draw_shaded_span_inside(dst, count, s, texture, rows);
  Fixed shade = s.shade, u = s.u, v = s.v;
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t texel = texture[texel_index(u, v)];
    dst[i] = rows[clamped_index(shade, kShadeRows - 1)][texel];
    shade += s.shade_step;
    u += s.u_step;
    v += s.v_step;
  }
}

// count pixels of a one-shade span inside the tables: the texture span of
// shade_span under one shade row.
[[gnu::always_inline]] inline void one_shade_span(uint8_t* dst, int64_t count, uint64_t uv, uint64_t uv_step,
                                                  const uint8_t* texture, const uint8_t* shade_row) {
  uint8_t* const end = dst + count;
#pragma GCC unroll 1
  for (; dst != end; ++dst) {
    *dst = shade_row[texture[kRowOffsets[uv >> (32 + kFixedShift)] + (static_cast<uint32_t>(uv) >> kFixedShift)]];
    uv += uv_step;
  }
}

// A texture span under one shade row (faces shaded per face).
inline void draw_one_shade_span(uint8_t* dst, int64_t count, const SpanStart& s, const uint8_t* texture,
                                const uint8_t* shade_row) {
  if (s.inside)
    return one_shade_span(dst, count, pack_uv(s.u, s.v), pack_uv(s.u_step, s.v_step), texture, shade_row);
  Fixed u = s.u, v = s.v;
  for (int64_t i = 0; i < count; ++i) {
    dst[i] = shade_row[texture[texel_index(u, v)]];
    u += s.u_step;
    v += s.v_step;
  }
}

}  // namespace torus::spans
