// Fast path of the wall: the two colours every texel of the wall tile shows
// in the two-level mode, looked up once for many fills with the same
// shades, and tiles drawn row by row across the picture from them.
// Reference: reference_fill.cpp, one fill per tile (the same pixels).
#pragma once

#include <array>
#include <cstdint>

#include "textured/fill/canvas.h"
#include "textured/fill/polygon.h"

namespace torus {

// Valid while the texture and shade table stay as they were when it was
// made (prepare_two_level_texels checks that).
struct TwoLevelTexels {
  static constexpr int32_t kMaxSide = 64;
  int32_t lit_shade = 0, shadowed_shade = 0;      // shades[0] and shades[1] it was made for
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
void prepare_two_level_texels(const Canvas& canvas, TwoLevelTexels& out, const CornerShades& shades, int32_t u0,
                              int32_t v0, int32_t width, int32_t height);

// True when prepared holds texels for the two-level polygon p's shades.
inline bool prepared_for(const TwoLevelTexels* prepared, const Polygon& p) {
  return prepared != nullptr && p.kind == SpanKind::kTwoLevel && prepared->width != 0 &&
         prepared->lit_shade == p.shades[0] && prepared->shadowed_shade == p.shades[1];
}

// The wall as one fill per tile draws it, tile row after tile row. Tiles
// that map prepared texels one to one, touch without overlapping and whose
// fills' storage surely fits are drawn row by row across the picture.
void draw_wall(const Canvas& canvas, const WallTiles& wall, const TwoLevelTexels* prepared);

// True when draw_wall draws row by row: then its rows may be drawn apart.
bool wall_drawn_by_rows(const Canvas& canvas, const WallTiles& wall, const TwoLevelTexels* prepared);
// Rows of such a wall.
void draw_wall_rows(const Canvas& canvas, const WallTiles& wall, const TwoLevelTexels* prepared, RowRange rows);

}  // namespace torus
