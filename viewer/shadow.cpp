#include "viewer/shadow.h"

#include <array>

#include "textured/fill_polygon.h"
#include "textured/polygon_batch.h"
#include "viewer/faces.h"
#include "viewer/view.h"

namespace torus {

int64_t shadow_coordinate(int32_t coordinate, int32_t depth, double slope) {
  return static_cast<int64_t>(coordinate) - rt_real_to_int(rt_int_to_real(depth) * slope);
}

namespace {

// What the drawing threads read to make each shadow face's corners: kept
// from frame to frame rather than on the stack, where the next steps' arrays would land
// on lines that other cores hold copies of.
struct ShadowInputs {
  std::array<int32_t, kGridSize * kGridSize> casting;  // grid cells of the faces that cast
  std::array<std::array<int64_t, 2>, kGridSize * kGridSize> shadow;  // each vertex's shadow
};

}  // namespace

void draw_shadow(const ViewerState& s, bool behind) {
  static ShadowInputs in;
  wait_for_drawing();  // the last shadow's drawing reads in
  // The program's own division: light.z = 0 is flagged for the next checked conversion.
  const double sx = rt_real_div(s.light.x, s.light.z);
  const double sy = rt_real_div(s.light.y, s.light.z);
  const int32_t sectors = s.sectors, sections = s.sections;
  const Vec3 light = s.light;
  constexpr size_t kCells = kGridSize * kGridSize;
  VertexPoints points;
  read_points(s, points);
  const std::array<int32_t, kCells>&x = points.x, &y = points.y, &z = points.z;
  // The faces turned away from the light, in grid order.
  std::array<int32_t, kCells>& casting = in.casting;
  int32_t count = 0;
  for (int32_t i = 0; i < sectors; ++i) {
    const RowCells normals = s.face_normal_view.row(i);
    for (int32_t j = 0; j < sections; ++j) {
      casting[static_cast<size_t>(count)] = i * kGridSize + j;
      count += vec_dot(read_vec3(normals[j]), light) < 0.0 ? 1 : 0;
    }
  }
  // Each vertex's shadow once it is first needed: the same conversions, in
  // the same order, as the first corner that uses it. The faces are filled
  // together once all are converted.
  std::array<std::array<int64_t, 2>, kCells>& shadow = in.shadow;
  std::array<bool, kCells> known{};
  for (int32_t f = 0; f < count; ++f) {
    const int32_t face = casting[static_cast<size_t>(f)];
    for (size_t k = 0; k < 4; ++k) {
      const auto at = static_cast<size_t>(face + kCornerCell[k]);
      if (!known[at]) {
        shadow[at][0] = shadow_coordinate(x[at], z[at], sx);
        shadow[at][1] = shadow_coordinate(y[at], z[at], sy);
        known[at] = true;
      }
    }
  }
  const auto corners = [inputs = &in](int32_t f, PolygonLists& p) {
    const int32_t face = inputs->casting[static_cast<size_t>(f)];
    p.x_offset = 240;
    p.y_offset = 240;
    p.mapped = false;
    p.points[0] = 4;
    p.shades = CornerShades{kShadowMark, kShadowMark, kShadowMark, kShadowMark};
    for (size_t k = 0; k < 4; ++k) {
      const auto at = static_cast<size_t>(face + kCornerCell[k]);
      p.points[2 * k + 1] = inputs->shadow[at][0];
      p.points[2 * k + 2] = inputs->shadow[at][1];
    }
  };
  static PolygonPlan plan;
  if (behind)
    fill_polygons_in_background(plan, count, corners);
  else
    fill_polygons(plan, count, corners);
}

CornerShades wall_shades(const ViewerState& s) {
  double d = vec_dot(Vec3{0.0, 0.0, -1.0}, s.light);
  if (d < 0.0) d = 0.0;
  return CornerShades{rt_real_to_int(((kBrightestShade - s.ambient) * d) + s.ambient),
                      rt_real_to_int(s.ambient), -1, 0};
}

void draw_background(const ViewerState& s) {
  const CornerShades shades = wall_shades(s);
  // The tile's texels in both shades, looked up once for the 64 tiles and
  // kept from frame to frame while the light, texture and shade table stay.
  static TwoLevelTexels tile;
  prepare_two_level_texels(tile, shades, kWallTileTexcoords[1], kWallTileTexcoords[2], 64, 64);
  fill_tiled(8, 8, 64, kWallTilePoints, shades, &kWallTileTexcoords, &tile);
}

}  // namespace torus
