// Face ordering: every face listed with its depth key, sorted far to near
// by a Shell sort, and handed over in drawing order, culled: the faces
// turned towards the viewer for draw_torus, the faces turned away from the
// light for draw_shadow. Every viewer draws in this order.
//
// The sort: the plain Shell sort (shell_sort_entries) is the reference; the
// packed sort (keys and places in one 32-bit word, four chains at a time)
// is its fast path, taken when the keys span less than 2^19, and makes the
// same exchanges.
#pragma once

#include <array>

#include "viewer/viewer_state.h"

namespace torus {

// Corner k of face (i, j) is (i + kCornerDi[k], j + kCornerDj[k]).
constexpr std::array<int32_t, 4> kCornerDi{0, 1, 1, 0};
constexpr std::array<int32_t, 4> kCornerDj{0, 0, 1, 1};

// Grid cell (i, j) of the host tables of kGridSize x kGridSize cells.
constexpr int32_t cell_at(int32_t i, int32_t j) {
  return i * kGridSize + j;
}
constexpr int32_t cell_i(int32_t cell) {
  return cell / kGridSize;
}
constexpr int32_t cell_j(int32_t cell) {
  return cell % kGridSize;
}
// The corners as offsets from the face's cell.
constexpr std::array<int32_t, 4> kCornerCell{cell_at(kCornerDi[0], kCornerDj[0]), cell_at(kCornerDi[1], kCornerDj[1]),
                                             cell_at(kCornerDi[2], kCornerDj[2]), cell_at(kCornerDi[3], kCornerDj[3])};

// The view points of the vertices in host memory, vertex (i, j) at
// cell_at(i, j), read once row by row.
struct VertexPoints {
  std::array<int32_t, kGridSize * kGridSize> x, y, z;
};
void read_points(const ViewerState& s, VertexPoints& p);

// A face's key and id side by side, moved together.
struct SortEntry {
  int64_t key;
  int32_t id;
};

// The reference sort: gaps n div 2, n div 4, ..., 1; an entry is exchanged
// with the one a gap before it while that key is smaller.
void shell_sort_entries(SortEntry* e, int32_t n);

// Sorts the first n entries by key, largest first, moving ids along: the
// exchanges of shell_sort_entries (through the packed sort where it fits).
void sort_faces(IntCells<int64_t>& keys, IntCells<int32_t>& ids, int32_t n);

// Lists all faces (i outer, j inner; id j * 256 + i), then sorts them.
void build_face_list(ViewerState& s);

// Faces as grid cells, in the order they are to be drawn.
struct FaceOrder {
  int32_t count = 0;
  std::array<int32_t, kMaxFaces> cell;
};

// build_face_list on the view points, then the faces whose view normal
// has z below 0, in sorted order.
void faces_to_draw(ViewerState& s, const VertexPoints& points, FaceOrder& out);

// The faces whose view normal points away from the light (n . light < 0),
// in grid order: those that cast the torus shadow.
void faces_casting_shadow(const ViewerState& s, FaceOrder& out);

}  // namespace torus
