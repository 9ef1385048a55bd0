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

namespace {

// A row's scaled coordinates, x, y, z of vertex j at 3 j .. 3 j + 2.
using ScaledRow = std::array<double, 3 * kGridSize>;

void scale_row(const RowCells& vertices, const Axes& a, double zoom, int32_t count, ScaledRow& out) {
  for (int32_t j = 0; j < count; ++j) {
    const Vec3 v = read_vec3(vertices[j]);
    double* o = out.data() + 3 * j;
    o[0] = zoom * (v.x * a.x.x + v.y * a.y.x + v.z * a.z.x);
    o[1] = zoom * (v.x * a.x.y + v.y * a.y.y + v.z * a.z.y);
    o[2] = zoom * (v.x * a.x.z + v.y * a.y.z + v.z * a.z.z);
  }
}

// view_coordinate of every coordinate of the row, in (j, k) order.
void store_row_plain(const RowCells& points, const ScaledRow& scaled, const std::array<int32_t, 3>& offset,
                     int32_t count) {
  for (int32_t j = 0; j < count; ++j) {
    uint8_t* cell = points[j];
    for (size_t k = 0; k < 3; ++k) {
      const int32_t c = view_coordinate(offset[k], scaled[3 * static_cast<size_t>(j) + k]);
      std::memcpy(cell + 4 * k, &c, 4);
    }
  }
}

// store_row_plain's results when none of its conversions or sums would
// raise an error: the row converted at once, the offsets added with the
// overflow found from the signs, and stored only then. Otherwise
// store_row_plain itself, from the row's start.
void store_row(const RowCells& points, const ScaledRow& scaled, const std::array<int32_t, 3 * kGridSize>& offsets,
               const std::array<int32_t, 3>& offset, int32_t count) {
  const int32_t n = 3 * count;
  std::array<int32_t, 3 * kGridSize> c;
  if (rt_reals_to_ints(scaled.data(), c.data(), n)) {
    uint32_t overflow = 0;
    for (int32_t m = 0; m < n; ++m) {
      const auto a = static_cast<uint32_t>(offsets[static_cast<size_t>(m)]);
      const auto b = static_cast<uint32_t>(c[static_cast<size_t>(m)]);
      const uint32_t sum = a + b;
      overflow |= (a ^ sum) & (b ^ sum);  // both signs differ from the sum's
      c[static_cast<size_t>(m)] = static_cast<int32_t>(sum);
    }
    if ((overflow >> 31) == 0) {
      for (int32_t j = 0; j < count; ++j) std::memcpy(points[j], c.data() + 3 * j, 12);
      return;
    }
  }
  store_row_plain(points, scaled, offset, count);
}

}  // namespace

void transform_points_plain(ViewerState& s) {
  const Axes a{s.axis_x, s.axis_y, s.axis_z};
  ScaledRow scaled;
  for (int32_t i = 0; i <= s.sectors; ++i) {
    scale_row(s.vertex.row(i), a, s.zoom, s.sections + 1, scaled);
    store_row_plain(s.screen_point.row(i), scaled, s.offset, s.sections + 1);
  }
}

void transform_mesh(ViewerState& s, bool vertex_normals) {
  const int32_t sectors = s.sectors, sections = s.sections;
  const double zoom = s.zoom;
  const std::array<int32_t, 3> offset = s.offset;
  const Axes a{s.axis_x, s.axis_y, s.axis_z};
  std::array<int32_t, 3 * kGridSize> offsets;  // offset[k] at 3 j + k
  for (size_t m = 0; m < offsets.size(); ++m) offsets[m] = offset[m % 3];
  // A row's scaled coordinates first, then its conversions in (j, k) order:
  // the same conversions in the same order as one vertex at a time.
  ScaledRow scaled;
  for (int32_t i = 0; i <= sectors; ++i) {
    scale_row(s.vertex.row(i), a, zoom, sections + 1, scaled);
    store_row(s.screen_point.row(i), scaled, offsets, offset, sections + 1);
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
