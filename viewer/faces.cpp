#include "viewer/faces.h"

#include "textured/fill/fill_batch.h"
#include "viewer/mesh.h"
#include "viewer/view.h"

namespace torus {

namespace {

// Every vertex's shade at once, a row at a time: true when no conversion
// would raise an error, the shades then those of vertex_shades_plain.
bool convert_all_levels(const std::array<double, kGridSize * kGridSize>& level, int32_t sectors, int32_t sections,
                        std::array<int32_t, kGridSize * kGridSize>& shade) {
  for (int32_t i = 0; i <= sectors; ++i) {
    const auto at = static_cast<size_t>(cell_at(i, 0));
    if (!rt_reals_to_ints(level.data() + at, shade.data() + at, sections + 1)) return false;
  }
  return true;
}

// The lighting levels of the vertices, read once row by row.
void vertex_levels(const ViewerState& s, std::array<double, kGridSize * kGridSize>& level) {
  const double ambient = s.ambient;
  const Vec3 light = s.light;
  for (int32_t i = 0; i <= s.sectors; ++i) {
    const RowCells normals = s.vertex_normal_view.row(i);
    for (int32_t j = 0; j <= s.sections; ++j)
      level[static_cast<size_t>(cell_at(i, j))] = lighting_level(ambient, light, read_vec3(normals[j]));
  }
}

void shades_in_drawing_order(const std::array<double, kGridSize * kGridSize>& level, const FaceOrder& order,
                             std::array<int32_t, kGridSize * kGridSize>& shade) {
  std::array<bool, kGridSize * kGridSize> shaded{};
  for (int32_t f = 0; f < order.count; ++f) {
    const int32_t face = order.cell[static_cast<size_t>(f)];
    for (size_t k = 0; k < 4; ++k) {
      const auto at = static_cast<size_t>(face + kCornerCell[k]);
      if (!shaded[at]) {
        shade[at] = rt_real_to_int(level[at]);
        shaded[at] = true;
      }
    }
  }
}

}  // namespace

void vertex_shades_plain(const ViewerState& s, const FaceOrder& order,
                         std::array<int32_t, kGridSize * kGridSize>& shade) {
  std::array<double, kGridSize * kGridSize> level;
  vertex_levels(s, level);
  shades_in_drawing_order(level, order, shade);
}

void vertex_shades(const ViewerState& s, const FaceOrder& order, std::array<int32_t, kGridSize * kGridSize>& shade) {
  std::array<double, kGridSize * kGridSize> level;
  vertex_levels(s, level);
  if (!convert_all_levels(level, s.sectors, s.sections, shade)) shades_in_drawing_order(level, order, shade);
}

void grid_texcoords(const ViewerState& s, GridTexcoords& out) {
  for (int32_t i = 0; i <= s.sectors; ++i) out.u[static_cast<size_t>(i)] = texture_u(i, s.sectors);
  for (int32_t j = 0; j <= s.sections; ++j) out.v[static_cast<size_t>(j)] = texture_v(j, s.sections);
}

namespace {

// What the faces' polygons are made from: kept from frame to frame rather
// than on the stack, where the next steps' arrays would land on lines that
// other cores hold copies of, each store waiting for those copies to go.
struct FaceInputs {
  VertexPoints vertex;
  FaceOrder order;
  GridTexcoords texcoords;
  std::array<int32_t, kGridSize * kGridSize> vertex_shade;
  std::array<int32_t, kMaxFaces> face_shade;
};

}  // namespace

void face_shades(const ViewerState& s, const FaceOrder& order, std::array<int32_t, kMaxFaces>& shade) {
  for (int32_t f = 0; f < order.count; ++f) {
    const int32_t face = order.cell[static_cast<size_t>(f)];
    shade[static_cast<size_t>(f)] = torus::shade(s, s.face_normal_view.get(cell_i(face), cell_j(face)));
  }
}

void draw_torus(ViewerState& s, const Canvas& canvas, FaceShading shading) {
  static FaceInputs in;
  read_points(s, in.vertex);
  faces_to_draw(s, in.vertex, in.order);
  grid_texcoords(s, in.texcoords);
  const bool per_corner = shading == FaceShading::kPerCorner;
  if (per_corner)
    vertex_shades(s, in.order, in.vertex_shade);
  else
    face_shades(s, in.order, in.face_shade);
  const auto make = [&](int32_t f, Polygon& p) {
    const int32_t face = in.order.cell[static_cast<size_t>(f)];
    // Grid lines of the face's first corner; the others are one line on.
    const int32_t i = cell_i(face), j = cell_j(face);
    p.kind = per_corner ? SpanKind::kShaded : SpanKind::kOneShade;
    p.x_offset = kPictureCentre;
    p.y_offset = kPictureCentre;
    p.points[0] = 4;
    for (size_t k = 0; k < 4; ++k) {
      const auto at = static_cast<size_t>(face + kCornerCell[k]);
      p.shades[k] = per_corner ? in.vertex_shade[at] : in.face_shade[static_cast<size_t>(f)];
      p.points[2 * k + 1] = in.vertex.x[at];
      p.points[2 * k + 2] = in.vertex.y[at];
      p.texcoords[2 * k + 1] = in.texcoords.u[static_cast<size_t>(i + kCornerDi[k])];
      p.texcoords[2 * k + 2] = in.texcoords.v[static_cast<size_t>(j + kCornerDj[k])];
    }
  };
  fill_polygons(canvas, polygon_source(in.order.count, make), textured_rows);
}

void draw_torus(ViewerState& s, const Canvas& canvas) {
  draw_torus(s, canvas, FaceShading::kPerCorner);
}

}  // namespace torus
