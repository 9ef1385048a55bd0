/*
 * Copies corner data into a Polygon whose span kind the shades alone decide.
 */
#include "textured/fill/polygon.h"

namespace torus {

Polygon textured_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                         const TexCoordList* texcoords) {
  Polygon p;
  // Shades {255, 0, -1} give kTwoLevel, as the sign test comes first.
  p.kind = shades[2] < 0 ? SpanKind::kTwoLevel : shades[0] == kMarkColour ? SpanKind::kFlat : SpanKind::kShaded;
  p.x_offset = x_offset;
  p.y_offset = y_offset;
  p.points = points;
  p.shades = shades;
  // A kFlat polygon keeps zero u and v even when coordinates are given.
  if (texcoords != nullptr && p.kind != SpanKind::kFlat) p.texcoords = *texcoords;
  return p;
}

}  // namespace torus
