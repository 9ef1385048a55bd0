// Pixels 16 at a time, and rows of one colour written in such blocks: the
// shadow marks, flat faces and the wall's rows.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "textured/fill/canvas.h"

namespace torus {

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

inline void blend_block(uint8_t* dst, Block16 mask, Block16 colour) {
  store_block(dst, (load_block(dst) & ~mask) | (colour & mask));
}

// 32 bytes of all ones, then 32 zeros: from byte 32 - n on, n ones
// (n <= 32) and then zeros, the masks of two blocks of a row of n pixels.
alignas(64) constexpr std::array<uint8_t, 64> kMaskRamp = [] {
  std::array<uint8_t, 64> ramp{};
  for (size_t i = 0; i < 32; ++i) ramp[i] = 255;
  return ramp;
}();

inline const uint8_t* ones_then_zeros(int64_t n) {
  return kMaskRamp.data() + 32 - n;
}

// 16 bytes whose first n (clamped to 0..16) are all ones.
inline Block16 first_n(int64_t n) {
  return load_block(ones_then_zeros(std::clamp<int64_t>(n, 0, 16)));
}

// A row of one colour that is long or lacks room for two blocks: whole
// blocks, the last one overlapping the one before.
[[gnu::noinline]] inline void fill_long_flat(uint8_t* dst, int64_t count, uint8_t colour) {
  if (count < 16) {
    for (int64_t i = 0; i < count; ++i) dst[i] = colour;
    return;
  }
  const Block16 all = Block16{} + colour;
  for (int64_t i = 0; i + 16 <= count; i += 16) store_block(dst + i, all);
  store_block(dst + count - 16, all);
}

// One colour over count pixels (at least one) from column x of a row. A
// row of up to 32 pixels that leaves room in its row (every row of a small
// polygon) is two blocks blended through masks, without a branch on its
// length. all: the colour in every byte.
[[gnu::always_inline]] inline void flat_row(uint8_t* row, int64_t x, int64_t count, Block16 all) {
  if (count <= 32 && x + 32 <= kPictureSize) {
    const uint8_t* masks = ones_then_zeros(count);
    blend_block(row + x, load_block(masks), all);
    blend_block(row + x + 16, load_block(masks + 16), all);
    return;
  }
  fill_long_flat(row + x, count, all[0]);
}

// flat_row out of line: inlined into every row walk it slows the small
// polygons.
[[gnu::noinline]] inline void fill_flat(uint8_t* row, int64_t x, int64_t count, uint8_t colour) {
  flat_row(row, x, count, Block16{} + colour);
}

}  // namespace torus
