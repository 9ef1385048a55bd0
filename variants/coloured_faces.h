// The untextured torus: the faces in drawing order (face_order.h), each
// filled with a palette index per corner, interpolated across the face
// (kColour), or with one palette index for the whole face (kFlat).
#pragma once

#include <array>
#include <cstdint>

#include "textured/fill/canvas.h"
#include "viewer/face_order.h"
#include "viewer/viewer_state.h"

namespace torus {

// The colours of one frame's faces: per vertex (cell_at(i, j)) or per face
// (in drawing order).
struct FaceColours {
  bool per_corner = false;
  std::array<int32_t, kGridSize * kGridSize> vertex;
  std::array<int32_t, kMaxFaces> face;
};

// Lists, sorts and culls the faces, has colour(s, order, colours) colour
// them, then fills them into the canvas with pool_bytes of working storage
// each.
void draw_coloured_faces(ViewerState& s, const Canvas& canvas, int32_t pool_bytes,
                         void (*colour)(const ViewerState& s, const FaceOrder& order, FaceColours& out));

}  // namespace torus
