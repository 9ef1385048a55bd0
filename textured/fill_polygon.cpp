// The texture-mapped polygon filler.
//
//   mode          chosen by          each covered pixel
//   two-level     shades[2] < 0      shade_table[shades[1] if it was 255, else shades[0]][texel]
//   mark          shades[0] == 255   255; no texture, nothing interpolated
//   interpolated  otherwise          shade_table[shade >> 16][texel]
//
//   texel = texture[(v >> 16) * 640 + (u >> 16)]
//
// Working storage per call (procedure stack): row heads and a pool of
// 200000 bytes (the program's 10000 records of 20 bytes), taken only for a
// polygon that is not rejected. Each row's crossings are paired left to
// right; a span covers both end columns and starts with the left crossing's
// values unchanged. A span whose values all lie inside the tables runs
// without the lookups' clamps. A two-level span that maps texels one to one
// inside a block the caller prepared selects between the block's two
// looked-up colours instead of looking them up again.
#include "textured/fill_polygon.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "textured/crossing_lists.h"
#include "textured/inside_walk.h"
#include "viewer/globals.h"

namespace torus {
namespace {

constexpr int32_t kPoolBytes = 200000;  // 10000 records of next, x, shade, u, v
constexpr int32_t kMarkColour = 255;

constexpr int kShade = 0, kU = 1, kV = 2;

constexpr Fixed kShadeLimit = to_fixed(kShadeRows);
constexpr Fixed kULimit = to_fixed(kTextureWidth);
constexpr Fixed kVLimit = to_fixed(kTextureBytes / kTextureWidth);

// The safety net of every lookup: valid data never reaches these bounds.
inline uint32_t clamped_index(Fixed value, uint32_t last) {
  return static_cast<uint32_t>(std::min<uint64_t>(fixed_index(value), last));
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

constexpr int32_t kTextureRows = kTextureBytes / kTextureWidth;

// Each texture row's offset: one load in place of a multiplication.
constexpr std::array<uint32_t, kTextureRows> make_row_offsets() {
  std::array<uint32_t, kTextureRows> offsets{};
  for (int32_t r = 0; r < kTextureRows; ++r) offsets[static_cast<size_t>(r)] = static_cast<uint32_t>(r * kTextureWidth);
  return offsets;
}
constexpr std::array<uint32_t, kTextureRows> kRowOffsets = make_row_offsets();

// A span whose values all lie inside the tables. There u and v lie in
// [0, 2^32) all along the span, so one 64-bit sum v * 2^32 + u carries both
// exactly and a single addition steps them; the shade row is one load.
[[gnu::always_inline]] inline void draw_shaded_span_inside(uint8_t* dst, int64_t count, const SpanStart& s,
                                                           const uint8_t* texture, uint8_t* const* rows) {
  auto shade = static_cast<uint32_t>(s.shade);
  const auto shade_step = static_cast<uint32_t>(s.shade_step);
  uint64_t uv = (static_cast<uint64_t>(s.v) << 32) + static_cast<uint64_t>(s.u);
  const uint64_t uv_step = (static_cast<uint64_t>(s.v_step) << 32) + static_cast<uint64_t>(s.u_step);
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

// Inlined into the span loop: the spans of small faces are a few pixels.
[[gnu::always_inline]] inline void draw_shaded_span(uint8_t* dst, int64_t count, const SpanStart& s,
                                                    const uint8_t* texture, uint8_t* const* rows) {
  if (s.inside) return draw_shaded_span_inside(dst, count, s, texture, rows);
  Fixed shade = s.shade, u = s.u, v = s.v;
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t texel = texture[clamped_index(v, kTextureBytes / kTextureWidth - 1) * kTextureWidth +
                                   clamped_index(u, kTextureWidth - 1)];
    dst[i] = rows[clamped_index(shade, kShadeRows - 1)][texel];
    shade += s.shade_step;
    u += s.u_step;
    v += s.v_step;
  }
}

// Bytes 16 - n .. 31 - n of this table are n marks, then 16 - n zeros.
alignas(16) constexpr std::array<uint8_t, 32> kMarkRamp{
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

// 16 bytes whose first n (clamped to 0..16) are marks.
inline Block16 first_marks(int64_t n) {
  const int64_t marks = std::clamp<int64_t>(n, 0, 16);
  return load_block(kMarkRamp.data() + 16 - marks);
}

inline void or_marks(uint8_t* dst, Block16 marks) {
  store_block(dst, load_block(dst) | marks);
}

// Shadow marks over count pixels from column x of a row. A mark is all
// ones, so a span of up to 32 pixels that leaves room in its row is two
// blocks of 16 or-ed with masks, without a branch on its length.
void fill_marks(uint8_t* row, int64_t x, int64_t count) {
  uint8_t* dst = row + x;
  if (count <= 32 && x + 32 <= kPictureSize) {
    or_marks(dst, first_marks(count));
    or_marks(dst + 16, first_marks(count - 16));
    return;
  }
  if (count < 16) {
    for (int64_t i = 0; i < count; ++i) dst[i] = kMarkColour;
    return;
  }
  const Block16 marks = ~Block16{};
  for (int64_t i = 0; i + 16 <= count; i += 16) store_block(dst + i, marks);
  store_block(dst + count - 16, marks);
}

// True when one of the 8 bytes is a shadow mark (255).
inline bool has_mark(uint64_t bytes) {
  const uint64_t inverted = ~bytes;  // a mark becomes a zero byte
  return ((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) != 0;
}

// A wall tile row: consecutive texels of one texture row. Runs of 8 pixels
// all unmarked or all marked take one row without testing each pixel.
void draw_wall_row(uint8_t* dst, int64_t count, const uint8_t* texels, const uint8_t* lit,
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
void select_wall_row(uint8_t* dst, int64_t count, const uint8_t* lit, const uint8_t* shadowed) {
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t here = dst[i], a = lit[i], b = shadowed[i];
    dst[i] = here == kMarkColour ? b : a;
  }
}

// The prepared block's lit row for count pixels from texel (u, v), or null
// when the block does not hold them all.
const uint8_t* prepared_row(const TwoLevelTexels& p, uint64_t u, uint64_t v, int64_t count) {
  if (u < static_cast<uint64_t>(p.u0) || v < static_cast<uint64_t>(p.v0)) return nullptr;
  const uint64_t column = u - static_cast<uint64_t>(p.u0), row = v - static_cast<uint64_t>(p.v0);
  if (row >= static_cast<uint64_t>(p.height) || column + static_cast<uint64_t>(count) > static_cast<uint64_t>(p.width))
    return nullptr;
  return p.lit.data() + row * static_cast<uint64_t>(p.width) + column;
}

void draw_two_level_span(uint8_t* dst, int64_t count, const SpanStart& s, const uint8_t* texture,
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
    const uint32_t texel = texture[clamped_index(v, kTextureBytes / kTextureWidth - 1) * kTextureWidth +
                                   clamped_index(u, kTextureWidth - 1)];
    dst[i] = (dst[i] == kMarkColour ? shadowed : lit)[texel];
    u += s.u_step;
    v += s.v_step;
  }
}

enum class Mode { kTwoLevel, kMark, kInterpolated };

// Each mode's crossings carry the last kCarried of (shade, u, v): the
// two-level mode needs no shade, the mark mode nothing.
template <Mode M>
constexpr int kCarried = M == Mode::kInterpolated ? 3
                         : M == Mode::kTwoLevel   ? 2
                                                  : 0;

// Corner positions (offset and clamped) and their shade, u and v.
struct Corners {
  int n;
  std::array<int64_t, kMaxCorners> x, y;
  std::array<std::array<int64_t, 3>, kMaxCorners> value;
};

template <Mode M>
void fill_in_mode(const Corners& c, int64_t ymin, int64_t ymax, const CornerShades& shades,
                  const TwoLevelTexels* prepared) {
  constexpr int N = kCarried<M>;
  constexpr int kSkipped = 3 - N;  // leading values of (shade, u, v) not carried
  CrossingWalk<N> walk(ymin, ymax);
  const WorkingStorage storage(walk.first_row(), walk.last_row(), kPoolBytes);
  if (!storage.usable()) return;
  std::array<EdgeEnd<N>, kMaxCorners> end;
  for (int k = 0; k < c.n; ++k) {
    end[k].x = c.x[k];
    end[k].y = c.y[k];
    for (int i = 0; i < N; ++i) end[k].value[i] = c.value[k][kSkipped + i];
  }
  for (int k = 0; k + 1 < c.n; ++k) walk.add_edge(end[k], end[k + 1]);
  if (c.n > 0) walk.add_edge(end[c.n - 1], end[0]);

  Globals& g = globals();
  const uint8_t* texture = g.texture;
  uint8_t* const* rows = g.shade_table.rows.data();
  const uint8_t* lit = M == Mode::kTwoLevel ? rows[clamped_row(shades[0])] : nullptr;
  const uint8_t* shadowed = M == Mode::kTwoLevel ? rows[clamped_row(shades[1])] : nullptr;
  if (M != Mode::kTwoLevel || prepared == nullptr || prepared->width == 0 ||
      prepared->lit_shade != shades[0] || prepared->shadowed_shade != shades[1])
    prepared = nullptr;

  SpanStart span{};  // the steps keep their last values over one-pixel spans
  // False when the pair ends the work on its row.
  auto fill_pair = [&](int64_t y, const Crossing<N>& left, const Crossing<N>& right) [[gnu::always_inline]] {
    if (left.x >= kPictureSize || right.x < 0) return false;
    uint8_t* row = g.render_buffer + y * kPictureSize;
    int64_t xl = left.x;
    int64_t xr = right.x;
    if constexpr (M != Mode::kMark) {
      std::array<Fixed, 3> l{}, r{};  // shade, u, v at the two ends
      for (int i = 0; i < N; ++i) {
        l[kSkipped + i] = left.value[i];
        r[kSkipped + i] = right.value[i];
      }
      span.shade = l[kShade];
      span.u = l[kU];
      span.v = l[kV];
      span.inside = inside(l[kU], kULimit) && inside(r[kU], kULimit) && inside(l[kV], kVLimit) &&
                    inside(r[kV], kVLimit) &&
                    (M != Mode::kInterpolated || (inside(l[kShade], kShadeLimit) && inside(r[kShade], kShadeLimit)));
      const int64_t w = xr - xl;
      if (w != 0) {
        const StepDivisor by_width(w);
        if constexpr (M == Mode::kInterpolated) span.shade_step = by_width(r[kShade] - l[kShade]);
        span.u_step = by_width(r[kU] - l[kU]);
        span.v_step = by_width(r[kV] - l[kV]);
      }
      if (xl < 0) {
        span.shade -= xl * span.shade_step;
        span.u -= xl * span.u_step;
        span.v -= xl * span.v_step;
      }
    }
    if (xl < 0) xl = 0;
    if (xr >= kPictureSize) xr = kPictureSize - 1;
    const int64_t count = xr - xl + 1;
    if constexpr (M == Mode::kTwoLevel) {
      draw_two_level_span(row + xl, count, span, texture, lit, shadowed, prepared);
    } else if constexpr (M == Mode::kMark) {
      fill_marks(row, xl, count);
    } else {
      draw_shaded_span(row + xl, count, span, texture, rows);
    }
    return true;
  };
  // A band between two upright edges whose texture coordinates change only
  // in v, by the same step, while both ends share v: every row is the same
  // span one texture row further on. With prepared texels, rows that map
  // them one to one are selected from them directly.
  using Edge = typename CrossingWalk<N>::Edge;
  auto fill_band = [&](int64_t from, int64_t to, const Edge& a, const Edge& c) {
    if constexpr (M != Mode::kTwoLevel) {
      return false;
    } else {
      constexpr int kEdgeU = kU - kSkipped, kEdgeV = kV - kSkipped;
      if (prepared == nullptr || a.x_step != 0 || c.x_step != 0 || a.step[kEdgeU] != 0 || c.step[kEdgeU] != 0 ||
          a.step[kEdgeV] != c.step[kEdgeV] || a.value[kEdgeV] != c.value[kEdgeV])
        return false;
      const bool swapped = fixed_position(c.x) < fixed_position(a.x);  // on an equal x, a comes first
      const Edge& left = swapped ? c : a;
      const Edge& right = swapped ? a : c;
      int64_t xl = fixed_position(left.x), xr = fixed_position(right.x);
      const int64_t w = xr - xl;
      if (xl >= kPictureSize || xr < 0 || w == 0) return false;
      const Fixed u_step = step_divide(right.value[kEdgeU] - left.value[kEdgeU], w);
      if (u_step != kFixedOne) return false;
      Fixed u = left.value[kEdgeU];
      if (!inside(u, kULimit) || !inside(right.value[kEdgeU], kULimit)) return false;
      if (xl < 0) {
        u -= xl * u_step;
        xl = 0;
      }
      if (xr >= kPictureSize) xr = kPictureSize - 1;
      const int64_t count = xr - xl + 1;
      span.u = u;
      span.u_step = u_step;
      span.v_step = 0;
      Fixed v = left.value[kEdgeV];
      for (int64_t y = from; y < to; ++y, v += left.step[kEdgeV]) {
        uint8_t* dst = g.render_buffer + y * kPictureSize + xl;
        const uint8_t* lit_row = inside(v, kVLimit) ? prepared_row(*prepared, fixed_index(u), fixed_index(v), count)
                                                    : nullptr;
        if (lit_row != nullptr) {
          select_wall_row(dst, count, lit_row, lit_row + (prepared->shadowed.data() - prepared->lit.data()));
          continue;
        }
        span.v = v;
        span.inside = inside(v, kVLimit);
        draw_two_level_span(dst, count, span, texture, lit, shadowed, prepared);
      }
      return true;
    }
  };
  walk.walk_rows(fill_pair, fill_band);
}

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
    ShadedSpan& span = spans[static_cast<size_t>(count++)];
    span.dst = dst;
    span.count = w + 1;
    span.shade = static_cast<uint32_t>(sl);
    span.uv = uvl;
    span.shade_step = 0;
    span.uv_step = 0;
    if (w != 0) {
      const Reciprocal r = kReciprocals[static_cast<size_t>(w)];
      span.shade_step = static_cast<uint32_t>(reciprocal_divide(sr - sl, r));
      span.uv_step = pack_uv(reciprocal_divide(packed_u(uvr) - packed_u(uvl), r),
                             reciprocal_divide(packed_v(uvr) - packed_v(uvl), r));
    }
  }

  void draw(const uint8_t* texture, uint8_t* const* rows) const {
    for (int k = 0; k < count; ++k) {
      const ShadedSpan& span = spans[static_cast<size_t>(k)];
      uint32_t shade = span.shade;
      uint64_t uv = span.uv;
      uint8_t* dst = span.dst;
      uint8_t* const end = dst + span.count;
#pragma GCC unroll 1
      for (; dst != end; ++dst) {
        const uint32_t texel =
            texture[kRowOffsets[uv >> (32 + kFixedShift)] + (static_cast<uint32_t>(uv) >> kFixedShift)];
        *dst = rows[shade >> kFixedShift][texel];
        shade += span.shade_step;
        uv += span.uv_step;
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
  for (int32_t y = from; y < to; ++y, row += kPictureSize) {
    const auto ca = static_cast<int32_t>(xsa >> (32 + kFixedShift));
    const auto cb = static_cast<int32_t>(xsb >> (32 + kFixedShift));
    // On an equal x the earlier edge comes first.
    const bool swapped = cb < ca;
    const int32_t xl = swapped ? cb : ca, xr = swapped ? ca : cb;
    const uint64_t xsl = swapped ? xsb : xsa, xsr = swapped ? xsa : xsb;
    const uint64_t uvl = swapped ? uvb : uva, uvr = swapped ? uva : uvb;
    out.add(row + xl, xr - xl, packed_u(xsl), packed_u(xsr), uvl, uvr);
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

// Rows from..to - 1 of a band of shadow marks between two edges.
[[gnu::always_inline]] inline void mark_band(int32_t from, int32_t to, InsideEdge<0>& first, InsideEdge<0>& second,
                                             uint8_t* picture) {
  int32_t xa = first.x, xb = second.x;
  const int32_t xa_step = first.x_step, xb_step = second.x_step;
  uint8_t* row = picture + from * kPictureSize;
  for (int32_t y = from; y < to; ++y, row += kPictureSize) {
    const auto ca = static_cast<int32_t>(static_cast<uint32_t>(xa) >> kFixedShift);
    const auto cb = static_cast<int32_t>(static_cast<uint32_t>(xb) >> kFixedShift);
    const int32_t xl = cb < ca ? cb : ca, xr = cb < ca ? ca : cb;
    fill_marks(row, xl, xr - xl + 1);
    xa += xa_step;
    xb += xb_step;
  }
  first.x = xa;
  second.x = xb;
}

// The polygon as the inside walk takes it, or false when a corner or a
// carried value lies outside the picture or its table. With offsets within
// half the general filler's clamps, a corner inside the picture is one
// that no clamp touches, so both fillers see the same corners.
template <int NC, int N>
bool inside_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                    const TexCoordList* texcoords, InsidePolygon<NC, N>& out) {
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
    if constexpr (N == 3) {
      const int32_t shade = shades[static_cast<size_t>(k)];
      const int32_t u = texcoords != nullptr ? (*texcoords)[static_cast<size_t>(2 * k + 1)] : 0;
      const int32_t v = texcoords != nullptr ? (*texcoords)[static_cast<size_t>(2 * k + 2)] : 0;
      if (static_cast<uint32_t>(shade) >= kShadeRows || static_cast<uint32_t>(u) >= kTextureWidth ||
          static_cast<uint32_t>(v) >= kTextureRows)
        return false;
      out.value[static_cast<size_t>(k)] = {shade, u, v};
    }
  }
  return true;
}

// Interpolated or mark mode over a polygon of NC corners inside the picture
// and the tables: no clipping, and every span inside the tables. False when
// it is not such a polygon.
template <Mode M, int NC>
bool fill_inside(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                 const TexCoordList* texcoords) {
  constexpr int N = kCarried<M>;
  InsidePolygon<NC, N> polygon;
  if (!inside_polygon<NC, N>(x_offset, y_offset, points, shades, texcoords, polygon)) return false;
  int32_t ymin = polygon.y[0], ymax = polygon.y[0];
  for (int k = 1; k < NC; ++k) {
    ymin = std::min(ymin, polygon.y[static_cast<size_t>(k)]);
    ymax = std::max(ymax, polygon.y[static_cast<size_t>(k)]);
  }
  const WorkingStorage storage(ymin, ymax, kPoolBytes);
  if (!storage.usable()) return true;
  Globals& g = globals();
  uint8_t* const picture = g.render_buffer;
  const uint8_t* texture = g.texture;
  uint8_t* const* rows = g.shade_table.rows.data();
  using Edge = InsideEdge<N>;
  if constexpr (M == Mode::kMark) {
    auto pair = [&](int32_t y, const Edge& left, const Edge& right) [[gnu::always_inline]] {
      const int32_t xl = left.column();
      fill_marks(picture + y * kPictureSize, xl, right.column() - xl + 1);
    };
    auto band = [&](int32_t from, int32_t to, Edge& first, Edge& second)
                    [[gnu::always_inline]] { mark_band(from, to, first, second, picture); };
    walk_inside_polygon<NC, N>(polygon, pair, band);
  } else {
    ShadedSpans spans;
    auto pair = [&](int32_t y, const Edge& left, const Edge& right) [[gnu::always_inline]] {
      const int32_t xl = left.column();
      spans.add(picture + y * kPictureSize + xl, right.column() - xl, left.value[kShade], right.value[kShade],
                pack_uv(left.value[kU], left.value[kV]), pack_uv(right.value[kU], right.value[kV]));
    };
    auto band = [&](int32_t from, int32_t to, Edge& first, Edge& second)
                    [[gnu::always_inline]] { shaded_band(from, to, first, second, picture, spans); };
    walk_inside_polygon<NC, N>(polygon, pair, band);
    spans.draw(texture, rows);
  }
  return true;
}

// The tiles of fill_tiled at once, where each is an upright rectangle that
// maps its prepared texels one to one, tiles touch without overlapping, and
// the storage each fill takes surely fits: every row of the picture is then
// the tile's rows side by side. False when they are not.
bool fill_tiles_at_once(int32_t columns, int32_t rows, int32_t pitch, const PointList& p, const CornerShades& shades,
                        const TexCoordList* t, const TwoLevelTexels* prepared) {
  if (shades[2] >= 0 || t == nullptr || prepared == nullptr || prepared->width == 0 ||
      prepared->lit_shade != shades[0] || prepared->shadowed_shade != shades[1] || p[0] != 4)
    return false;
  const TexCoordList& tc = *t;
  const int64_t x0 = p[1], y0 = p[2], x1 = p[3], y1 = p[6];
  const int64_t u0 = tc[1], v0 = tc[2];
  const bool upright = p[4] == y0 && p[5] == x1 && p[7] == x0 && p[8] == y1 && x0 >= 0 && y0 >= 0 && x1 > x0 &&
                       y1 > y0 && x1 - x0 + 1 == pitch && y1 - y0 == pitch;
  const bool one_to_one = tc[3] == u0 + (x1 - x0) && tc[4] == v0 && tc[5] == tc[3] && tc[6] == v0 + (y1 - y0) &&
                          tc[7] == u0 && tc[8] == tc[6];
  if (!upright || !one_to_one || columns <= 0 || rows <= 0) return false;
  if (u0 < prepared->u0 || v0 < prepared->v0 || u0 + pitch > prepared->u0 + prepared->width ||
      v0 + pitch > prepared->v0 + prepared->height)
    return false;
  if (rt_free_space() <= int64_t{4} * pitch + kPoolBytes + 3) return false;
  const int64_t right = std::min<int64_t>(x0 + int64_t{columns} * pitch, kPictureSize);
  const int64_t bottom = std::min<int64_t>(y0 + int64_t{rows} * pitch, kPictureSize);
  const uint8_t* lit = prepared->lit.data() + (v0 - prepared->v0) * prepared->width + (u0 - prepared->u0);
  const ptrdiff_t to_shadowed = prepared->shadowed.data() - prepared->lit.data();
  uint8_t* const picture = globals().render_buffer;
  // Whole tiles of the common pitch as blocks of 16 with a known count.
  constexpr int64_t kBlockPitch = 64;
  const int64_t whole_end = pitch == kBlockPitch ? x0 + (right - x0) / kBlockPitch * kBlockPitch : x0;
  for (int64_t y = y0; y < bottom; ++y) {
    const uint8_t* lit_row = lit + ((y - y0) % pitch) * prepared->width;
    const uint8_t* shadowed_row = lit_row + to_shadowed;
    uint8_t* dst = picture + y * kPictureSize;
    int64_t x = x0;
    for (; x < whole_end; x += kBlockPitch) {
      for (int64_t i = 0; i < kBlockPitch; i += 16) {
        const Block16 here = load_block(dst + x + i);
        const auto marked = reinterpret_cast<Block16>(here == ~Block16{});  // all ones where marked
        store_block(dst + x + i, (load_block(shadowed_row + i) & marked) | (load_block(lit_row + i) & ~marked));
      }
    }
    for (; x < right; x += pitch)
      select_wall_row(dst + x, std::min<int64_t>(pitch, right - x), lit_row, shadowed_row);
  }
  return true;
}

}  // namespace

void fill_tiled(int32_t columns, int32_t rows, int32_t pitch, const PointList& points, const CornerShades& shades,
                const TexCoordList* texcoords, const TwoLevelTexels* prepared) {
  if (fill_tiles_at_once(columns, rows, pitch, points, shades, texcoords, prepared)) return;
  for (int32_t b = 0; b < rows; ++b) {
    for (int32_t a = 0; a < columns; ++a)
      fill_polygon(int64_t{a} * pitch, int64_t{b} * pitch, points, shades, texcoords, prepared);
  }
}

namespace {

// True when out was made for this block and these shades from the texels
// and shade rows that are there now.
bool still_prepared(const TwoLevelTexels& out, const CornerShades& shades, int32_t u0, int32_t v0, int32_t width,
                    int32_t height, const uint8_t* lit, const uint8_t* shadowed) {
  if (out.width != width || out.height != height || out.u0 != u0 || out.v0 != v0 || out.lit_shade != shades[0] ||
      out.shadowed_shade != shades[1])
    return false;
  if (std::memcmp(out.lit_row.data(), lit, kColours) != 0 ||
      std::memcmp(out.shadowed_row.data(), shadowed, kColours) != 0)
    return false;
  const uint8_t* texture = globals().texture;
  for (int32_t r = 0; r < height; ++r) {
    if (std::memcmp(out.texels.data() + r * width, texture + (v0 + r) * kTextureWidth + u0,
                    static_cast<size_t>(width)) != 0)
      return false;
  }
  return true;
}

}  // namespace

void prepare_two_level_texels(TwoLevelTexels& out, const CornerShades& shades, int32_t u0, int32_t v0,
                              int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > TwoLevelTexels::kMaxSide || height > TwoLevelTexels::kMaxSide ||
      u0 < 0 || v0 < 0 || u0 > kTextureWidth - width || v0 > kTextureRows - height) {
    out.width = 0;
    out.height = 0;
    return;
  }
  const Globals& g = globals();
  const uint8_t* lit = g.shade_table.rows[static_cast<size_t>(clamped_row(shades[0]))];
  const uint8_t* shadowed = g.shade_table.rows[static_cast<size_t>(clamped_row(shades[1]))];
  if (still_prepared(out, shades, u0, v0, width, height, lit, shadowed)) return;
  out.lit_shade = shades[0];
  out.shadowed_shade = shades[1];
  out.u0 = u0;
  out.v0 = v0;
  std::memcpy(out.lit_row.data(), lit, kColours);
  std::memcpy(out.shadowed_row.data(), shadowed, kColours);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* texels = g.texture + (v0 + r) * kTextureWidth + u0;
    std::memcpy(out.texels.data() + r * width, texels, static_cast<size_t>(width));
    uint8_t* to_lit = out.lit.data() + r * width;
    uint8_t* to_shadowed = out.shadowed.data() + r * width;
    for (int32_t k = 0; k < width; ++k) {
      to_lit[k] = lit[texels[k]];
      to_shadowed[k] = shadowed[texels[k]];
    }
  }
  out.width = width;
  out.height = height;
}

void fill_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                  const TexCoordList* texcoords, const TwoLevelTexels* prepared) {
  const Mode mode = shades[2] < 0              ? Mode::kTwoLevel
                    : shades[0] == kMarkColour ? Mode::kMark
                                               : Mode::kInterpolated;
  const bool mapped = mode != Mode::kMark && texcoords != nullptr;  // no texture coordinates: u = v = 0
  if (mode == Mode::kMark) {
    if (points[0] == 4 && fill_inside<Mode::kMark, 4>(x_offset, y_offset, points, shades, nullptr)) return;
    if (points[0] == 3 && fill_inside<Mode::kMark, 3>(x_offset, y_offset, points, shades, nullptr)) return;
  } else if (mode == Mode::kInterpolated) {
    const TexCoordList* t = mapped ? texcoords : nullptr;
    if (points[0] == 4 && fill_inside<Mode::kInterpolated, 4>(x_offset, y_offset, points, shades, t)) return;
    if (points[0] == 3 && fill_inside<Mode::kInterpolated, 3>(x_offset, y_offset, points, shades, t)) return;
  }

  Corners c;
  c.n = static_cast<int>(std::clamp<int64_t>(points[0], 0, kMaxCorners));
  int64_t ymin = 100000;
  int64_t ymax = -100000;
  for (int k = 0; k < c.n; ++k) {
    c.x[k] = offset_coordinate(points[2 * k + 1], x_offset);
    c.y[k] = offset_coordinate(points[2 * k + 2], y_offset);
    ymax = std::max(ymax, c.y[k]);
    ymin = std::min(ymin, c.y[k]);
    c.value[k] = {shades[k], mapped ? (*texcoords)[2 * k + 1] : 0, mapped ? (*texcoords)[2 * k + 2] : 0};
  }
  if (ymin >= kPictureSize || ymax < 0) return;
  switch (mode) {
    case Mode::kTwoLevel:
      return fill_in_mode<Mode::kTwoLevel>(c, ymin, ymax, shades, prepared);
    case Mode::kMark:
      return fill_in_mode<Mode::kMark>(c, ymin, ymax, shades, nullptr);
    case Mode::kInterpolated:
      return fill_in_mode<Mode::kInterpolated>(c, ymin, ymax, shades, nullptr);
  }
}

}  // namespace torus
