// The wall behind the torus (the plane z = 0 of view space, the whole
// picture): the torus shadow marked with colour 255, then 64 x 64 tiles of
// the wall texture lit or, on the marks, at the ambient level.
#pragma once

#include <array>

#include "textured/fill/canvas.h"
#include "textured/fill/polygon.h"
#include "viewer/face_order.h"
#include "viewer/viewer_state.h"

namespace torus {

constexpr int32_t kShadowMark = kMarkColour;
constexpr PointList kWallTilePoints{4, 0, 0, 63, 0, 63, 64, 0, 64};
constexpr TexCoordList kWallTileTexcoords{0, 0, 378, 63, 378, 63, 442, 0, 442};

// Corner of the shadow of a view point on the wall, along the light.
int64_t shadow_coordinate(int32_t coordinate, int32_t depth, double slope);

// Each vertex's shadow corner (x, y) on the wall, for the vertices of the
// faces of casting, sx and sy the light's slopes: shadow_coordinate of each
// in turn, converted in the order of the first corner that uses it
// (shadow_corners_plain, the reference). shadow_corners converts the whole
// grid a row at a time (rt_reals_to_ints) and gives the same corners where
// no conversion would raise an error, else it is shadow_corners_plain.
using ShadowCorners = std::array<std::array<int64_t, 2>, kGridSize * kGridSize>;
void shadow_corners(const ViewerState& s, const VertexPoints& points, const FaceOrder& casting, double sx, double sy,
                    ShadowCorners& out);
void shadow_corners_plain(const ViewerState& s, const VertexPoints& points, const FaceOrder& casting, double sx,
                          double sy, ShadowCorners& out);

void draw_shadow(const ViewerState& s, const Canvas& canvas);
// Shades (lit, ambient, -1, 0) of the wall tiles.
CornerShades wall_shades(const ViewerState& s);
void draw_background(const ViewerState& s, const Canvas& canvas);

// draw_shadow, then draw_background, in one call of the fillers.
void draw_wall(const ViewerState& s, const Canvas& canvas);

}  // namespace torus
