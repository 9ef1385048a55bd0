// Shadow marks and the interpolated mode over a polygon that lies wholly
// inside the picture, with its shades and texture coordinates inside their
// tables: the torus faces and most of their shadow. There nothing is clipped
// and every value fits 32 bits, so the rows are walked without the general
// filler's 64-bit guards and clamps, to the same pixels.
#pragma once

#include <cstdint>

#include "textured/fill_polygon.h"

namespace torus {

// Draws rows of the polygon (3 or 4 corners; marks or the interpolated
// mode) as draw_polygon_rows draws them and returns true; for any other
// polygon draws nothing and returns false. texcoords null: u = v = 0.
// take_storage: the fill's working storage is taken first, as
// fill_polygon takes it.
bool fill_inside_picture(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                         const TexCoordList* texcoords, bool marks, RowRange rows, bool take_storage);

}  // namespace torus
