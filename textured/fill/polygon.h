// One polygon as the fillers take it: its corners, what each corner
// carries, and how the pixels of its spans are made from that.
//
//   span kind   corners carry        each covered pixel                          drawn for
//   kShaded     shade, u, v          shade_rows[shade >> 16][texel]              textured torus faces
//   kTwoLevel   u, v                 shade_rows[s1 if it holds 255, else s0][texel]   the wall
//   kOneShade   u, v                 shade_rows[s0][texel]                       faces shaded per face
//   kColour     colour               low 8 bits of colour >> 16                  untextured faces
//   kFlat       nothing              low 8 bits of s0                            shadow marks, flat faces
//
//   texel = texture[(v >> 16) * 640 + (u >> 16)];  s0, s1 = shades[0], shades[1]
#pragma once

#include <array>
#include <cstdint>

#include "textured/fill/canvas.h"

namespace torus {

constexpr int kMaxCorners = 4;

// Element 0 = n (corners); corner k has x at 2k + 1 and y at 2k + 2. Corner
// coordinates are 64-bit so that a shadow corner far off the picture stays
// exact; the fillers clip.
using PointList = std::array<int64_t, 2 * kMaxCorners + 1>;
// Shade row (or palette index) of each corner; elements 0..2 also select
// the textured filler's mode.
using CornerShades = std::array<int32_t, kMaxCorners>;
// Same layout as PointList (element 0 unused): u at 2k + 1, v at 2k + 2.
using TexCoordList = std::array<int32_t, 2 * kMaxCorners + 1>;

enum class SpanKind { kShaded, kTwoLevel, kOneShade, kColour, kFlat };

// The shadow mark: the colour the mark mode writes, and the shade that
// selects it.
constexpr int32_t kMarkColour = 255;

// Working storage one fill takes from its caller (storage.h) besides its row
// heads: the program's 10000 crossings of 20 bytes (the textured and the
// colour fillers), or 100000 bytes (the flat-colour filler).
constexpr int32_t kPoolBytes = 200000;
constexpr int32_t kFlatPoolBytes = 100000;

struct Polygon {
  SpanKind kind = SpanKind::kShaded;
  int64_t x_offset = 0, y_offset = 0;  // added to every corner
  PointList points{};
  CornerShades shades{};     // per corner (kShaded, kColour); s0, s1 (kTwoLevel, kOneShade); s0 (kFlat)
  TexCoordList texcoords{};  // read by the kinds that carry u and v
  int32_t pool_bytes = kPoolBytes;
};

// The textured filler's modes, tested in this order: two-level when
// shades[2] < 0, marks when shades[0] is 255, else interpolated. Without
// texture coordinates u and v are 0.
Polygon textured_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                         const TexCoordList* texcoords);

// A wall of tiles: the two-level polygon tile at offsets (a * pitch,
// b * pitch) for a = 0..columns - 1 (inner) and b = 0..rows - 1 (outer).
struct WallTiles {
  int32_t columns = 0, rows = 0, pitch = 0;
  Polygon tile;
};

// Rows first..end - 1 of the picture.
struct RowRange {
  int32_t first, end;
};
constexpr RowRange kAllRows{0, kPictureSize};

}  // namespace torus
