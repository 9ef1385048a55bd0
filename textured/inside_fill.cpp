#include "textured/inside_fill.h"

#include <algorithm>
#include <array>

#include "textured/edge_walk.h"
#include "textured/inside_walk.h"
#include "textured/spans.h"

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
  template <SpanKind K>
  void draw(const uint8_t* texture, const uint8_t* const* rows, const Polygon& p) const {
    for (int k = 0; k < count; ++k) {
      const ShadedSpan& span = spans[static_cast<size_t>(k)];
      if constexpr (K == SpanKind::kShaded)
        shade_span(span.dst, span.count, span.shade, span.shade_step, span.uv, span.uv_step, texture, rows);
      else
        one_shade_span(span.dst, span.count, span.uv, span.uv_step, texture, rows[p.shades[0]]);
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

// One colour span from (xl, cl) to (xr, cr), colours in 16.16: the step is
// their difference over the width, truncated (one pixel never takes it).
[[gnu::always_inline]] inline void colour_pair(uint8_t* row, int32_t xl, int32_t cl, int32_t xr, int32_t cr) {
  const int32_t w = xr - xl;
  const int64_t step = short_divide(cr - cl, kShortReciprocals[static_cast<size_t>(w)]);
  colour_run(row, xl, w + 1, static_cast<uint32_t>(cl), static_cast<uint32_t>(step));
}

// Rows from..to - 1 of a colour band of two edges, each edge's x and
// colour packed as uv are, so that one addition steps both.
[[gnu::always_inline]] inline void colour_band(int32_t from, int32_t to, InsideEdge<1>& first, InsideEdge<1>& second,
                                               uint8_t* picture) {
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
    colour_pair(row, xl, packed_u(xcl), xr, packed_u(xcr));
    xca += xca_step;
    xcb += xcb_step;
  }
  first.x = packed_v(xca);
  first.value = {packed_u(xca)};
  second.x = packed_v(xcb);
  second.value = {packed_u(xcb)};
}

// Bytes 32 - n .. 63 - n of this table are n bytes of all ones, then 32 - n
// zeros: the masks of both blocks of a row of n <= 32 pixels in one place.
alignas(64) constexpr std::array<uint8_t, 64> kTwoBlockRamp = [] {
  std::array<uint8_t, 64> ramp{};
  for (size_t i = 0; i < 32; ++i) ramp[i] = 255;
  return ramp;
}();

// One flat row as fill_flat draws it: a short one with room in its row
// (every row of a small polygon) as its two masked blocks, in line; any
// other through the call. all: the colour in every byte.
[[gnu::always_inline]] inline void flat_row(uint8_t* row, int32_t x, int32_t count, Block16 all) {
  if (count <= 32 && x + 32 <= kPictureSize) {
    const uint8_t* masks = kTwoBlockRamp.data() + 32 - count;
    blend_block(row + x, load_block(masks), all);
    blend_block(row + x + 16, load_block(masks + 16), all);
    return;
  }
  fill_flat(row, x, count, all[0]);
}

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

// What the inside walk carries for kind K: nothing (kFlat), the colour
// (kColour), or three values in the slots of shade, u and v: kShaded's
// own, or kOneShade's row (the same at every corner, so it never changes)
// with u and v.
template <SpanKind K>
constexpr int kInsideCarried = K == SpanKind::kFlat ? 0 : K == SpanKind::kColour ? 1 : 3;

// The polygon as the inside walk takes it, or false when a corner or a
// carried value lies outside the picture or its table. With offsets within
// half the general filler's clamps, a corner inside the picture is one
// that no clamp touches, so both fillers see the same corners.
template <SpanKind K, int NC, int N = kInsideCarried<K>>
bool inside_polygon(const Polygon& p, InsidePolygon<NC, N>& out) {
  const int64_t x_offset = p.x_offset, y_offset = p.y_offset;
  const PointList& points = p.points;
  constexpr int64_t kOffsetLimit = kCoordinateLimit / 2;
  if (x_offset < -kOffsetLimit || x_offset > kOffsetLimit || y_offset < -kOffsetLimit || y_offset > kOffsetLimit)
    return false;
  for (int k = 0; k < NC; ++k) {
    // Wrapping sums: a corner far out never comes back inside the picture.
    const uint64_t x = static_cast<uint64_t>(points[static_cast<size_t>(2 * k + 1)]) + static_cast<uint64_t>(x_offset);
    const uint64_t y = static_cast<uint64_t>(points[static_cast<size_t>(2 * k + 2)]) + static_cast<uint64_t>(y_offset);
    if (x >= kPictureSize || y >= kPictureSize) return false;
    out.x[static_cast<size_t>(k)] = static_cast<int32_t>(x);
    out.y[static_cast<size_t>(k)] = static_cast<int32_t>(y);
    if constexpr (N == 1) {
      const int32_t colour = p.shades[static_cast<size_t>(k)];
      if (static_cast<uint32_t>(colour) >= kColours) return false;
      out.value[static_cast<size_t>(k)] = {colour};
    }
    if constexpr (N == 3) {
      const int32_t shade = p.shades[K == SpanKind::kOneShade ? 0 : static_cast<size_t>(k)];
      const int32_t u = p.texcoords[static_cast<size_t>(2 * k + 1)];
      const int32_t v = p.texcoords[static_cast<size_t>(2 * k + 2)];
      if (static_cast<uint32_t>(shade) >= kShadeRows || static_cast<uint32_t>(u) >= kTextureWidth ||
          static_cast<uint32_t>(v) >= kTextureRows)
        return false;
      out.value[static_cast<size_t>(k)] = {shade, u, v};
    }
  }
  return true;
}

// The rows of such a polygon.
template <SpanKind K, int NC>
void draw_inside(const Canvas& canvas, const Polygon& p, const InsidePolygon<NC, kInsideCarried<K>>& polygon,
                 RowRange walked) {
  constexpr bool kFlat = K == SpanKind::kFlat;
  constexpr int N = kInsideCarried<K>;
  uint8_t* const picture = canvas.picture;
  const uint8_t* texture = canvas.texture;
  const uint8_t* const* rows = canvas.shade_rows;
  using Edge = InsideEdge<N>;
  if constexpr (kFlat) {
    const auto colour = static_cast<uint8_t>(p.shades[0]);
    auto pair = [&](int32_t y, const Edge& left, const Edge& right) __attribute__((always_inline)) {
      const int32_t xl = left.column();
      fill_flat(picture + y * kPictureSize, xl, right.column() - xl + 1, colour);
    };
    auto band = [&](int32_t from, int32_t to, Edge& first, Edge& second)
                    __attribute__((always_inline)) { flat_band(from, to, first, second, picture, colour); };
    walk_inside_polygon<NC, N>(polygon, walked, pair, band);
  } else if constexpr (K == SpanKind::kColour) {
    auto pair = [&](int32_t y, const Edge& left, const Edge& right) __attribute__((always_inline)) {
      colour_pair(picture + y * kPictureSize, left.column(), left.value[0], right.column(), right.value[0]);
    };
    auto band = [&](int32_t from, int32_t to, Edge& first, Edge& second)
                    __attribute__((always_inline)) { colour_band(from, to, first, second, picture); };
    walk_inside_polygon<NC, N>(polygon, walked, pair, band);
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
    spans.draw<K>(texture, rows, p);
  }
}

// A polygon of kind K and NC corners inside the picture and the tables;
// false when it is not such a polygon.
template <SpanKind K, int NC>
bool fill_inside(const Canvas& canvas, const Polygon& p, RowRange walked, bool take_storage) {
  InsidePolygon<NC, kInsideCarried<K>> polygon;
  if (!inside_polygon<K, NC>(p, polygon)) return false;
  if (!take_storage) {
    draw_inside<K, NC>(canvas, p, polygon, walked);
    return true;
  }
  int32_t ymin = polygon.y[0], ymax = polygon.y[0];
  for (int k = 1; k < NC; ++k) {
    ymin = std::min(ymin, polygon.y[static_cast<size_t>(k)]);
    ymax = std::max(ymax, polygon.y[static_cast<size_t>(k)]);
  }
  const WorkingStorage storage(ymin, ymax, p.pool_bytes);
  if (storage.usable()) draw_inside<K, NC>(canvas, p, polygon, walked);
  return true;
}

template <SpanKind K>
bool fill_inside_kind(const Canvas& canvas, const Polygon& p, RowRange walked, bool take_storage) {
  if (p.points[0] == 4) return fill_inside<K, 4>(canvas, p, walked, take_storage);
  if (p.points[0] == 3) return fill_inside<K, 3>(canvas, p, walked, take_storage);
  return false;
}

}  // namespace

bool fill_inside_picture(const Canvas& canvas, const Polygon& p, RowRange walked, bool take_storage) {
  switch (p.kind) {
    case SpanKind::kShaded:
      return fill_inside_kind<SpanKind::kShaded>(canvas, p, walked, take_storage);
    case SpanKind::kOneShade:
      return fill_inside_kind<SpanKind::kOneShade>(canvas, p, walked, take_storage);
    case SpanKind::kColour:
      return fill_inside_kind<SpanKind::kColour>(canvas, p, walked, take_storage);
    case SpanKind::kFlat:
      return fill_inside_kind<SpanKind::kFlat>(canvas, p, walked, take_storage);
    case SpanKind::kTwoLevel:
      return false;
  }
  return false;
}

}  // namespace torus
