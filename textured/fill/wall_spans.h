// The wall's spans (two-level mode): each covered pixel takes the shadowed
// colour where it holds a mark, the lit one elsewhere. A span that maps
// texels one to one inside a block the caller prepared (wall.h) selects
// between the block's two looked-up colours instead of looking them up
// again. Reference: the pixel rule of reference_fill.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textured/fill/spans.h"
#include "textured/fill/wall.h"

namespace torus::spans {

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
