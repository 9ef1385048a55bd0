/*
 * Allocates a viewer's arrays and binds the ViewerState views to their bytes, so later steps reach
 * a cell without following references again. Each grid is walked once, from the outer references
 * to the rows and from there to the cells.
 */
#include "viewer/viewer_state.h"

namespace torus {
namespace {

// Follows the references of a [64][64][n] array to each cell's block.
void resolve_grid(GridCells& grid, Address outer, uint32_t cell_bytes, uint32_t ref_bytes) {
  for (int32_t i = 0; i < kGridSize; ++i) {
    const Address row = rt_load_ref(outer + ref_bytes * static_cast<uint32_t>(i));
    for (int32_t j = 0; j < kGridSize; ++j) {
      const Address cell = rt_load_ref(row + ref_bytes * static_cast<uint32_t>(j));
      uint8_t* bytes = rt_host_bytes(cell, cell_bytes);
      assert(bytes != nullptr);
      grid.bind(i, j, bytes);
    }
  }
}

void create_vec3_grid(Vec3Grid& grid) {
  const Address outer = rt_alloc_array(8, {kGridSize, kGridSize, 3});
  resolve_grid(grid, outer, 24, 8);
}

}  // namespace

void create_viewer_arrays(ViewerState& s, bool vertex_normals) {
  create_vec3_grid(s.vertex);
  create_vec3_grid(s.face_normal);
  create_vec3_grid(s.face_normal_view);
  // Without these arrays their cells stay null, so transform_mesh must then be called with
  // vertex_normals false.
  if (vertex_normals) {
    create_vec3_grid(s.vertex_normal);
    create_vec3_grid(s.vertex_normal_view);
  }
  const Address points = rt_alloc_array(4, {kGridSize, kGridSize, 3});
  // References here take 4 bytes, as the integers do, against 8 in the arrays of reals.
  resolve_grid(s.screen_point, points, 12, 4);
  const Address keys = rt_alloc_array(8, {kMaxFaces});
  s.depth_key = IntCells<int64_t>(rt_host_bytes(keys, 8 * kMaxFaces), kMaxFaces);
  const Address ids = rt_alloc_array(4, {kMaxFaces});
  s.face_id = IntCells<int32_t>(rt_host_bytes(ids, 4 * kMaxFaces), kMaxFaces);
}

}  // namespace torus
