// Where the filler fuzz target meets the references it is held to: the
// product's reference filler (textured/reference_fill.h), which defines
// every picture, for every polygon; and the literal algorithm of the tests,
// which the reference must match wherever the literal one can draw (corners
// and offsets within +-32767, lookups inside the tables).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/textured/fill/literal_filler.h"
#include "tests/textured/textured_arrays.h"
#include "textured/fill/fill_polygon.h"
#include "textured/fill/reference_fill.h"

namespace torus::fuzzing {

using ReferencePicture = testing::LiteralPicture;

// The picture, texture and shade table the reference draws with: copies of
// the program's.
inline void reference_start(ReferencePicture& ref) {
  const testing::TexturedArrays& g = testing::globals();
  ref.pixels.assign(g.render_buffer, g.render_buffer + kPictureSize * kPictureSize);
  ref.texture.assign(g.texture, g.texture + kTextureBytes);
  ref.shade.clear();
  for (int s = 0; s < kShadeRows; ++s) ref.shade.emplace_back(g.shade_table.rows[s], g.shade_table.rows[s] + 256);
}

// Whether the reference can draw the polygon: corner counts it reads inside
// the list, and values whose 16.16 steps stay inside its 32-bit arithmetic
// (corner differences below 32768 pixels, texture coordinates below 32768
// texels, the shades of the modes and the table). Texture coordinates are
// never negative in the viewers: a negative u, read through the logical
// shift as a u near 65536, is the filler's own to draw.
inline bool reference_can_draw(int64_t x_offset, int64_t y_offset, const PointList& points,
                               const CornerShades& shades, const TexCoordList* texcoords) {
  constexpr int64_t kReach = 16383, kTexels = 32767;
  if (points[0] < 0 || points[0] > kMaxCorners) return false;
  if (x_offset < -kReach || x_offset > kReach || y_offset < -kReach || y_offset > kReach) return false;
  for (int k = 0; k < kMaxCorners; ++k) {
    const int64_t px = points[2 * k + 1], py = points[2 * k + 2];
    if (px < -2 * kReach || px > 2 * kReach || py < -2 * kReach || py > 2 * kReach) return false;
    const int64_t x = px + x_offset, y = py + y_offset;
    if (x < -kReach || x > kReach || y < -kReach || y > kReach) return false;
    if (shades[k] < -1 || shades[k] > 255) return false;
    if (texcoords != nullptr) {
      const int32_t u = (*texcoords)[2 * k + 1], v = (*texcoords)[2 * k + 2];
      if (u < 0 || u > kTexels || v < 0 || v > kTexels) return false;
    }
  }
  return true;
}

// Draws with the reference; false when a lookup fell outside the tables,
// where the reference has no answer.
inline bool reference_fill(ReferencePicture& ref, int64_t x_offset, int64_t y_offset, const PointList& points,
                           const CornerShades& shades, const TexCoordList* texcoords) {
  ref.lookup_outside = false;
  testing::literal_fill(ref, static_cast<int32_t>(x_offset), static_cast<int32_t>(y_offset), points, shades,
                        texcoords);
  return !ref.lookup_outside;
}

// The product's reference over `picture` (a copy of the program's picture
// before the fill), with the program's texture and shade table.
inline void product_reference_fill(std::vector<uint8_t>& picture, int64_t x_offset, int64_t y_offset,
                                   const PointList& points, const CornerShades& shades,
                                   const TexCoordList* texcoords) {
  Canvas canvas = testing::canvas();
  canvas.picture = picture.data();
  reference_fill(canvas, textured_polygon(x_offset, y_offset, points, shades, texcoords));
}

inline void product_fill(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                         const TexCoordList* texcoords) {
  fill_polygon(testing::canvas(), x_offset, y_offset, points, shades, texcoords);
}

}  // namespace torus::fuzzing
