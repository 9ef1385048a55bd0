// Three reals for positions, normals, axes and the light direction, and the
// helpers the viewer core computes with. Every formula is evaluated in the
// order written, so that results are bit-exact from run to run.
#pragma once

namespace torus {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

// Component k = 0, 1, 2 (x, y, z).
inline double component(const Vec3& v, int k) {
  return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

void vec_sub(const Vec3& a, const Vec3& b, Vec3& out);
void vec_cross(const Vec3& a, const Vec3& b, Vec3& out);
// Inline: the culling and lighting loops call it once per face or vertex.
inline double vec_dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Divides each component by the length (rt_sqrt); a zero vector is not checked.
void vec_normalize(Vec3& v);
// Turns v in place about X by a1, then Y by a2, then Z by a3 (radians).
void vec_rotate(Vec3& v, double a1, double a2, double a3);

}  // namespace torus
