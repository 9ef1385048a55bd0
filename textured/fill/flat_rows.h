// Rows of one colour between the edges of the inside walk (inside_walk.h):
// the shadow marks, and the flat filler of the light-button viewer.
#pragma once

#include <cstdint>

#include "textured/fill/blocks.h"
#include "textured/fill/inside_walk.h"

namespace torus {

// Rows from..to - 1 of a band of one colour between two edges.
[[gnu::always_inline]] inline void flat_band(int32_t from, int32_t to, InsideEdge<0>& first, InsideEdge<0>& second,
                                             uint8_t* picture, uint8_t colour) {
  int32_t xa = first.x, xb = second.x;
  const int32_t xa_step = first.x_step, xb_step = second.x_step;
  const Block16 all = Block16{} + colour;
  uint8_t* row = picture + from * kPictureSize;
  for (int32_t y = from; y < to; ++y, row += kPictureSize) {
    const auto ca = static_cast<int32_t>(static_cast<uint32_t>(xa) >> kFixedShift);
    const auto cb = static_cast<int32_t>(static_cast<uint32_t>(xb) >> kFixedShift);
    const int32_t xl = cb < ca ? cb : ca, xr = cb < ca ? ca : cb;
    flat_row(row, xl, xr - xl + 1, all);
    xa += xa_step;
    xb += xb_step;
  }
  first.x = xa;
  second.x = xb;
}

// A row of four crossings' pair in one colour.
[[gnu::always_inline]] inline void flat_pair(uint8_t* picture, int32_t y, const InsideEdge<0>& left,
                                             const InsideEdge<0>& right, uint8_t colour) {
  const int32_t xl = left.column();
  fill_flat(picture + y * kPictureSize, xl, right.column() - xl + 1, colour);
}

}  // namespace torus
