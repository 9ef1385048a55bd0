// The texture-mapped filler's dispatcher, and the clipped walk with the
// span each of its modes draws.
#include "textured/fill/fill_polygon.h"

#include <algorithm>

#include "textured/fill/blocks.h"
#include "textured/fill/clipped_walk.h"
#include "textured/fill/fill_rows.h"
#include "textured/fill/inside_fill.h"
#include "textured/fill/spans.h"
#include "textured/fill/wall_spans.h"

namespace torus {
namespace {

using namespace spans;

// K is a compile-time choice, so each mode gets its own copy of the clipped walk with its span
// call inlined, and no kind is tested per row or span. What stays constant over a polygon is
// looked up here, before the walk starts.
template <SpanKind K>
void walk_kind(const Canvas& canvas, const Polygon& p, const TwoLevelTexels* prepared, RowRange walked) {
  const uint8_t* texture = canvas.texture;
  const uint8_t* const* rows = canvas.shade_rows;
  if constexpr (K == SpanKind::kShaded) {
    // Shades vary along these spans, so the span gets the whole table of shade rows; the modes
    // below pick their rows once per polygon.
    walk_clipped<K>(canvas.picture, p, walked,
                    [&](uint8_t* row, int64_t x, int64_t count, const SpanStart& s) __attribute__((always_inline)) {
                      draw_shaded_span(row + x, count, s, texture, rows);
                    });
  } else if constexpr (K == SpanKind::kTwoLevel) {
    const uint8_t* lit = rows[clamped_row(p.shades[0])];
    const uint8_t* shadowed = rows[clamped_row(p.shades[1])];
    // Texels prepared for another polygon are dropped, so a mismatch costs only the fast path: the
    // span still has the texture and both shade rows.
    if (!prepared_for(prepared, p)) prepared = nullptr;
    walk_clipped<K>(canvas.picture, p, walked,
                    [&](uint8_t* row, int64_t x, int64_t count, const SpanStart& s) __attribute__((always_inline)) {
                      draw_two_level_span(row + x, count, s, texture, lit, shadowed, prepared);
                    });
  } else if constexpr (K == SpanKind::kOneShade) {
    const uint8_t* shade_row = rows[clamped_row(p.shades[0])];
    walk_clipped<K>(canvas.picture, p, walked,
                    [&](uint8_t* row, int64_t x, int64_t count, const SpanStart& s) __attribute__((always_inline)) {
                      draw_one_shade_span(row + x, count, s, texture, shade_row);
                    });
  } else {
    // Here the shade is the colour itself, not an index into the shade rows; the cast keeps its
    // low 8 bits.
    const auto colour = static_cast<uint8_t>(p.shades[0]);
    walk_clipped<K>(canvas.picture, p, walked,
                    [&](uint8_t* row, int64_t x, int64_t count, const SpanStart&)
                        __attribute__((always_inline)) { fill_flat(row, x, count, colour); });
  }
}

// The clipped walk over rows of any polygon but one the inside walk drew.
void walk_general(const Canvas& canvas, const Polygon& p, const TwoLevelTexels* prepared, RowRange walked) {
  // Turns the run-time kind into the template argument. There is no default, so a new kind draws
  // nothing until it gets a case here.
  switch (p.kind) {
    case SpanKind::kShaded:
      return walk_kind<SpanKind::kShaded>(canvas, p, prepared, walked);
    case SpanKind::kTwoLevel:
      return walk_kind<SpanKind::kTwoLevel>(canvas, p, prepared, walked);
    case SpanKind::kOneShade:
      return walk_kind<SpanKind::kOneShade>(canvas, p, prepared, walked);
    case SpanKind::kFlat:
      return walk_kind<SpanKind::kFlat>(canvas, p, prepared, walked);
    case SpanKind::kColour:  // the colour filler's (variants/)
      return;
  }
}

// Rows of the polygon; take_storage: its working storage is taken first,
// as a whole fill takes it.
void draw_rows(const Canvas& canvas, const Polygon& p, const TwoLevelTexels* prepared, RowRange walked,
               bool take_storage) {
  // True means the inside walk has drawn these rows and the fill is done; on false the clipped
  // walk takes the same rows.
  if (fill_inside_picture(canvas, p, walked, take_storage)) return;
  fill_clipped_with(canvas, p, take_storage, [&] { walk_general(canvas, p, prepared, walked); });
}

}  // namespace

// points holds the corner count, then x, y pairs, so corner k has its y at index 2k + 2. Corner
// rows -10, 50 and 500 with offset 0 give 0..479; rows 500..600 give first 500 and last 479, which
// is empty.
PolygonRows polygon_rows(int64_t y_offset, const PointList& points) {
  // The clamp keeps the loop within kMaxCorners corners and makes a negative count an empty
  // polygon.
  const auto n = static_cast<int>(std::clamp<int64_t>(points[0], 0, kMaxCorners));
  if (n == 0) return {0, -1};
  int64_t ymin = points[2], ymax = points[2];
  for (int k = 1; k < n; ++k) {
    ymin = std::min(ymin, points[static_cast<size_t>(2 * k + 2)]);
    ymax = std::max(ymax, points[static_cast<size_t>(2 * k + 2)]);
  }
  // Offsetting and clamping keep the order of the rows.
  return {std::max<int64_t>(offset_coordinate(ymin, y_offset), 0),
          std::min(offset_coordinate(ymax, y_offset), kLastRow)};
}

void fill_polygon(const Canvas& canvas, const Polygon& polygon) {
  draw_rows(canvas, polygon, nullptr, kAllRows, true);
}

void fill_polygon(const Canvas& canvas, int64_t x_offset, int64_t y_offset, const PointList& points,
                  const CornerShades& shades, const TexCoordList* texcoords) {
  fill_polygon(canvas, textured_polygon(x_offset, y_offset, points, shades, texcoords));
}

void fill_polygon_prepared(const Canvas& canvas, const Polygon& polygon, const TwoLevelTexels* prepared) {
  draw_rows(canvas, polygon, prepared, kAllRows, true);
}

// Passing false means the storage must already have been taken for this polygon, so its ranges can
// be drawn by separate calls.
void draw_polygon_rows(const Canvas& canvas, const Polygon& polygon, RowRange rows, const TwoLevelTexels* prepared) {
  draw_rows(canvas, polygon, prepared, rows, false);
}

// Has the RowFiller signature, so a batch can take it as its filler; that signature carries no
// prepared texels, hence the null.
void textured_rows(const Canvas& canvas, const Polygon& polygon, RowRange rows, bool take_storage) {
  draw_rows(canvas, polygon, nullptr, rows, take_storage);
}

}  // namespace torus
