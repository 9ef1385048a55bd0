#include "variants/material.h"

#include "viewer/mesh.h"
#include "viewer/view.h"

namespace torus::material {
namespace {

constexpr int32_t kDacWriteIndex = 0x3C8, kDacData = 0x3C9;

}  // namespace

void set_material_palette() {
  int32_t red = 0, green = 0, blue = 0;
  rt_port_out(0, kDacWriteIndex, kRampFirst);
  auto write_entry = [&] {
    rt_port_out(0, kDacData, red);
    rt_port_out(0, kDacData, green);
    rt_port_out(0, kDacData, blue);
  };
  for (int32_t k = 0; k < 64; ++k) {
    write_entry();
    red = red + 1;
    write_entry();
    green = green + 1;
    write_entry();
    blue = blue + 1;
  }
}

int32_t next_material(int32_t material) {
  const int32_t next = material + 1;
  return next > 2 ? 0 : next;
}

double lit_level(int32_t material, double ambient, const Vec3& light, const Vec3& normal) {
  double d = vec_dot(normal, light);
  if (d < 0.0) d = 0.0;
  if (material == 2) {
    d = d * d;
    d = d * d;
  }
  return ((kBrightestShade - ambient) * d) + ambient;
}

void reset_view(ViewerState& s, int32_t& material) {
  s.sectors = 13;
  s.sections = 13;
  s.zoom = 1.4;
  s.offset = {0, 0, 0};
  s.ambient = 39.0;
  material = kStartMaterial;
  s.frame_count = 0;
  s.axis_x = Vec3{1.0, 0.0, 0.0};
  s.axis_y = Vec3{0.0, 1.0, 0.0};
  s.light = Vec3{-0.5, -1.0, -1.0};
  vec_normalize(s.light);
  build_torus(s);
}

bool handle_material_key(int32_t& material, int32_t key) {
  if (key != kKeyM && key != kKeyLowerM) return false;
  material = next_material(material);
  return true;
}

}  // namespace torus::material
