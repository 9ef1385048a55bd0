/*
 * Vector helpers that compute a whole result before storing it, so out may be the same object as
 * an input.
 */
#include "viewer/vec3.h"

#include "rtlib/rt.h"

namespace torus {

void vec_sub(const Vec3& a, const Vec3& b, Vec3& out) {
  out = Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

void vec_cross(const Vec3& a, const Vec3& b, Vec3& out) {
  out = Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void vec_normalize(Vec3& v) {
  const double length = rt_sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  v.x = v.x / length;
  v.y = v.y / length;
  v.z = v.z / length;
}

// A quarter turn about X takes +y to +z, about Y +z to +x, and about Z +x to +y. The turns do not
// commute, so their order matters.
void vec_rotate(Vec3& v, double a1, double a2, double a3) {
  const double s1 = rt_sin(a1), c1 = rt_cos(a1);
  const double s2 = rt_sin(a2), c2 = rt_cos(a2);
  const double s3 = rt_sin(a3), c3 = rt_cos(a3);
  // Each step reads only the values from before it.
  const double y1 = v.y * c1 - v.z * s1;
  const double z1 = v.z * c1 + v.y * s1;
  const double x2 = v.x * c2 + z1 * s2;
  const double z2 = z1 * c2 - v.x * s2;
  const double x3 = x2 * c3 - y1 * s3;
  const double y3 = y1 * c3 + x2 * s3;
  v = Vec3{x3, y3, z2};
}

}  // namespace torus
