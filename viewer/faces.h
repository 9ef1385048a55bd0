// Painter's order: every face listed with its depth key, sorted far to near
// by a Shell sort, then the faces turned towards the viewer filled with
// per-corner shades and texture coordinates.
#pragma once

#include <array>

#include "viewer/viewer_state.h"

namespace torus {

// Corner k of face (i, j) is (i + kCornerDi[k], j + kCornerDj[k]).
constexpr std::array<int32_t, 4> kCornerDi{0, 1, 1, 0};
constexpr std::array<int32_t, 4> kCornerDj{0, 0, 1, 1};
// The same corners as offsets from cell (i, j) in tables of kGridSize x
// kGridSize cells, cell (i, j) at i * kGridSize + j.
constexpr std::array<int32_t, 4> kCornerCell{kCornerDi[0] * kGridSize + kCornerDj[0], kCornerDi[1] * kGridSize + kCornerDj[1],
                                             kCornerDi[2] * kGridSize + kCornerDj[2], kCornerDi[3] * kGridSize + kCornerDj[3]};

// The view points of the vertices in host memory, vertex (i, j) at
// i * kGridSize + j, read once row by row.
struct VertexPoints {
  std::array<int32_t, kGridSize * kGridSize> x, y, z;
};
void read_points(const ViewerState& s, VertexPoints& p);

// Sorts the first n entries by key, largest first, moving ids along: the gap
// sequence n div 2, n div 4, ..., 1; equal keys are never exchanged.
void sort_faces(IntCells<int64_t>& keys, IntCells<int32_t>& ids, int32_t n);

// Lists all faces (i outer, j inner; id j * 256 + i), then sorts them.
void build_face_list(ViewerState& s);

void draw_torus(ViewerState& s);

}  // namespace torus
