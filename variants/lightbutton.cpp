#include "variants/lightbutton.h"

#include <cmath>

#include "variants/material.h"
#include "viewer/controls.h"
#include "viewer/mesh.h"
#include "viewer/view.h"

namespace torus::lightbutton {

int32_t round_to_int(double value) {
  if (!(value > -2147483648.5 && value < 2147483647.5)) return value > 0.0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(std::nearbyint(value));  // the default mode rounds ties to even
}

void reset_view(ViewerState& s, int32_t& material) {
  s.sectors = 13;
  s.sections = 13;
  s.ambient = 39.0;
  material = material::kStartMaterial;
  s.frame_count = 0;
  s.axis_x = Vec3{1.0, 0.0, 0.0};
  s.axis_y = Vec3{0.0, 1.0, 0.0};
  s.light = Vec3{-0.5, -1.0, -1.0};
  vec_normalize(s.light);
  build_torus(s, false);
}

void update_view(ViewerState& s) {
  apply_mouse(s, 0, read_mouse_motion());
  s.zoom = kViewScale;
  s.offset = {0, 0, 0};
  transform_mesh(s, false);
}

int32_t face_colour(int32_t material, double ambient, const Vec3& light, const Vec3& normal, int32_t i,
                    int32_t j) {
  if (!material::is_lit(material)) return material::pattern_colour(i, j);
  return material::kRampFirst + round_to_int(material::lit_level(material, ambient, light, normal));
}

}  // namespace torus::lightbutton
