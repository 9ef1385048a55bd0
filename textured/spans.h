// The fast spans: what the fillers draw between two crossings of a row, one
// drawer per span kind (polygon.h), with the lookups and their safety nets,
// and the wall's rows. Reference: the pixel rule of reference_fill.cpp.
//
//   texel = texture[(v >> 16) * 640 + (u >> 16)]
//
// A span whose values all lie inside the tables runs without the lookups'
// clamps. A two-level span that maps texels one to one inside a block the
// caller prepared selects between the block's two looked-up colours
// instead of looking them up again. A colour span with room in its row
// is written 16 pixels a block (colour_run), the pixels of colour_span.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textured/canvas.h"
#include "textured/fixed.h"
#include "textured/polygon.h"
#include "textured/wall.h"

namespace torus::spans {

constexpr int kShade = 0, kU = 1, kV = 2;

constexpr Fixed kShadeLimit = to_fixed(kShadeRows);
constexpr Fixed kULimit = to_fixed(kTextureWidth);
constexpr Fixed kVLimit = to_fixed(kTextureRows);

// The safety net of every lookup: valid data never reaches these bounds.
inline uint32_t clamped_index(Fixed value, uint32_t last) {
  return static_cast<uint32_t>(std::min<uint64_t>(fixed_index(value), last));
}

// The texel a lookup reads, as the algorithm reads it: row v >> 16 of 640
// texels, a u past the row reading on into the rows below. An index past the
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
// shade and uv (packed) on: a single addition steps u and v, and the shade
// row is one load.
[[gnu::always_inline]] inline void shade_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step,
                                              uint64_t uv, uint64_t uv_step, const uint8_t* texture,
                                              const uint8_t* const* rows) {
  uint8_t* const end = dst + count;
#pragma GCC unroll 1
  for (; dst != end; ++dst) {
    const uint32_t texel =
        texture[kRowOffsets[uv >> (32 + kFixedShift)] + (static_cast<uint32_t>(uv) >> kFixedShift)];
    *dst = rows[shade >> kFixedShift][texel];
    shade += shade_step;
    uv += uv_step;
  }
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

// Bytes 16 - n .. 31 - n of this table are n bytes of all ones, then 16 - n zeros.
alignas(16) constexpr std::array<uint8_t, 32> kMaskRamp{
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0};

// 16 pixels as one value (the compiler's vector type: one register where
// the machine has them).
using Block16 = uint8_t __attribute__((vector_size(16)));

inline Block16 load_block(const uint8_t* p) {
  Block16 b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

inline void store_block(uint8_t* p, Block16 b) {
  std::memcpy(p, &b, sizeof b);
}

// 16 bytes whose first n (clamped to 0..16) are all ones.
inline Block16 first_n(int64_t n) {
  const int64_t ones = std::clamp<int64_t>(n, 0, 16);
  return load_block(kMaskRamp.data() + 16 - ones);
}

inline void blend_block(uint8_t* dst, Block16 mask, Block16 colour) {
  store_block(dst, (load_block(dst) & ~mask) | (colour & mask));
}

// One colour over count pixels from column x of a row (shadow marks, flat
// faces). A span of up to 32 pixels that leaves room in its row is two
// blocks of 16 blended through masks, without a branch on its length.
// Out of line: inlined into every row walk it slows the small polygons.
[[gnu::noinline]] inline void fill_flat(uint8_t* row, int64_t x, int64_t count, uint8_t colour) {
  uint8_t* dst = row + x;
  const Block16 all = Block16{} + colour;
  if (count <= 32 && x + 32 <= kPictureSize) {
    blend_block(dst, first_n(count), all);
    blend_block(dst + 16, first_n(count - 16), all);
    return;
  }
  if (count < 16) {
    for (int64_t i = 0; i < count; ++i) dst[i] = colour;
    return;
  }
  for (int64_t i = 0; i + 16 <= count; i += 16) store_block(dst + i, all);
  store_block(dst + count - 16, all);
}

inline void fill_marks(uint8_t* row, int64_t x, int64_t count) {
  fill_flat(row, x, count, kMarkColour);
}

// A texture span under one shade row (faces shaded per face).
inline void draw_one_shade_span(uint8_t* dst, int64_t count, const SpanStart& s, const uint8_t* texture,
                                const uint8_t* shade_row) {
  if (s.inside) {
    auto u = static_cast<uint32_t>(s.u), v = static_cast<uint32_t>(s.v);
    const auto u_step = static_cast<uint32_t>(s.u_step), v_step = static_cast<uint32_t>(s.v_step);
    for (int64_t i = 0; i < count; ++i) {
      dst[i] = shade_row[texture[kRowOffsets[v >> kFixedShift] + (u >> kFixedShift)]];
      u += u_step;
      v += v_step;
    }
    return;
  }
  Fixed u = s.u, v = s.v;
  for (int64_t i = 0; i < count; ++i) {
    dst[i] = shade_row[texture[texel_index(u, v)]];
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

// Palette indices from colour on by step: only bits 16..23 of each value
// are drawn, and they depend only on the value modulo 2^32, so 32-bit
// wrapping steps draw exactly what the 64-bit values would.
[[gnu::always_inline]] inline void colour_span(uint8_t* dst, int64_t count, uint32_t colour, uint32_t step) {
  for (int64_t i = 0; i < count; ++i) {
    dst[i] = static_cast<uint8_t>(colour >> kFixedShift);
    colour += step;
  }
}

#if defined(__SSE2__)
// The palette indices of colour_span for 16 pixels from colour on: bits
// 16..23 of each of the 16 values, packed to bytes.
inline Block16 colour_block(uint32_t colour, uint32_t step) {
  const __m128i four_steps = _mm_set1_epi32(static_cast<int32_t>(4 * step));
  const __m128i c0 = _mm_set_epi32(static_cast<int32_t>(colour + 3 * step), static_cast<int32_t>(colour + 2 * step),
                                   static_cast<int32_t>(colour + step), static_cast<int32_t>(colour));
  const __m128i c1 = _mm_add_epi32(c0, four_steps), c2 = _mm_add_epi32(c1, four_steps),
                c3 = _mm_add_epi32(c2, four_steps);
  const auto index = [](__m128i c) { return _mm_srli_epi32(_mm_slli_epi32(c, 8), 24); };
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(index(c0), index(c1)), _mm_packs_epi32(index(c2), index(c3)));
  Block16 block;
  std::memcpy(&block, &bytes, sizeof block);
  return block;
}
#endif

// colour_span over count pixels from column x of a row. Where the row has
// room for whole blocks of 16, it writes blocks, the last blended through
// a mask, so that a short span takes no branch on its length (as
// fill_flat).
inline void colour_run(uint8_t* row, int64_t x, int64_t count, uint32_t colour, uint32_t step) {
#if defined(__SSE2__)
  if (x + ((count + 15) & ~int64_t{15}) <= kPictureSize) {
    uint8_t* dst = row + x;
    for (; count > 16; count -= 16, dst += 16, colour += 16 * step) store_block(dst, colour_block(colour, step));
    blend_block(dst, first_n(count), colour_block(colour, step));
    return;
  }
#endif
  colour_span(row + x, count, colour, step);
}

// Palette indices interpolated along the span (the shade slot carries them).
inline void draw_colour_span(uint8_t* row, int64_t x, int64_t count, const SpanStart& s) {
  colour_run(row, x, count, static_cast<uint32_t>(s.shade), static_cast<uint32_t>(s.shade_step));
}

// True when one of the 8 bytes is a shadow mark (255).
inline bool has_mark(uint64_t bytes) {
  const uint64_t inverted = ~bytes;  // a mark becomes a zero byte
  return ((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) != 0;
}

// A wall tile row: consecutive texels of one texture row. Runs of 8 pixels
// all unmarked or all marked take one row without testing each pixel.
inline void draw_wall_row(uint8_t* dst, int64_t count, const uint8_t* texels, const uint8_t* lit,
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

// A prepared row of the wall: each pixel takes its shadowed colour where it
// holds a mark, its lit colour elsewhere (vectorised as a select).
inline void select_wall_row(uint8_t* dst, int64_t count, const uint8_t* lit, const uint8_t* shadowed) {
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t here = dst[i], a = lit[i], b = shadowed[i];
    dst[i] = here == kMarkColour ? b : a;
  }
}

// The prepared block's lit row for count pixels from texel (u, v), or null
// when the block does not hold them all.
inline const uint8_t* prepared_row(const TwoLevelTexels& p, uint64_t u, uint64_t v, int64_t count) {
  if (u < static_cast<uint64_t>(p.u0) || v < static_cast<uint64_t>(p.v0)) return nullptr;
  const uint64_t column = u - static_cast<uint64_t>(p.u0), row = v - static_cast<uint64_t>(p.v0);
  if (row >= static_cast<uint64_t>(p.height) || column + static_cast<uint64_t>(count) > static_cast<uint64_t>(p.width))
    return nullptr;
  return p.lit.data() + row * static_cast<uint64_t>(p.width) + column;
}

inline void draw_two_level_span(uint8_t* dst, int64_t count, const SpanStart& s, const uint8_t* texture,
                         const uint8_t* lit, const uint8_t* shadowed, const TwoLevelTexels* prepared) {
  if (s.inside) {
    if (s.v_step == 0 && s.u_step == kFixedOne) {
      // One texel per pixel along one texture row.
      const uint64_t u = fixed_index(s.u), v = fixed_index(s.v);
      if (prepared != nullptr) {
        if (const uint8_t* row = prepared_row(*prepared, u, v, count)) {
          const ptrdiff_t to_shadowed = prepared->shadowed.data() - prepared->lit.data();
          return select_wall_row(dst, count, row, row + to_shadowed);
        }
      }
      return draw_wall_row(dst, count, texture + v * kTextureWidth + u, lit, shadowed);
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
    const uint32_t texel = texture[texel_index(u, v)];
    dst[i] = (dst[i] == kMarkColour ? shadowed : lit)[texel];
    u += s.u_step;
    v += s.v_step;
  }
}

}  // namespace torus::spans
