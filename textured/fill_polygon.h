// The texture-mapped polygon filler: the only routine that writes pixels of
// render_buffer. Modes by the corner shades: two-level (shades[2] < 0),
// mark (shades[0] == 255), interpolated (otherwise).
#pragma once

#include <array>
#include <cstdint>

#include "textured/polygon.h"

namespace torus {

// The shadow mark: the colour the mark mode writes, and the shade that
// selects it.
constexpr int32_t kMarkColour = 255;

enum class FillMode { kTwoLevel, kMark, kInterpolated };

constexpr FillMode fill_mode(const CornerShades& shades) {
  return shades[2] < 0 ? FillMode::kTwoLevel : shades[0] == kMarkColour ? FillMode::kMark : FillMode::kInterpolated;
}

// The two colours every texel of one block of the texture shows in the
// two-level mode, looked up once for many fills with the same shades (the
// wall tiles of a frame). Valid while texture and shade_table stay as they
// were when it was made.
struct TwoLevelTexels {
  static constexpr int32_t kMaxSide = 64;
  int32_t lit_shade = 0, shadowed_shade = 0;  // shades[0] and shades[1] it was made for
  int32_t u0 = 0, v0 = 0, width = 0, height = 0;  // the block; empty when width is 0
  std::array<uint8_t, kMaxSide * kMaxSide> lit{}, shadowed{};  // rows of width
  // What it was made from: the block's texels and the two shade rows.
  std::array<uint8_t, kMaxSide * kMaxSide> texels{};
  std::array<uint8_t, 256> lit_row{}, shadowed_row{};
};

// The block of texels u0..u0 + width - 1, v0..v0 + height - 1 (at most 64 x
// 64 and inside the texture, else empty) under shades[0] and shades[1].
// A block that already holds them, made from the texels and shade rows
// that are there now, is kept as it is.
void prepare_two_level_texels(TwoLevelTexels& out, const CornerShades& shades, int32_t u0, int32_t v0,
                              int32_t width, int32_t height);

// texcoords may be null (shadow marks). prepared, when given, serves the
// two-level spans that map its texels one to one; the pixels are those of
// the lookups it replaces.
void fill_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                  const TexCoordList* texcoords, const TwoLevelTexels* prepared = nullptr);

// The rows first..last of the picture that a polygon can fill: its corner
// rows clipped to the picture. first > last: it lies wholly above or below.
struct PolygonRows {
  int64_t first, last;
  bool empty() const { return first > last; }
};
PolygonRows polygon_rows(int64_t y_offset, const PointList& points);

// What fill_polygon draws in rows, once its working storage was taken:
// every row is drawn as the whole fill draws it, so fills split into row
// ranges, each drawn in the fills' order, make the same picture.
void draw_polygon_rows(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                       const TexCoordList* texcoords, const TwoLevelTexels* prepared, RowRange rows);

// fill_polygon of the polygon at offsets (a * pitch, b * pitch) for a in
// 0..columns - 1 and b in 0..rows - 1: the same pixels. Tiles that map
// prepared texels one to one and touch without overlapping are drawn row
// by row across the picture.
void fill_tiled(int32_t columns, int32_t rows, int32_t pitch, const PointList& points, const CornerShades& shades,
                const TexCoordList* texcoords, const TwoLevelTexels* prepared);

}  // namespace torus
