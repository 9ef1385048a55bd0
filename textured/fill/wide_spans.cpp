#include "textured/fill/wide_spans.h"

#include <atomic>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "textured/fill/canvas.h"
#include "textured/fill/fixed.h"
#include "textured/fill/spans.h"

namespace torus {
namespace {

#if defined(__x86_64__)

#define TORUS_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

// value + step * lane in lanes 0..7, wrapping as repeated addition does.
TORUS_WIDE __m256i lanes_from(uint32_t value, uint32_t step) {
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(value)),
                          _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int32_t>(step)),
                                             _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// One value of a span in its 8 lanes, stepped 8 pixels a pass.
struct WideValue {
  __m256i at, step8;
  TORUS_WIDE WideValue(uint32_t value, uint32_t step)
      : at(lanes_from(value, step)), step8(_mm256_set1_epi32(static_cast<int32_t>(step << 3))) {}
  TORUS_WIDE void next() { at = _mm256_add_epi32(at, step8); }
};

// The texel index of each lane: (v >> 16) * 640 + (u >> 16), as kRowOffsets gives it.
TORUS_WIDE __m256i texel_indices(__m256i u, __m256i v) {
  const __m256i row = _mm256_srli_epi32(v, kFixedShift);
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(row, 9), _mm256_slli_epi32(row, 7)),
                          _mm256_srli_epi32(u, kFixedShift));
}

// How a pass finds each pixel's shade row: through the row pointers, by
// its offset in the one block of rows, or one row for the whole span.
enum class RowsBy { kPointers, kBlock, kOneRow };

// One pass: 8 pixels from dst, their texel indices and shades given.
template <RowsBy kBy>
TORUS_WIDE void draw_pass(uint8_t* dst, __m256i texel_index, __m256i shade, const uint8_t* texture,
                          const uint8_t* const* rows, const uint8_t* shade_row) {
  if constexpr (kBy == RowsBy::kBlock) {
    // Each lane's texel index and row offset side by side in 64 bits, read
    // out of the registers a pair at a time: fewer operations a pixel than
    // storing and loading them back.
    const __m256i row = _mm256_slli_epi32(_mm256_srli_epi32(shade, kFixedShift), 8);
    const __m256i low = _mm256_unpacklo_epi32(texel_index, row);   // lanes 0, 1, 4, 5
    const __m256i high = _mm256_unpackhi_epi32(texel_index, row);  // lanes 2, 3, 6, 7
    const __m128i quarters[4] = {_mm256_castsi256_si128(low), _mm256_castsi256_si128(high),
                                 _mm256_extracti128_si256(low, 1), _mm256_extracti128_si256(high, 1)};
    const auto put = [&](int i, uint64_t pair) __attribute__((always_inline)) {
      dst[i] = shade_row[(pair >> 32) + texture[static_cast<uint32_t>(pair)]];
    };
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
      put(2 * q, static_cast<uint64_t>(_mm_cvtsi128_si64(quarters[q])));
      put(2 * q + 1, static_cast<uint64_t>(_mm_extract_epi64(quarters[q], 1)));
    }
  } else {
    alignas(32) uint32_t texel_at[8];
    alignas(32) uint32_t row_at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(texel_at), texel_index);
    if constexpr (kBy == RowsBy::kPointers)
      _mm256_store_si256(reinterpret_cast<__m256i*>(row_at), _mm256_srli_epi32(shade, kFixedShift));
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      const uint8_t texel = texture[texel_at[i]];
      if constexpr (kBy == RowsBy::kPointers)
        dst[i] = rows[row_at[i]][texel];
      else
        dst[i] = shade_row[texel];
    }
  }
}

// count >= 8 pixels of a span inside the tables: whole passes, then one
// that ends at the span's end. shade_row: the block (kBlock) or the row
// (kOneRow).
template <RowsBy kBy>
TORUS_WIDE void wide_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step, uint64_t uv,
                          uint64_t uv_step, const uint8_t* texture, const uint8_t* const* rows,
                          const uint8_t* shade_row) {
  constexpr bool kShaded = kBy != RowsBy::kOneRow;
  const auto u_of = [](uint64_t packed) { return static_cast<uint32_t>(packed); };
  const auto v_of = [](uint64_t packed) { return static_cast<uint32_t>(packed >> 32); };
  // Inside the tables u and v lie in [0, 2^31) at every pixel, so stepping
  // them apart gives what the packed addition gives.
  const uint32_t u_step = u_of(uv_step), v_step = v_of(uv_step) + (u_of(uv_step) >> 31);
  WideValue u(u_of(uv), u_step), v(v_of(uv), v_step), s(shade, shade_step);
  int64_t done = 0;
  for (; done + 8 <= count; done += 8) {
    draw_pass<kBy>(dst + done, texel_indices(u.at, v.at), s.at, texture, rows, shade_row);
    u.next();
    v.next();
    if constexpr (kShaded) s.next();
  }
  if (done == count) return;
  const auto last = static_cast<uint32_t>(count - 8);
  const WideValue lu(u_of(uv) + last * u_step, u_step), lv(v_of(uv) + last * v_step, v_step),
      ls(shade + last * shade_step, shade_step);
  draw_pass<kBy>(dst + last, texel_indices(lu.at, lv.at), ls.at, texture, rows, shade_row);
}

#undef TORUS_WIDE

[[gnu::target("avx2")]] void avx2_shade_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step,
                                             uint64_t uv, uint64_t uv_step, const uint8_t* texture,
                                             const uint8_t* const* rows) {
  wide_span<RowsBy::kPointers>(dst, count, shade, shade_step, uv, uv_step, texture, rows, nullptr);
}

[[gnu::target("avx2")]] void avx2_block_shade_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step,
                                                   uint64_t uv, uint64_t uv_step, const uint8_t* texture,
                                                   const uint8_t* block) {
  wide_span<RowsBy::kBlock>(dst, count, shade, shade_step, uv, uv_step, texture, nullptr, block);
}

[[gnu::target("avx2")]] void avx2_one_shade_span(uint8_t* dst, int64_t count, uint64_t uv, uint64_t uv_step,
                                                 const uint8_t* texture, const uint8_t* shade_row) {
  wide_span<RowsBy::kOneRow>(dst, count, 0, 0, uv, uv_step, texture, nullptr, shade_row);
}

#endif  // __x86_64__

SpanPath widest_path() {
  return span_path_runs(SpanPath::kWide) ? SpanPath::kWide : SpanPath::kScalar;
}

std::atomic<SpanPath> g_path{widest_path()};

}  // namespace

bool span_path_runs(SpanPath path) {
  if (path == SpanPath::kScalar) return true;
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

SpanPath span_path() {
  return g_path.load(std::memory_order_relaxed);
}

void set_span_path(SpanPath path) {
  g_path.store(span_path_runs(path) ? path : SpanPath::kScalar, std::memory_order_relaxed);
}

void wide_shade_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step, uint64_t uv, uint64_t uv_step,
                     const uint8_t* texture, const uint8_t* const* rows) {
#if defined(__x86_64__)
  avx2_shade_span(dst, count, shade, shade_step, uv, uv_step, texture, rows);
#else
  spans::shade_span(dst, count, shade, shade_step, uv, uv_step, texture, rows);
#endif
}

void wide_block_shade_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step, uint64_t uv,
                           uint64_t uv_step, const uint8_t* texture, const uint8_t* block) {
#if defined(__x86_64__)
  avx2_block_shade_span(dst, count, shade, shade_step, uv, uv_step, texture, block);
#else
  spans::block_shade_span(dst, count, shade, shade_step, uv, uv_step, texture, block);
#endif
}

void wide_one_shade_span(uint8_t* dst, int64_t count, uint64_t uv, uint64_t uv_step, const uint8_t* texture,
                         const uint8_t* shade_row) {
#if defined(__x86_64__)
  avx2_one_shade_span(dst, count, uv, uv_step, texture, shade_row);
#else
  spans::one_shade_span(dst, count, uv, uv_step, texture, shade_row);
#endif
}

}  // namespace torus
