#include "variants/gouraud.h"

#include "viewer/mesh.h"

namespace torus::gouraud {
namespace {

constexpr int32_t kTextMode = 3;
constexpr Channel kConsole = 0;

int32_t g_gouraud = -1;

}  // namespace

int32_t gouraud() {
  return g_gouraud;
}

void set_gouraud(int32_t value) {
  g_gouraud = value;
}

void reset_view(ViewerState& s) {
  s.sectors = 13;
  s.sections = 13;
  s.zoom = 1.4;
  s.offset = {0, 0, 0};
  s.ambient = 39.0 * 3.0;
  g_gouraud = -1;
  s.frame_count = 0;
  s.axis_x = Vec3{1.0, 0.0, 0.0};
  s.axis_y = Vec3{0.0, 1.0, 0.0};
  s.light = Vec3{-0.5, -1.0, -1.0};
  vec_normalize(s.light);
  build_torus(s, g_gouraud != 0);
}

bool handle_gouraud_key(ViewerState& s, int32_t key) {
  if (key != kKeyG && key != kKeyLowerG) return false;
  g_gouraud = ~g_gouraud;
  build_torus(s, g_gouraud != 0);
  return true;
}

void show_error(RtText message) {
  rt_set_video_mode(kTextMode);
  rt_write_text(message, kConsole);
  rt_write_newline(kConsole);
}

}  // namespace torus::gouraud
