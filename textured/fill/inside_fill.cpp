#include "textured/fill/inside_fill.h"

#include <algorithm>
#include <array>

#include "textured/fill/flat_rows.h"
#include "textured/fill/inside_walk.h"
#include "textured/fill/spans.h"
#include "textured/fill/wide_spans.h"

namespace torus {
namespace {

using namespace spans;

// One span of an interpolated polygon inside the tables, ready to draw.
struct ShadedSpan {
  uint8_t* dst;
  int32_t count;
  uint32_t shade, shade_step;
  uint64_t uv, uv_step;  // packed as pack_uv
};

// The spans of one polygon, found first and drawn after, in the order they
// were found: the row walk keeps its edges in registers, and the pixel loop
// needs nothing of it.
struct ShadedSpans {
  std::array<ShadedSpan, 2 * kPictureSize> spans;  // at most two pairs a row
  int count = 0;

  void add(uint8_t* dst, int32_t w, int32_t sl, int32_t sr, uint64_t uvl, uint64_t uvr) {
    set(spans[static_cast<size_t>(count++)], dst, w, sl, sr, uvl, uvr);
  }

  static void set(ShadedSpan& span, uint8_t* dst, int32_t w, int32_t sl, int32_t sr, uint64_t uvl, uint64_t uvr) {
    span.dst = dst;
    span.count = w + 1;
    span.shade = static_cast<uint32_t>(sl);
    span.uv = uvl;
    // A one-pixel span (w = 0) never takes its steps: entry 0 gives some
    // without a branch on the width.
    const int64_t r = kShortReciprocals[static_cast<size_t>(w)];
    span.shade_step = static_cast<uint32_t>(short_divide(sr - sl, r));
    span.uv_step =
        pack_uv(short_divide(packed_u(uvr) - packed_u(uvl), r), short_divide(packed_v(uvr) - packed_v(uvl), r));
  }

  // The spans as kind K draws them: shade, u and v carried (kShaded); u
  // and v under the one shade row of shades[0] (kOneShade, whose shade
  // slot then holds that row unchanged).
  // Long spans go to the wide path where it runs (wide_spans.h).
  // Long spans with the shade rows as one block find a pixel's row by a
  // shift; in short ones the load is cheaper than the shift.
  template <SpanKind K>
  void draw(const Canvas& canvas, const Polygon& p) const {
    const uint8_t* const texture = canvas.texture;
    const uint8_t* const* const rows = canvas.shade_rows;
    const uint8_t* const block = canvas.shade_block;
    const int32_t wide = span_path() == SpanPath::kWide ? kWidePixels : kPictureSize + 1;
    for (int k = 0; k < count; ++k) {
      const ShadedSpan& span = spans[static_cast<size_t>(k)];
      if constexpr (K == SpanKind::kShaded) {
        if (span.count >= wide && block != nullptr)
          wide_block_shade_span(span.dst, span.count, span.shade, span.shade_step, span.uv, span.uv_step, texture,
                                block);
        else if (span.count >= wide)
          wide_shade_span(span.dst, span.count, span.shade, span.shade_step, span.uv, span.uv_step, texture, rows);
        else
          shade_span(span.dst, span.count, span.shade, span.shade_step, span.uv, span.uv_step, texture, rows);
      } else {
        if (span.count >= wide)
          wide_one_shade_span(span.dst, span.count, span.uv, span.uv_step, texture, rows[p.shades[0]]);
        else
          one_shade_span(span.dst, span.count, span.uv, span.uv_step, texture, rows[p.shades[0]]);
      }
    }
  }
};

// Rows from..to - 1 of an interpolated band of two edges inside the tables,
// with both edges held in locals: x and shade packed as uv are, so that
// one addition steps each pair.
[[gnu::always_inline]] inline void shaded_band(int32_t from, int32_t to, InsideEdge<3>& first, InsideEdge<3>& second,
                                               uint8_t* picture, ShadedSpans& out) {
  uint64_t xsa = pack_uv(first.value[kShade], first.x), uva = pack_uv(first.value[kU], first.value[kV]);
  uint64_t xsb = pack_uv(second.value[kShade], second.x), uvb = pack_uv(second.value[kU], second.value[kV]);
  const uint64_t xsa_step = pack_uv(first.step[kShade], first.x_step);
  const uint64_t xsb_step = pack_uv(second.step[kShade], second.x_step);
  const uint64_t uva_step = pack_uv(first.step[kU], first.step[kV]);
  const uint64_t uvb_step = pack_uv(second.step[kU], second.step[kV]);
  uint8_t* row = picture + from * kPictureSize;
  // The spans' count kept here while the rows are walked, not in memory.
  ShadedSpan* next = out.spans.data() + out.count;
  out.count += to - from;
  for (int32_t y = from; y < to; ++y, row += kPictureSize) {
    const auto ca = static_cast<int32_t>(xsa >> (32 + kFixedShift));
    const auto cb = static_cast<int32_t>(xsb >> (32 + kFixedShift));
    // On an equal x the earlier edge comes first.
    const bool swapped = cb < ca;
    const int32_t xl = swapped ? cb : ca, xr = swapped ? ca : cb;
    const uint64_t xsl = swapped ? xsb : xsa, xsr = swapped ? xsa : xsb;
    const uint64_t uvl = swapped ? uvb : uva, uvr = swapped ? uva : uvb;
    ShadedSpans::set(*next++, row + xl, xr - xl, packed_u(xsl), packed_u(xsr), uvl, uvr);
    xsa += xsa_step;
    uva += uva_step;
    xsb += xsb_step;
    uvb += uvb_step;
  }
  first.x = packed_v(xsa);
  first.value = {packed_u(xsa), packed_u(uva), packed_v(uva)};
  second.x = packed_v(xsb);
  second.value = {packed_u(xsb), packed_u(uvb), packed_v(uvb)};
}

// The rows of such a polygon.
template <SpanKind K, int NC>
void draw_inside(const Canvas& canvas, const Polygon& p, const InsidePolygon<NC, kInsideCarried<K>>& polygon,
                 RowRange walked) {
  constexpr int N = kInsideCarried<K>;
  uint8_t* const picture = canvas.picture;
  using Edge = InsideEdge<N>;
  if constexpr (K == SpanKind::kFlat) {
    draw_flat_inside(polygon, walked, picture, static_cast<uint8_t>(p.shades[0]));
  } else {
    ShadedSpans spans;
    auto pair = [&](int32_t y, const Edge& left, const Edge& right) __attribute__((always_inline)) {
      const int32_t xl = left.column();
      spans.add(picture + y * kPictureSize + xl, right.column() - xl, left.value[kShade], right.value[kShade],
                pack_uv(left.value[kU], left.value[kV]), pack_uv(right.value[kU], right.value[kV]));
    };
    auto band = [&](int32_t from, int32_t to, Edge& first, Edge& second)
                    __attribute__((always_inline)) { shaded_band(from, to, first, second, picture, spans); };
    walk_inside_polygon<NC, N>(polygon, walked, pair, band);
    spans.draw<K>(canvas, p);
  }
}

template <SpanKind K>
bool fill_inside_kind(const Canvas& canvas, const Polygon& p, RowRange walked, bool take_storage) {
  return fill_inside_with<K>(canvas, p, take_storage, [&](const auto& polygon) __attribute__((always_inline)) {
    draw_inside<K>(canvas, p, polygon, walked);
  });
}

}  // namespace

bool fill_inside_picture(const Canvas& canvas, const Polygon& p, RowRange walked, bool take_storage) {
  switch (p.kind) {
    case SpanKind::kShaded:
      return fill_inside_kind<SpanKind::kShaded>(canvas, p, walked, take_storage);
    case SpanKind::kOneShade:
      return fill_inside_kind<SpanKind::kOneShade>(canvas, p, walked, take_storage);
    case SpanKind::kFlat:
      return fill_inside_kind<SpanKind::kFlat>(canvas, p, walked, take_storage);
    case SpanKind::kTwoLevel:
    case SpanKind::kColour:
      return false;
  }
  return false;
}

}  // namespace torus
