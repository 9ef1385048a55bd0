// The untextured fillers: a palette index interpolated from the corners
// (torus_material) and one colour for the whole polygon (torus_lightbutton).
// Both walk their edges as fill_polygon does (crossing_lists.h) and clip to
// the picture; the flat one draws what the unclipped algorithm draws for
// every polygon inside the picture.
//
//   fill_colour_polygon  pixel = low 8 bits of (colour >> 16), colour
//                        carried along edges and spans in 16.16
//   fill_flat_polygon    pixel = low 8 bits of colour
#pragma once

#include <array>
#include <cstdint>

#include "textured/polygon.h"

namespace torus {

// A palette index per corner.
using CornerColours = std::array<int32_t, kMaxCorners>;

// Working storage besides the row heads: 200000 bytes (the colour filler's
// records of next, x, colour) and 100000 bytes (the flat filler's).
constexpr int32_t kColourPoolBytes = 200000;
constexpr int32_t kFlatPoolBytes = 100000;

void fill_colour_polygon(int64_t x_offset, int64_t y_offset, const PointList& points,
                         const CornerColours& colours);
void fill_flat_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, int32_t colour);

}  // namespace torus
