#include "textured/fill/wall.h"

#include <algorithm>
#include <cstring>

#include "textured/fill/blocks.h"
#include "textured/fill/fill_rows.h"
#include "textured/fill/storage.h"
#include "textured/fill/wall_spans.h"
#include "textured/fill/wide_spans.h"

namespace torus {
namespace {

using namespace spans;

// The tiles at once, where each is an upright rectangle that maps its
// prepared texels one to one, tiles touch without overlapping, and the
// storage each fill takes surely fits: every row of the picture is then
// the tile's rows side by side.
struct TileRows {
  int64_t x0, y0, right, bottom, pitch;
  int64_t whole_end;        // the whole tiles of the common pitch end here
  const uint8_t* lit;       // the tile's first lit texel in the prepared block
  ptrdiff_t to_shadowed;    // from a lit texel to its shadowed one
  int64_t prepared_width;   // of the prepared block's rows
};

// The tiling as TileRows, or false when it cannot be drawn at once.
bool tiles_at_once(const Canvas& canvas, const WallTiles& wall, const TwoLevelTexels* prepared, TileRows& out) {
  const Polygon& tile = wall.tile;
  const PointList& p = tile.points;
  const TexCoordList& tc = tile.texcoords;
  const int32_t pitch = wall.pitch;
  if (!prepared_for(prepared, tile) || p[0] != 4 || tile.x_offset != 0 || tile.y_offset != 0) return false;
  const int64_t x0 = p[1], y0 = p[2], x1 = p[3], y1 = p[6];
  const int64_t u0 = tc[1], v0 = tc[2];
  const bool upright = p[4] == y0 && p[5] == x1 && p[7] == x0 && p[8] == y1 && x0 >= 0 && y0 >= 0 && x1 > x0 &&
                       y1 > y0 && x1 - x0 + 1 == pitch && y1 - y0 == pitch;
  const bool one_to_one = tc[3] == u0 + (x1 - x0) && tc[4] == v0 && tc[5] == tc[3] && tc[6] == v0 + (y1 - y0) &&
                          tc[7] == u0 && tc[8] == tc[6];
  if (!upright || !one_to_one || wall.columns <= 0 || wall.rows <= 0) return false;
  if (u0 < prepared->u0 || v0 < prepared->v0 || u0 + pitch > prepared->u0 + prepared->width ||
      v0 + pitch > prepared->v0 + prepared->height)
    return false;
  if (!storage_surely_fits(canvas, pitch, tile.pool_bytes)) return false;
  out.x0 = x0;
  out.y0 = y0;
  out.pitch = pitch;
  out.right = std::min<int64_t>(x0 + int64_t{wall.columns} * pitch, kPictureSize);
  out.bottom = std::min<int64_t>(y0 + int64_t{wall.rows} * pitch, kPictureSize);
  out.lit = prepared->lit.data() + (v0 - prepared->v0) * prepared->width + (u0 - prepared->u0);
  out.to_shadowed = prepared->shadowed.data() - prepared->lit.data();
  out.prepared_width = prepared->width;
  // Whole tiles of the common pitch as blocks of 16 with a known count.
  constexpr int64_t kBlockPitch = 64;
  out.whole_end = pitch == kBlockPitch ? x0 + (out.right - x0) / kBlockPitch * kBlockPitch : x0;
  return true;
}

// The tiling's pixels in rows, the whole tiles of the common pitch Block
// bytes at a time: a marked pixel (255) takes its shadowed texel, any
// other its lit one.
template <typename Block>
[[gnu::always_inline]] inline void draw_tile_rows_by(uint8_t* picture, const TileRows& t, RowRange rows) {
  constexpr int64_t kBlockPitch = 64, kBytes = sizeof(Block);
  const int64_t end = std::min<int64_t>(t.bottom, rows.end);
  for (int64_t y = std::max<int64_t>(t.y0, rows.first); y < end; ++y) {
    const uint8_t* lit_row = t.lit + ((y - t.y0) % t.pitch) * t.prepared_width;
    const uint8_t* shadowed_row = lit_row + t.to_shadowed;
    uint8_t* dst = picture + y * kPictureSize;
    int64_t x = t.x0;
    for (; x < t.whole_end; x += kBlockPitch) {
      for (int64_t i = 0; i < kBlockPitch; i += kBytes) {
        Block here, lit, shadowed;
        std::memcpy(&here, dst + x + i, kBytes);
        std::memcpy(&lit, lit_row + i, kBytes);
        std::memcpy(&shadowed, shadowed_row + i, kBytes);
        const auto marked = reinterpret_cast<Block>(here == ~Block{});  // all ones where marked
        const Block out = (shadowed & marked) | (lit & ~marked);
        std::memcpy(dst + x + i, &out, kBytes);
      }
    }
    for (; x < t.right; x += t.pitch)
      select_wall_row(dst + x, std::min<int64_t>(t.pitch, t.right - x), lit_row, shadowed_row);
  }
}

#if defined(__x86_64__)
// 32 bytes at a time where AVX2 runs (the wide path of wide_spans.h).
using Block32 = uint8_t __attribute__((vector_size(32)));
[[gnu::target("avx2")]] void wide_tile_rows(uint8_t* picture, const TileRows& t, RowRange rows) {
  draw_tile_rows_by<Block32>(picture, t, rows);
}
#endif

void draw_tile_rows(uint8_t* picture, const TileRows& t, RowRange rows) {
#if defined(__x86_64__)
  if (span_path() == SpanPath::kWide) return wide_tile_rows(picture, t, rows);
#endif
  draw_tile_rows_by<Block16>(picture, t, rows);
}

}  // namespace

bool wall_drawn_by_rows(const Canvas& canvas, const WallTiles& wall, const TwoLevelTexels* prepared) {
  TileRows tiles;
  return tiles_at_once(canvas, wall, prepared, tiles);
}

void draw_wall_rows(const Canvas& canvas, const WallTiles& wall, const TwoLevelTexels* prepared, RowRange rows) {
  TileRows tiles;
  if (tiles_at_once(canvas, wall, prepared, tiles)) draw_tile_rows(canvas.picture, tiles, rows);
}

void draw_wall(const Canvas& canvas, const WallTiles& wall, const TwoLevelTexels* prepared) {
  TileRows tiles;
  if (tiles_at_once(canvas, wall, prepared, tiles)) return draw_tile_rows(canvas.picture, tiles, kAllRows);
  Polygon tile = wall.tile;
  for (int32_t b = 0; b < wall.rows; ++b) {
    for (int32_t a = 0; a < wall.columns; ++a) {
      tile.x_offset = wall.tile.x_offset + int64_t{a} * wall.pitch;
      tile.y_offset = wall.tile.y_offset + int64_t{b} * wall.pitch;
      fill_polygon_prepared(canvas, tile, prepared);
    }
  }
}

namespace {

// True when out was made for this block and these shades from the texels
// and shade rows that are there now.
bool still_prepared(const Canvas& canvas, const TwoLevelTexels& out, const CornerShades& shades, int32_t u0,
                    int32_t v0, int32_t width, int32_t height, const uint8_t* lit, const uint8_t* shadowed) {
  if (out.width != width || out.height != height || out.u0 != u0 || out.v0 != v0 || out.lit_shade != shades[0] ||
      out.shadowed_shade != shades[1])
    return false;
  if (std::memcmp(out.lit_row.data(), lit, kColours) != 0 ||
      std::memcmp(out.shadowed_row.data(), shadowed, kColours) != 0)
    return false;
  for (int32_t r = 0; r < height; ++r) {
    if (std::memcmp(out.texels.data() + r * width, canvas.texture + (v0 + r) * kTextureWidth + u0,
                    static_cast<size_t>(width)) != 0)
      return false;
  }
  return true;
}

}  // namespace

void prepare_two_level_texels(const Canvas& canvas, TwoLevelTexels& out, const CornerShades& shades, int32_t u0,
                              int32_t v0, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > TwoLevelTexels::kMaxSide || height > TwoLevelTexels::kMaxSide ||
      u0 < 0 || v0 < 0 || u0 > kTextureWidth - width || v0 > kTextureRows - height) {
    out.width = 0;
    out.height = 0;
    return;
  }
  const uint8_t* lit = canvas.shade_rows[static_cast<size_t>(clamped_row(shades[0]))];
  const uint8_t* shadowed = canvas.shade_rows[static_cast<size_t>(clamped_row(shades[1]))];
  if (still_prepared(canvas, out, shades, u0, v0, width, height, lit, shadowed)) return;
  out.lit_shade = shades[0];
  out.shadowed_shade = shades[1];
  out.u0 = u0;
  out.v0 = v0;
  std::memcpy(out.lit_row.data(), lit, kColours);
  std::memcpy(out.shadowed_row.data(), shadowed, kColours);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* texels = canvas.texture + (v0 + r) * kTextureWidth + u0;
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

}  // namespace torus
