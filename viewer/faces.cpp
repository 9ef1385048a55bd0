#include "viewer/faces.h"

#include <algorithm>
#include <array>

#include "textured/fill_polygon.h"
#include "viewer/mesh.h"
#include "viewer/view.h"

namespace torus {

namespace {

// A face's key and id side by side in host memory, moved together.
struct SortEntry {
  int64_t key;
  int32_t id;
};

// The Shell sort's exchanges (gaps n div 2, n div 4, ..., 1; an entry is
// exchanged with the one a gap before it while that key is smaller) on host
// entries. The exchanges for one i carry entry i down its chain past every
// smaller key; it is held while the others move up one place each, and
// stored once where the chain ends.
void shell_sort_entries(SortEntry* e, int32_t n) {
  for (int32_t gap = n / 2; gap > 0; gap = gap / 2) {
    for (int32_t i = gap; i < n; ++i) {
      const SortEntry moving = e[i];
      int32_t j = i - gap;
      for (; j >= 0 && e[j].key < moving.key; j = j - gap) e[j + gap] = e[j];
      e[j + gap] = moving;
    }
  }
}

}  // namespace

void sort_faces(IntCells<int64_t>& keys, IntCells<int32_t>& ids, int32_t n) {
  n = std::min(n, kMaxFaces);  // the lists hold no more
  std::array<SortEntry, kMaxFaces> entries;
  for (int32_t i = 0; i < n; ++i) entries[static_cast<size_t>(i)] = SortEntry{keys.get(i), ids.get(i)};
  shell_sort_entries(entries.data(), n);
  for (int32_t i = 0; i < n; ++i) {
    keys.set(i, entries[static_cast<size_t>(i)].key);
    ids.set(i, entries[static_cast<size_t>(i)].id);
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
  // Texture coordinates of the grid lines, and each vertex's shade once it
  // is first needed: the lighting rule is a function of the vertex alone, so
  // its conversions are those of the first corner that uses it.
  std::array<int32_t, kGridSize> u_of{}, v_of{};
  for (int32_t i = 0; i <= s.sectors; ++i) u_of[static_cast<size_t>(i)] = texture_u(i, s.sectors);
  for (int32_t j = 0; j <= s.sections; ++j) v_of[static_cast<size_t>(j)] = texture_v(j, s.sections);
  std::array<int32_t, kGridSize * kGridSize> vertex_shade;
  std::array<bool, kGridSize * kGridSize> shaded{};
  for (int32_t f = 0; f < s.face_count; ++f) {
    const int32_t id = s.face_id.get(f);
    const int32_t i = id % 256, j = id / 256;
    if (!(s.face_normal_view.get(i, j).z < 0.0)) continue;  // turned away, or edge-on
    for (size_t k = 0; k < 4; ++k) {
      const int32_t ci = i + kCornerDi[k], cj = j + kCornerDj[k];
      const auto at = static_cast<size_t>(ci * kGridSize + cj);
      if (!shaded[at]) {
        vertex_shade[at] = shade(s, s.vertex_normal_view.get(ci, cj));
        shaded[at] = true;
      }
      shades[k] = vertex_shade[at];
      const ScreenPoint p = s.screen_point.get(ci, cj);
      points[2 * k + 1] = p.x;
      points[2 * k + 2] = p.y;
      texcoords[2 * k + 1] = u_of[static_cast<size_t>(ci)];
      texcoords[2 * k + 2] = v_of[static_cast<size_t>(cj)];
    }
    fill_polygon(240, 240, points, shades, &texcoords);
  }
}

}  // namespace torus
