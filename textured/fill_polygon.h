// The texture-mapped polygon filler: the only routine that writes pixels of
// render_buffer. Modes by the corner shades: two-level (shades[2] < 0),
// mark (shades[0] == 255), interpolated (otherwise).
#pragma once

#include "textured/polygon.h"

namespace torus {

// texcoords may be null (shadow marks).
void fill_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                  const TexCoordList* texcoords);

}  // namespace torus
