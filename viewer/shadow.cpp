/*
 * Projects the faces turned away from the light onto the wall and fills the wall with tiles.
 * shadow_inputs gathers the casting faces and their projected corners, and make_mark turns each
 * face into a flat polygon for the fillers. The marks have to be in the canvas before the tiles,
 * which take their shade from them: draw_shadow therefore precedes draw_background, while
 * draw_wall passes both to the fillers together.
 */
#include "viewer/shadow.h"

#include <array>

#include "textured/fill/fill_batch.h"
#include "textured/fill/fill_polygon.h"
#include "viewer/face_order.h"
#include "viewer/view.h"

namespace torus {

// Coordinate 50 at depth -40 with slope 0.5 shifts by -20 and lands at 70. The subtraction is done
// in 64 bits because the difference of two 32-bit values may not fit in 32.
int64_t shadow_coordinate(int32_t coordinate, int32_t depth, double slope) {
  return static_cast<int64_t>(coordinate) - rt_real_to_int(rt_int_to_real(depth) * slope);
}

void shadow_corners_plain(const ViewerState&, const VertexPoints& points, const FaceOrder& casting, double sx,
                          double sy, ShadowCorners& out) {
  std::array<bool, kGridSize * kGridSize> known{};
  for (int32_t f = 0; f < casting.count; ++f) {
    const int32_t face = casting.cell[static_cast<size_t>(f)];
    for (size_t k = 0; k < 4; ++k) {
      const auto at = static_cast<size_t>(face + kCornerCell[k]);
      // Neighbouring faces share vertices, so each is converted only at its first use, x before y;
      // this fixes which conversion fails first. Vertices that no casting face uses keep their old
      // contents in out.
      if (!known[at]) {
        out[at][0] = shadow_coordinate(points.x[at], points.z[at], sx);
        out[at][1] = shadow_coordinate(points.y[at], points.z[at], sy);
        known[at] = true;
      }
    }
  }
}

void shadow_corners(const ViewerState& s, const VertexPoints& points, const FaceOrder& casting, double sx, double sy,
                    ShadowCorners& out) {
  // A row's shifts, x and y of vertex j at 2 j and 2 j + 1.
  std::array<double, 2 * kGridSize> shift;
  std::array<int32_t, 2 * kGridSize> whole;
  const int32_t count = s.sections + 1;
  for (int32_t i = 0; i <= s.sectors; ++i) {
    const auto first = static_cast<size_t>(cell_at(i, 0));
    for (int32_t j = 0; j < count; ++j) {
      const double depth = rt_int_to_real(points.z[first + static_cast<size_t>(j)]);
      shift[2 * static_cast<size_t>(j)] = depth * sx;
      shift[2 * static_cast<size_t>(j) + 1] = depth * sy;
    }
    // Rows already stored do no harm when a later one is refused: the plain version starts again
    // from the first casting face and rewrites each corner those faces use. A bad value at an
    // unused vertex then raises no error.
    if (!rt_reals_to_ints(shift.data(), whole.data(), 2 * count))
      return shadow_corners_plain(s, points, casting, sx, sy, out);
    for (int32_t j = 0; j < count; ++j) {
      const size_t at = first + static_cast<size_t>(j);
      out[at][0] = static_cast<int64_t>(points.x[at]) - whole[2 * static_cast<size_t>(j)];
      out[at][1] = static_cast<int64_t>(points.y[at]) - whole[2 * static_cast<size_t>(j) + 1];
    }
  }
}

namespace {

// What the shadow faces' corners are made from: kept from frame to frame
// rather than on the stack, where the next steps' arrays would land on
// lines that other cores hold copies of.
struct ShadowInputs {
  FaceOrder casting;
  ShadowCorners shadow;  // each vertex's shadow
};

// The faces that cast the shadow and their corners on the wall.
const ShadowInputs& shadow_inputs(const ViewerState& s) {
  // The result is returned by reference and holds only until the next call overwrites it.
  static ShadowInputs in;
  // The program's own division: light.z = 0 is flagged for the next checked conversion.
  const double sx = rt_real_div(s.light.x, s.light.z);
  const double sy = rt_real_div(s.light.y, s.light.z);
  VertexPoints points;
  read_points(s, points);
  faces_casting_shadow(s, in.casting);
  shadow_corners(s, points, in.casting, sx, sy, in.shadow);
  return in;
}

void make_mark(const ShadowInputs& in, int32_t f, Polygon& p) {
  const int32_t face = in.casting.cell[static_cast<size_t>(f)];
  p.kind = SpanKind::kFlat;
  p.x_offset = kPictureCentre;
  p.y_offset = kPictureCentre;
  // The corner count comes first, then x, y pairs: corner 2 goes to points[5] and points[6].
  p.points[0] = 4;
  p.shades = CornerShades{kShadowMark, kShadowMark, kShadowMark, kShadowMark};
  for (size_t k = 0; k < 4; ++k) {
    const auto at = static_cast<size_t>(face + kCornerCell[k]);
    p.points[2 * k + 1] = in.shadow[at][0];
    p.points[2 * k + 2] = in.shadow[at][1];
  }
}

WallTiles wall_tiles(const ViewerState& s) {
  WallTiles wall;
  // Eight tiles at a pitch of 64 span 512 pixels, enough for the 480 of the picture; the last
  // column and row start at 448 and run past the edge.
  wall.columns = 8;
  wall.rows = 8;
  wall.pitch = 64;
  wall.tile = textured_polygon(0, 0, kWallTilePoints, wall_shades(s), &kWallTileTexcoords);
  return wall;
}

}  // namespace

void draw_shadow(const ViewerState& s, const Canvas& canvas) {
  const ShadowInputs& in = shadow_inputs(s);
  const auto make = [&in](int32_t f, Polygon& p) { make_mark(in, f, p); };
  fill_polygons(canvas, polygon_source(in.casting.count, make), textured_rows);
}

CornerShades wall_shades(const ViewerState& s) {
  // The wall's normal points at the viewer, so d is -light.z. Light along (0, 0, -1) gives d = 1
  // and the brightest shade; with light.z at 0 or above, d is 0 and the lit shade equals the
  // ambient one.
  double d = vec_dot(Vec3{0.0, 0.0, -1.0}, s.light);
  if (d < 0.0) d = 0.0;
  // Braces evaluate left to right, so the lit shade is converted before the ambient one.
  return CornerShades{rt_real_to_int(((kBrightestShade - s.ambient) * d) + s.ambient),
                      rt_real_to_int(s.ambient), -1, 0};
}

void draw_background(const ViewerState& s, const Canvas& canvas) {
  const WallTiles wall = wall_tiles(s);
  // The empty source adds no marks; the tiles go over those already in the canvas.
  draw_wall_under_marks(canvas, PolygonSource{}, wall);
}

void draw_wall(const ViewerState& s, const Canvas& canvas) {
  const ShadowInputs& in = shadow_inputs(s);
  const WallTiles wall = wall_tiles(s);  // after the shadow's conversions, as draw_background follows draw_shadow
  const auto make = [&in](int32_t f, Polygon& p) { make_mark(in, f, p); };
  draw_wall_under_marks(canvas, polygon_source(in.casting.count, make), wall);
}

}  // namespace torus
