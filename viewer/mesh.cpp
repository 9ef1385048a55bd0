/*
 * Builds the mesh in passes that each read what the one before stored in the state: vertices, then
 * face normals from the vertices' edges, then vertex normals from the faces around each vertex.
 * There is one more grid line than faces in each direction; the last line closes the turn on the
 * first.
 */
#include "viewer/mesh.h"

namespace torus {
namespace {

double turn_angle(int32_t index, int32_t count) {
  return ((rt_int_to_real(index) / rt_int_to_real(count)) * kPi) * 2.0;
}

void build_vertices(ViewerState& s) {
  for (int32_t i = 0; i <= s.sectors; ++i) {
    const double theta = turn_angle(i, s.sectors);
    for (int32_t j = 0; j <= s.sections; ++j) {
      const double phi = turn_angle(j, s.sections);
      const double ring = kMajorRadius + kMinorRadius * rt_cos(phi);
      s.vertex.set(i, j, Vec3{ring * rt_cos(theta), ring * rt_sin(theta), kMinorRadius * rt_sin(phi)});
    }
  }
}

void build_face_normals(ViewerState& s) {
  for (int32_t i = 0; i < s.sectors; ++i) {
    for (int32_t j = 0; j < s.sections; ++j) {
      const Vec3 here = s.vertex.get(i, j);
      Vec3 along_ring, around_tube, normal;
      vec_sub(s.vertex.get(i + 1, j), here, along_ring);
      vec_sub(s.vertex.get(i, j + 1), here, around_tube);
      // The operand order makes normals point out of the tube: at face (0, 0) the edges run
      // roughly along +y and +z, giving +x. Swapping them would turn every normal inward.
      vec_cross(along_ring, around_tube, normal);
      vec_normalize(normal);
      s.face_normal.set(i, j, normal);
    }
  }
}

void build_vertex_normals(ViewerState& s) {
  for (int32_t i = 0; i <= s.sectors; ++i) {
    const int32_t ip = i - 1 < 0 ? s.sectors - 1 : i - 1;
    const int32_t iw = i == s.sectors ? 0 : i;
    for (int32_t j = 0; j <= s.sections; ++j) {
      const int32_t jp = j - 1 < 0 ? s.sections - 1 : j - 1;
      const int32_t jw = j == s.sections ? 0 : j;
      const Vec3 a = s.face_normal.get(iw, jw), b = s.face_normal.get(ip, jw);
      const Vec3 c = s.face_normal.get(ip, jp), d = s.face_normal.get(iw, jp);
      // The sum needs no division by four, as normalizing removes its length.
      Vec3 n{a.x + b.x + c.x + d.x, a.y + b.y + c.y + d.y, a.z + b.z + c.z + d.z};
      vec_normalize(n);
      s.vertex_normal.set(i, j, n);
    }
  }
}

}  // namespace

void build_torus(ViewerState& s, bool vertex_normals) {
  assert(s.sectors >= kMinCount && s.sectors <= kMaxCount);
  assert(s.sections >= kMinCount && s.sections <= kMaxCount);
  build_vertices(s);
  build_face_normals(s);
  if (vertex_normals) build_vertex_normals(s);
}

}  // namespace torus
