#include "viewer/view.h"

namespace torus {
namespace {

// The 32-bit offset wraps like the register it is.
int32_t wrapping_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The view axes, copied out of the state for the loops: stores into the
// byte cells could otherwise alias every field and force reloads.
struct Axes {
  Vec3 x, y, z;
};

Vec3 to_view(const Axes& a, const Vec3& m) {
  Vec3 out;
  out.x = m.x * a.x.x + m.y * a.y.x + m.z * a.z.x;
  out.y = m.x * a.x.y + m.y * a.y.y + m.z * a.z.y;
  out.z = m.x * a.x.z + m.y * a.y.z + m.z * a.z.z;
  return out;
}

// Normals of rows 0..last_i, columns 0..last_j into view orientation.
void normals_to_view(const Vec3Grid& from, Vec3Grid& to, const Axes& axes, int32_t last_i, int32_t last_j) {
  const Axes a = axes;  // a copy no cell store can alias: it stays in registers
  for (int32_t i = 0; i <= last_i; ++i) {
    const RowCells in = from.row(i);
    const RowCells out = to.row(i);
    for (int32_t j = 0; j <= last_j; ++j) write_vec3(out[j], to_view(a, read_vec3(in[j])));
  }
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
  const int32_t sectors = s.sectors, sections = s.sections;
  const double zoom = s.zoom;
  const std::array<int32_t, 3> offset = s.offset;
  const Axes a{s.axis_x, s.axis_y, s.axis_z};
  // A row's scaled coordinates first, then its conversions in (j, k) order:
  // the same conversions in the same order as one vertex at a time.
  std::array<std::array<double, 3>, kGridSize> scaled;
  for (int32_t i = 0; i <= sectors; ++i) {
    const RowCells vertices = s.vertex.row(i);
    for (int32_t j = 0; j <= sections; ++j) {
      const Vec3 v = read_vec3(vertices[j]);
      auto& out = scaled[static_cast<size_t>(j)];
      out[0] = zoom * (v.x * a.x.x + v.y * a.y.x + v.z * a.z.x);
      out[1] = zoom * (v.x * a.x.y + v.y * a.y.y + v.z * a.z.y);
      out[2] = zoom * (v.x * a.x.z + v.y * a.y.z + v.z * a.z.z);
    }
    const RowCells points = s.screen_point.row(i);
    for (int32_t j = 0; j <= sections; ++j) {
      uint8_t* cell = points[j];
      for (size_t k = 0; k < 3; ++k) {
        const int32_t c = view_coordinate(offset[k], scaled[static_cast<size_t>(j)][k]);
        std::memcpy(cell + 4 * k, &c, 4);
      }
    }
  }
  normals_to_view(s.face_normal, s.face_normal_view, a, sectors - 1, sections - 1);
  if (!vertex_normals) return;
  normals_to_view(s.vertex_normal, s.vertex_normal_view, a, sectors, sections);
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
  return rt_real_to_int(lighting_level(s.ambient, s.light, normal));
}

}  // namespace torus
