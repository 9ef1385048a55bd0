// The texture-mapped filler: a polygon of its span kinds (kShaded,
// kTwoLevel, kOneShade, kFlat: polygon.h) drawn into the canvas's picture.
// It draws exactly what reference_fill draws; behind it the fast paths are
// chosen:
//
//   polygon                                          drawn by
//   inside the picture and tables; shaded or flat    inside walk (inside_fill.h)
//   any other                                        clipped walk (clipped_walk.h) + spans (spans.h)
//
// The colour filler of the untextured viewers (kColour) and their flat one
// are variants/'s, on the same walks; this one draws nothing for kColour.
// Many polygons at once, and the wall under the shadow marks: fill_batch.h.
#pragma once

#include <cstdint>

#include "textured/fill/canvas.h"
#include "textured/fill/polygon.h"

namespace torus {

void fill_polygon(const Canvas& canvas, const Polygon& polygon);

// The textured filler's call: the mode by the shades (textured_polygon);
// texcoords may be null (shadow marks).
void fill_polygon(const Canvas& canvas, int64_t x_offset, int64_t y_offset, const PointList& points,
                  const CornerShades& shades, const TexCoordList* texcoords);

}  // namespace torus
