// Rows of one colour between the edges of the inside walk (inside_walk.h):
// the shadow marks, and the flat filler of the light-button viewer.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "textured/fill/blocks.h"
#include "textured/fill/inside_walk.h"
#include "textured/fill/wide_spans.h"

namespace torus {

// Rows from..to - 1 of a band of one colour between two edges, each row
// drawn by row_of(row, x, count) (flat_row or its fast path).
template <typename RowOf>
[[gnu::always_inline]] inline void flat_band(int32_t from, int32_t to, InsideEdge<0>& first, InsideEdge<0>& second,
                                             uint8_t* picture, RowOf&& row_of) {
  int32_t xa = first.x, xb = second.x;
  const int32_t xa_step = first.x_step, xb_step = second.x_step;
  uint8_t* row = picture + from * kPictureSize;
  for (int32_t y = from; y < to; ++y, row += kPictureSize) {
    const auto ca = static_cast<int32_t>(static_cast<uint32_t>(xa) >> kFixedShift);
    const auto cb = static_cast<int32_t>(static_cast<uint32_t>(xb) >> kFixedShift);
    const int32_t xl = cb < ca ? cb : ca, xr = cb < ca ? ca : cb;
    row_of(row, xl, xr - xl + 1);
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

// The rows walked of a flat polygon inside the picture, each row of a
// band drawn by row_of.
template <int NC, typename RowOf>
[[gnu::always_inline]] inline void flat_rows(const InsidePolygon<NC, 0>& polygon, RowRange walked, uint8_t* picture,
                                             uint8_t colour, RowOf&& row_of) {
  using Edge = InsideEdge<0>;
  auto pair = [&](int32_t y, const Edge& left, const Edge& right)
                  __attribute__((always_inline)) { flat_pair(picture, y, left, right, colour); };
  auto band = [&](int32_t from, int32_t to, Edge& first, Edge& second)
                  __attribute__((always_inline)) { flat_band(from, to, first, second, picture, row_of); };
  walk_inside_polygon<NC, 0>(polygon, walked, pair, band);
}

#if defined(__x86_64__)
// Fast path of flat_row on x86-64 with AVX2 (the kWide span path,
// wide_spans.h; reference: flat_row's stores): a row of up to 32 pixels
// with room in its row is one 32-byte blend through the mask, not two
// blends of 16.
[[gnu::target("avx2"), gnu::always_inline]] inline void avx2_flat_row(uint8_t* row, int64_t x, int64_t count,
                                                                      __m256i all) {
  if (count <= 32 && x + 32 <= kPictureSize) {
    auto* dst = reinterpret_cast<__m256i*>(row + x);
    const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ones_then_zeros(count)));
    _mm256_storeu_si256(dst, _mm256_blendv_epi8(_mm256_loadu_si256(dst), all, mask));
    return;
  }
  fill_long_flat(row + x, count, static_cast<uint8_t>(_mm256_cvtsi256_si32(all)));
}

// flat_rows with avx2_flat_row. Flattened: the row, built for AVX2, is
// inlined into the walk only here, inside a function built for it.
template <int NC>
[[gnu::target("avx2"), gnu::flatten]] void avx2_flat_rows(const InsidePolygon<NC, 0>& polygon, RowRange walked,
                                                          uint8_t* picture, uint8_t colour) {
  const __m256i all = _mm256_set1_epi8(static_cast<char>(colour));
  flat_rows(polygon, walked, picture, colour, [all](uint8_t* row, int64_t x, int64_t count)
                __attribute__((target("avx2"))) { avx2_flat_row(row, x, count, all); });
}
#endif

// The rows walked of a flat polygon inside the picture, on the span path
// chosen (wide_spans.h).
template <int NC>
[[gnu::always_inline]] inline void draw_flat_inside(const InsidePolygon<NC, 0>& polygon, RowRange walked,
                                                    uint8_t* picture, uint8_t colour) {
#if defined(__x86_64__)
  if (span_path() == SpanPath::kWide) return avx2_flat_rows(polygon, walked, picture, colour);
#endif
  const Block16 all = Block16{} + colour;
  flat_rows(polygon, walked, picture, colour, [all](uint8_t* row, int64_t x, int64_t count)
                __attribute__((always_inline)) { flat_row(row, x, count, all); });
}

}  // namespace torus
