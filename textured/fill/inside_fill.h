// Fast path of the texture-mapped filler: shaded, one-shade and mark
// polygons wholly inside the picture, with their shades and texture
// coordinates inside their tables (the textured torus faces and most of
// the shadow). There nothing is clipped and every value fits 32 bits, so
// the rows are walked without the clipped walk's 64-bit guards and clamps
// (inside_walk.h). Reference: reference_fill.cpp (the same pixels).
#pragma once

#include "textured/fill/canvas.h"
#include "textured/fill/polygon.h"

namespace torus {

// Draws rows of the polygon (3 or 4 corners; kShaded, kOneShade or kFlat) as
// draw_polygon_rows draws them and returns true; for any other polygon
// draws nothing and returns false. take_storage: the fill's working
// storage is taken first, as fill_polygon takes it.
bool fill_inside_picture(const Canvas& canvas, const Polygon& polygon, RowRange rows, bool take_storage);

}  // namespace torus
