/*
 * Draws the torus with one palette index per face, borrowing its materials, palette and key from
 * the material viewer. Each frame update_view applies the mouse and transforms the mesh, then
 * draw_torus hands flat_colours to the shared face drawer. For a lit material that function
 * computes all levels first and rounds them in one go, with a face-by-face path to fall back on.
 */
#include "variants/lightbutton.h"

#include <cmath>

#include "textured/fill/polygon.h"
#include "variants/coloured_faces.h"
#include "variants/help_texts.h"
#include "variants/material.h"
#include "viewer/controls.h"
#include "viewer/mesh.h"
#include "viewer/view.h"

namespace torus::lightbutton {
namespace {

void print_material(const ViewerState& s) {
  print_counter(kLightButtonSwitchRow, s.material);
}

// The lit materials' levels of the faces of order, in drawing order.
void face_levels(const ViewerState& s, const FaceOrder& order, std::array<double, kMaxFaces>& level) {
  const double ambient = s.ambient;
  const Vec3 light = s.light;
  for (int32_t f = 0; f < order.count; ++f) {
    const int32_t face = order.cell[static_cast<size_t>(f)];
    level[static_cast<size_t>(f)] =
        material::lit_level(s.material, ambient, light, s.face_normal_view.get(cell_i(face), cell_j(face)));
  }
}

}  // namespace

void flat_colours_plain(const ViewerState& s, const FaceOrder& order, FaceColours& out) {
  out.per_corner = false;
  // The pattern depends only on a face's place in the grid, so it needs neither light nor normals.
  if (!material::is_lit(s.material)) return material::pattern_colours(order, out);
  for (int32_t f = 0; f < order.count; ++f) {
    const int32_t face = order.cell[static_cast<size_t>(f)];
    const int32_t i = cell_i(face), j = cell_j(face);
    out.face[static_cast<size_t>(f)] =
        face_colour(s.material, s.ambient, s.light, s.face_normal_view.get(i, j), i, j);
  }
}

void flat_colours(const ViewerState& s, const FaceOrder& order, FaceColours& out) {
  out.per_corner = false;
  if (!material::is_lit(s.material)) return material::pattern_colours(order, out);
  // Left uninitialised: only the first order.count entries are written and read back, so the count
  // must not exceed kMaxFaces.
  std::array<double, kMaxFaces> level;
  face_levels(s, order, level);
  std::array<int32_t, kMaxFaces> rounded;
  // If the batch conversion refuses, nothing in rounded is used; every face is computed again
  // through round_to_int, which saturates instead of failing.
  if (!rt_reals_to_ints(level.data(), rounded.data(), order.count)) return flat_colours_plain(s, order, out);
  for (int32_t f = 0; f < order.count; ++f)
    out.face[static_cast<size_t>(f)] = material::ramp_colour(rounded[static_cast<size_t>(f)]);
}

int32_t round_to_int(double value) {
  // The limits lie half a unit outside the 32-bit range because values just inside them still
  // round to a valid integer: 2147483647.4 gives 2147483647, while 2147483647.5 would tie up to
  // 2147483648. The negated test also catches NaN, which then yields INT32_MIN.
  if (!(value > -2147483648.5 && value < 2147483647.5)) return value > 0.0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(std::nearbyint(value));  // the default mode rounds ties to even
}

void reset_view(ViewerState& s) {
  set_start_view(s, StartView{kViewScale, {0, 0, 0}, 39.0, Vec3{-0.5, -1.0, -1.0}});
  s.material = material::kStartMaterial;
  build_torus(s, false);
}

void update_view(ViewerState& s) {
  // Motion comes before the transform, so the frame shows the axes as just turned.
  apply_mouse(s, 0, read_mouse_motion());  // the turning branch, whatever the buttons
  transform_mesh(s, false);
}

int32_t face_colour(int32_t material, double ambient, const Vec3& light, const Vec3& normal, int32_t i,
                    int32_t j) {
  if (!material::is_lit(material)) return material::pattern_colour(i, j);
  // For example, with material 2, ambient 39 and normal . light = 0.5, the fourth power is 0.0625,
  // the level 150 * 0.0625 + 39 = 48.375, the brightness 48 and the palette index 112.
  return material::ramp_colour(round_to_int(material::lit_level(material, ambient, light, normal)));
}

void draw_torus(ViewerState& s, const Canvas& canvas) {
  draw_coloured_faces(s, canvas, kFlatPoolBytes, flat_colours);
}

const ViewerDescription& viewer() {
  static const ViewerDescription description = [] {
    ViewerDescription v;
    v.reset_view = reset_view;
    v.help_text = lightbutton_help_text();
    v.rows = kLightButtonRows;
    v.print_own_counters = print_material;
    v.light_on_any_button = true;
    v.update_view = update_view;
    v.background = Background::kClear;
    v.draw_torus = draw_torus;
    v.own_key = material::handle_material_key;
    v.vertex_normals = [](const ViewerState&) { return false; };
    v.vertex_normal_arrays = false;
    v.textured = false;
    v.set_palette = material::set_material_palette;
    return v;
  }();
  return description;
}

}  // namespace torus::lightbutton
