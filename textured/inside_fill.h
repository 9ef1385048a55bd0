// Fast path: shaded, one-shade, colour and flat polygons wholly inside the
// picture, with their shades, colours and texture coordinates inside their
// tables (the torus faces of every viewer and most of the shadow). There nothing is clipped and every value fits
// 32 bits, so the rows are walked without the general walk's 64-bit guards
// and clamps. Reference: reference_fill.cpp (the same pixels).
#pragma once

#include "textured/canvas.h"
#include "textured/polygon.h"

namespace torus {

// Draws rows of the polygon (3 or 4 corners; any kind but kTwoLevel) as
// draw_polygon_rows draws them and returns true; for any other polygon
// draws nothing and returns false. take_storage: the fill's working
// storage is taken first, as fill_polygon takes it.
bool fill_inside_picture(const Canvas& canvas, const Polygon& polygon, RowRange rows, bool take_storage);

}  // namespace torus
