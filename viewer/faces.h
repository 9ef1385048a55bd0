// The textured torus: the faces in drawing order (face_order.h), each filled
// with per-corner shades and texture coordinates.
#pragma once

#include <array>

#include "textured/fill/canvas.h"
#include "viewer/face_order.h"
#include "viewer/viewer_state.h"

namespace torus {

// Each vertex's shade row by the lighting rule, for the vertices the faces
// of order use, converted in drawing order: the conversions are those of
// the first corner that uses the vertex.
// Where no conversion of the whole grid would raise an error
// (rt_reals_to_ints, a row at a time) every vertex's shade is set at once,
// the order then making no difference; else vertex_shades_plain, its
// reference, converts them one by one.
void vertex_shades(const ViewerState& s, const FaceOrder& order, std::array<int32_t, kGridSize * kGridSize>& shade);
void vertex_shades_plain(const ViewerState& s, const FaceOrder& order,
                         std::array<int32_t, kGridSize * kGridSize>& shade);

// Texture columns of the grid lines i = 0..sectors and rows of j = 0..sections.
struct GridTexcoords {
  std::array<int32_t, kGridSize> u, v;
};
void grid_texcoords(const ViewerState& s, GridTexcoords& out);

// Each face's shade row by the lighting rule on its view normal, for the
// faces of order (shade[f] for face f), converted in drawing order.
void face_shades(const ViewerState& s, const FaceOrder& order, std::array<int32_t, kMaxFaces>& shade);

// How the faces are shaded: the vertices' shades interpolated across each
// face (torus_texture), or one shade row per face (torus_gouraud with
// Gouraud shading off); the texture is mapped in both.
enum class FaceShading { kPerCorner, kPerFace };

// Lists, sorts and culls the faces, then fills them into the canvas.
void draw_torus(ViewerState& s, const Canvas& canvas, FaceShading shading);
void draw_torus(ViewerState& s, const Canvas& canvas);  // per corner

}  // namespace torus
