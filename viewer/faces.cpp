#include "viewer/faces.h"

#include "textured/fill_polygon.h"
#include "viewer/mesh.h"
#include "viewer/view.h"

namespace torus {

void sort_faces(IntCells<int64_t>& keys, IntCells<int32_t>& ids, int32_t n) {
  for (int32_t gap = n / 2; gap > 0; gap = gap / 2) {
    for (int32_t i = gap; i < n; ++i) {
      for (int32_t j = i - gap; j >= 0; j = j - gap) {
        const int64_t near_key = keys.get(j), far_key = keys.get(j + gap);
        if (!(near_key < far_key)) break;
        keys.set(j, far_key);
        keys.set(j + gap, near_key);
        const int32_t id = ids.get(j);
        ids.set(j, ids.get(j + gap));
        ids.set(j + gap, id);
      }
    }
  }
}

void build_face_list(ViewerState& s) {
  int32_t count = 0;
  for (int32_t i = 0; i < s.sectors; ++i) {
    for (int32_t j = 0; j < s.sections; ++j) {
      int64_t key = 0;
      for (size_t k = 0; k < 4; ++k) key += s.screen_point.get(i + kCornerDi[k], j + kCornerDj[k]).z;
      s.depth_key.set(count, key);
      s.face_id.set(count, j * 256 + i);
      count = count + 1;
    }
  }
  s.face_count = count;
  sort_faces(s.depth_key, s.face_id, s.face_count);
}

void draw_torus(ViewerState& s) {
  PointList points{};
  CornerShades shades{};
  TexCoordList texcoords{};
  points[0] = 4;
  build_face_list(s);
  for (int32_t f = 0; f < s.face_count; ++f) {
    const int32_t id = s.face_id.get(f);
    const int32_t i = id % 256, j = id / 256;
    if (!(s.face_normal_view.get(i, j).z < 0.0)) continue;  // turned away, or edge-on
    for (size_t k = 0; k < 4; ++k) {
      const int32_t ci = i + kCornerDi[k], cj = j + kCornerDj[k];
      shades[k] = shade(s, s.vertex_normal_view.get(ci, cj));
      const ScreenPoint p = s.screen_point.get(ci, cj);
      points[2 * k + 1] = p.x;
      points[2 * k + 2] = p.y;
      texcoords[2 * k + 1] = texture_u(ci, s.sectors);
      texcoords[2 * k + 2] = texture_v(cj, s.sections);
    }
    fill_polygon(240, 240, points, shades, &texcoords);
  }
}

}  // namespace torus
