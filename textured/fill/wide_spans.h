// Fast path of shade_span, block_shade_span and one_shade_span (spans.h)
// for long spans; the reference is theirs, the pixel rule of
// reference_fill.cpp. The kWide path also draws the colour spans
// (variants/untextured_fill.cpp) and the flat rows (flat_rows.h) with AVX2.
// Which path draws is chosen at run time by what the processor offers:
//
//   path      runs on                 draws a span of kWidePixels or more
//   kScalar   any machine             shade_span's loop, a pixel at a time
//   kWide     x86-64 with AVX2        8 pixels a pass: the shade rows and texel indices
//                                     stepped as vectors, one lookup per pixel (with the
//                                     shade rows as one block, a row found by a shift); the
//                                     last pass ends at the span's end, over pixels already drawn
//
// Shorter spans keep the loop: the passes' set-up outweighs their gain.
#pragma once

#include <cstdint>

namespace torus {

enum class SpanPath { kScalar, kWide };

// Whether this machine runs the path.
bool span_path_runs(SpanPath path);
// The path the fillers draw with: the widest one that runs here, or the
// one set (set_span_path, for the tests, which draw with every path that runs).
SpanPath span_path();
void set_span_path(SpanPath path);

constexpr int64_t kWidePixels = 16;

// shade_span, block_shade_span and one_shade_span of count >= 8 pixels
// on the kWide path (only where it runs).
void wide_shade_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step, uint64_t uv, uint64_t uv_step,
                     const uint8_t* texture, const uint8_t* const* rows);
void wide_block_shade_span(uint8_t* dst, int64_t count, uint32_t shade, uint32_t shade_step, uint64_t uv,
                           uint64_t uv_step, const uint8_t* texture, const uint8_t* block);
void wide_one_shade_span(uint8_t* dst, int64_t count, uint64_t uv, uint64_t uv_step, const uint8_t* texture,
                         const uint8_t* shade_row);

}  // namespace torus
