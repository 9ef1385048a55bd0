#include "variants/untextured_fill.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textured/fill/blocks.h"
#include "textured/fill/clipped_walk.h"
#include "textured/fill/flat_rows.h"
#include "textured/fill/inside_walk.h"
#include "textured/fill/spans.h"
#include "textured/fill/wide_spans.h"

namespace torus {
namespace {

using spans::pack_uv;
using spans::packed_u;
using spans::packed_v;
using spans::SpanStart;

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


#if defined(__x86_64__)
#define TORUS_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

// Fast path of colour_block on x86-64 with AVX2 (the kWide span path,
// wide_spans.h; reference: colour_span): the 16 values stepped as two
// vectors of 8, and byte 2 of each (bits 16..23) gathered into place by
// byte shuffles, in place of shifts and packs of four vectors of 4.
TORUS_AVX2 __m128i avx2_colour_block(uint32_t colour, uint32_t step) {
  const __m256i steps = _mm256_set1_epi32(static_cast<int32_t>(step));
  const __m256i c0 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(colour)),
                                      _mm256_mullo_epi32(steps, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  const __m256i c1 = _mm256_add_epi32(c0, _mm256_slli_epi32(steps, 3));
  // Pixels 0..3 and 4..7 into bytes 0..3 of each half, 8..11 and 12..15
  // into bytes 4..7; then the halves' words put in pixel order.
  const __m256i low = _mm256_setr_epi8(2, 6, 10, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                       2, 6, 10, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i high = _mm256_setr_epi8(-1, -1, -1, -1, 2, 6, 10, 14, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                        -1, -1, -1, -1, 2, 6, 10, 14, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i bytes = _mm256_or_si256(_mm256_shuffle_epi8(c0, low), _mm256_shuffle_epi8(c1, high));
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 3, 6, 7)));
}

// colour_run with avx2_colour_block: the same blocks where the row has room
// for them, else colour_span.
TORUS_AVX2 void avx2_colour_run(uint8_t* row, int64_t x, int64_t count, uint32_t colour, uint32_t step) {
  if (x + ((count + 15) & ~int64_t{15}) <= kPictureSize) {
    uint8_t* dst = row + x;
    for (; count > 16; count -= 16, dst += 16, colour += 16 * step)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), avx2_colour_block(colour, step));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ones_then_zeros(count)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_blendv_epi8(old, avx2_colour_block(colour, step), mask));
    return;
  }
  colour_span(row + x, count, colour, step);
}

#undef TORUS_AVX2
#endif

// One colour span from (xl, cl) to (xr, cr), colours in 16.16, drawn by
// run(row, x, count, colour, step): the step is their difference over the
// width, truncated (one pixel never takes it).
template <typename Run>
[[gnu::always_inline]] inline void colour_pair(uint8_t* row, int32_t xl, int32_t cl, int32_t xr, int32_t cr,
                                               Run&& run) {
  const int32_t w = xr - xl;
  const int64_t step = short_divide(cr - cl, kShortReciprocals[static_cast<size_t>(w)]);
  run(row, xl, w + 1, static_cast<uint32_t>(cl), static_cast<uint32_t>(step));
}

// Rows from..to - 1 of a colour band of two edges, each edge's x and
// colour packed as uv are, so that one addition steps both.
template <typename Run>
[[gnu::always_inline]] inline void colour_band(int32_t from, int32_t to, InsideEdge<1>& first, InsideEdge<1>& second,
                                               uint8_t* picture, Run&& run) {
  uint64_t xca = pack_uv(first.value[0], first.x), xcb = pack_uv(second.value[0], second.x);
  const uint64_t xca_step = pack_uv(first.step[0], first.x_step), xcb_step = pack_uv(second.step[0], second.x_step);
  uint8_t* row = picture + from * kPictureSize;
  for (int32_t y = from; y < to; ++y, row += kPictureSize) {
    const auto ca = static_cast<int32_t>(xca >> (32 + kFixedShift));
    const auto cb = static_cast<int32_t>(xcb >> (32 + kFixedShift));
    // On an equal x the earlier edge comes first. Selected, not branched
    // on: which edge is left changes from polygon to polygon.
    const bool swapped = cb < ca;
    const int32_t xl = swapped ? cb : ca, xr = swapped ? ca : cb;
    const uint64_t xcl = swapped ? xcb : xca, xcr = swapped ? xca : xcb;
    colour_pair(row, xl, packed_u(xcl), xr, packed_u(xcr), run);
    xca += xca_step;
    xcb += xcb_step;
  }
  first.x = packed_v(xca);
  first.value = {packed_u(xca)};
  second.x = packed_v(xcb);
  second.value = {packed_u(xcb)};
}

// The rows walked of a colour polygon inside the picture, each span drawn
// by run (colour_run or its fast path).
template <int NC, typename Run>
[[gnu::always_inline]] inline void colour_rows(uint8_t* picture, const InsidePolygon<NC, 1>& polygon, RowRange walked,
                                               Run&& run) {
  using Edge = InsideEdge<1>;
  auto pair = [&](int32_t y, const Edge& left, const Edge& right) __attribute__((always_inline)) {
    colour_pair(picture + y * kPictureSize, left.column(), left.value[0], right.column(), right.value[0], run);
  };
  auto band = [&](int32_t from, int32_t to, Edge& first, Edge& second)
                  __attribute__((always_inline)) { colour_band(from, to, first, second, picture, run); };
  walk_inside_polygon(polygon, walked, pair, band);
}

#if defined(__x86_64__)
// colour_rows with avx2_colour_run. Flattened: the run, built for AVX2, is
// inlined into the walk only here, inside a function built for it.
template <int NC>
[[gnu::target("avx2"), gnu::flatten]] void avx2_colour_rows(uint8_t* picture, const InsidePolygon<NC, 1>& polygon,
                                                            RowRange walked) {
  colour_rows(picture, polygon, walked,
              [](uint8_t* row, int64_t x, int64_t count, uint32_t colour, uint32_t step)
                  __attribute__((target("avx2"))) { avx2_colour_run(row, x, count, colour, step); });
}
#endif

template <SpanKind K>
void draw_inside(uint8_t* picture, const Polygon& p, const auto& polygon, RowRange walked) {
  if constexpr (K == SpanKind::kColour) {
#if defined(__x86_64__)
    if (span_path() == SpanPath::kWide) return avx2_colour_rows(picture, polygon, walked);
#endif
    colour_rows(picture, polygon, walked,
                [](uint8_t* row, int64_t x, int64_t count, uint32_t colour, uint32_t step)
                    __attribute__((always_inline)) { colour_run(row, x, count, colour, step); });
  } else {
    draw_flat_inside(polygon, walked, picture, static_cast<uint8_t>(p.shades[0]));
  }
}

template <SpanKind K>
void draw_clipped(uint8_t* picture, const Polygon& p, RowRange walked) {
  if constexpr (K == SpanKind::kColour) {
    walk_clipped<K>(picture, p, walked,
                    [](uint8_t* row, int64_t x, int64_t count, const SpanStart& s) __attribute__((always_inline)) {
                      // The shade slot carries the colours.
                      colour_run(row, x, count, static_cast<uint32_t>(s.shade), static_cast<uint32_t>(s.shade_step));
                    });
  } else {
    const auto colour = static_cast<uint8_t>(p.shades[0]);
    walk_clipped<K>(picture, p, walked,
                    [colour](uint8_t* row, int64_t x, int64_t count, const SpanStart&)
                        __attribute__((always_inline)) { fill_flat(row, x, count, colour); });
  }
}

template <SpanKind K>
void draw_rows(const Canvas& canvas, const Polygon& p, RowRange walked, bool take_storage) {
  uint8_t* const picture = canvas.picture;
  const bool inside = fill_inside_with<K>(canvas, p, take_storage, [&](const auto& polygon)
                                              __attribute__((always_inline)) {
                                                draw_inside<K>(picture, p, polygon, walked);
                                              });
  if (!inside) fill_clipped_with(canvas, p, take_storage, [&] { draw_clipped<K>(picture, p, walked); });
}

}  // namespace

void untextured_rows(const Canvas& canvas, const Polygon& polygon, RowRange rows, bool take_storage) {
  if (polygon.kind == SpanKind::kColour) return draw_rows<SpanKind::kColour>(canvas, polygon, rows, take_storage);
  if (polygon.kind == SpanKind::kFlat) return draw_rows<SpanKind::kFlat>(canvas, polygon, rows, take_storage);
}

void fill_untextured(const Canvas& canvas, const Polygon& polygon) {
  untextured_rows(canvas, polygon, kAllRows, true);
}

}  // namespace torus
