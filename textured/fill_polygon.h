// The fillers' one door: a polygon of any span kind (polygon.h) drawn into
// the canvas's picture. It draws exactly what reference_fill draws; behind
// it the fast paths are chosen:
//
//   polygon                                          drawn by
//   inside the picture and tables; shaded or flat    inside walk (inside_fill.h)
//   any other                                        clipped edge walk (edge_walk.h) + spans (spans.h)
//
// Many polygons at once, and the wall under the shadow marks: fill_batch.h.
#pragma once

#include <cstdint>

#include "textured/canvas.h"
#include "textured/polygon.h"

namespace torus {

void fill_polygon(const Canvas& canvas, const Polygon& polygon);

// The textured filler's call: the mode by the shades (textured_polygon);
// texcoords may be null (shadow marks).
void fill_polygon(const Canvas& canvas, int64_t x_offset, int64_t y_offset, const PointList& points,
                  const CornerShades& shades, const TexCoordList* texcoords);

}  // namespace torus
