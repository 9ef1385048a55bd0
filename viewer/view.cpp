#include "viewer/view.h"

namespace torus {
namespace {

// The 32-bit offset wraps like the register it is.
int32_t wrapping_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

Vec3 to_view(const ViewerState& s, const Vec3& m) {
  Vec3 out;
  out.x = m.x * s.axis_x.x + m.y * s.axis_y.x + m.z * s.axis_z.x;
  out.y = m.x * s.axis_x.y + m.y * s.axis_y.y + m.z * s.axis_z.y;
  out.z = m.x * s.axis_x.z + m.y * s.axis_y.z + m.z * s.axis_z.z;
  return out;
}

}  // namespace

int32_t view_coordinate(int32_t offset, double value) {
  const int64_t sum = static_cast<int64_t>(offset) + rt_real_to_int(value);
  if (sum < INT32_MIN || sum > INT32_MAX) {
    rt_raise_error(9);
    return INT32_MIN;
  }
  return static_cast<int32_t>(sum);
}

void apply_mouse(ViewerState& s, int32_t buttons, const MouseMotion& motion) {
  double a = 0.0, b = 0.0;
  const double c = 0.0;
  if (buttons == 2) {
    s.offset[0] = wrapping_add(s.offset[0], motion.horizontal);
    s.offset[1] = wrapping_add(s.offset[1], motion.vertical);
  } else if (buttons == 3) {
    s.zoom = s.zoom + rt_int_to_real(-motion.vertical) / kZoomCounts;
  } else {
    b = rt_int_to_real(-motion.horizontal) / kTorusTurnCounts;
    a = rt_int_to_real(motion.vertical) / kTorusTurnCounts;
  }
  vec_rotate(s.axis_x, a, b, c);
  vec_rotate(s.axis_y, a, b, c);
  vec_cross(s.axis_x, s.axis_y, s.axis_z);
}

void transform_mesh(ViewerState& s, bool vertex_normals) {
  for (int32_t i = 0; i <= s.sectors; ++i) {
    for (int32_t j = 0; j <= s.sections; ++j) {
      const Vec3 v = s.vertex.get(i, j);
      for (int k = 0; k < 3; ++k) {
        const double sum =
            v.x * component(s.axis_x, k) + v.y * component(s.axis_y, k) + v.z * component(s.axis_z, k);
        s.screen_point.set(i, j, k, view_coordinate(s.offset[static_cast<size_t>(k)], s.zoom * sum));
      }
    }
  }
  for (int32_t i = 0; i < s.sectors; ++i) {
    for (int32_t j = 0; j < s.sections; ++j)
      s.face_normal_view.set(i, j, to_view(s, s.face_normal.get(i, j)));
  }
  if (!vertex_normals) return;
  for (int32_t i = 0; i <= s.sectors; ++i) {
    for (int32_t j = 0; j <= s.sections; ++j)
      s.vertex_normal_view.set(i, j, to_view(s, s.vertex_normal.get(i, j)));
  }
}

void update_view(ViewerState& s, bool vertex_normals) {
  const int32_t buttons = mouse_buttons();
  apply_mouse(s, buttons, read_mouse_motion());
  transform_mesh(s, vertex_normals);
}

void turn_light(ViewerState& s, const MouseMotion& motion) {
  vec_rotate(s.light, rt_int_to_real(motion.vertical) / kLightTurnCounts,
             rt_int_to_real(-motion.horizontal) / kLightTurnCounts, 0.0);
}

void steer_light(ViewerState& s) {
  turn_light(s, read_mouse_motion());
}

int32_t shade(const ViewerState& s, const Vec3& normal) {
  double d = vec_dot(normal, s.light);
  if (d < 0.0) d = 0.0;
  return rt_real_to_int(((kBrightestShade - s.ambient) * d) + s.ambient);
}

}  // namespace torus
