/*
 * Turns one frame's faces into four-cornered polygons for the batch filler. The calls build on
 * each other: the points decide the face order, the colour callback works from that order, and the
 * polygon builder reads all three results.
 */
#include "variants/coloured_faces.h"

#include "textured/fill/fill_batch.h"
#include "variants/untextured_fill.h"
#include "viewer/view.h"

namespace torus {
namespace {

// What the faces' polygons are made from, kept from frame to frame (see
// draw_torus).
struct ColouredInputs {
  VertexPoints vertex;
  FaceOrder order;
  FaceColours colours;
};

}  // namespace

void draw_coloured_faces(ViewerState& s, const Canvas& canvas, int32_t pool_bytes,
                         void (*colour)(const ViewerState& s, const FaceOrder& order, FaceColours& out)) {
  // A single static copy serves every call, so two calls must not overlap.
  static ColouredInputs in;
  read_points(s, in.vertex);
  faces_to_draw(s, in.vertex, in.order);
  colour(s, in.order, in.colours);
  const auto make = [&](int32_t f, Polygon& p) {
    const int32_t face = in.order.cell[static_cast<size_t>(f)];
    p.kind = in.colours.per_corner ? SpanKind::kColour : SpanKind::kFlat;
    p.x_offset = kPictureCentre;
    p.y_offset = kPictureCentre;
    p.points[0] = 4;
    p.pool_bytes = pool_bytes;
    for (size_t k = 0; k < 4; ++k) {
      const auto at = static_cast<size_t>(face + kCornerCell[k]);
      // Corner colours are found by grid cell, flat ones by position f in drawing order.
      p.shades[k] = in.colours.per_corner ? in.colours.vertex[at] : in.colours.face[static_cast<size_t>(f)];
      p.points[2 * k + 1] = in.vertex.x[at];
      p.points[2 * k + 2] = in.vertex.y[at];
    }
  };
  fill_polygons(canvas, polygon_source(in.order.count, make), untextured_rows);
}

}  // namespace torus
