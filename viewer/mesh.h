// The torus mesh: vertices, face normals and vertex normals of the grid of
// sectors (around the ring, index i) by sections (around the tube, index j).
#pragma once

#include "viewer/viewer_state.h"

namespace torus {

constexpr double kPi = 3.141592653589793;
constexpr double kMajorRadius = 100.0, kMinorRadius = 60.0;
// Texture columns 0..627 around the ring, rows 0..377 around the tube.
constexpr int32_t kTextureSpanU = 627, kTextureSpanV = 377;

// Rewrites vertex, face_normal and (when vertex_normals) vertex_normal for
// the current sectors and sections.
void build_torus(ViewerState& s, bool vertex_normals = true);

// Texture coordinates of vertex (i, j).
inline int32_t texture_u(int32_t i, int32_t sectors) {
  return (i * kTextureSpanU) / sectors;
}
inline int32_t texture_v(int32_t j, int32_t sections) {
  return (j * kTextureSpanV) / sections;
}

}  // namespace torus
