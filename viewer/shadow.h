// The wall behind the torus (the plane z = 0 of view space, the whole
// picture): the torus shadow marked with colour 255, then 64 x 64 tiles of
// the wall texture lit or, on the marks, at the ambient level.
#pragma once

#include "textured/fill/canvas.h"
#include "textured/fill/polygon.h"
#include "viewer/viewer_state.h"

namespace torus {

constexpr int32_t kShadowMark = kMarkColour;
constexpr PointList kWallTilePoints{4, 0, 0, 63, 0, 63, 64, 0, 64};
constexpr TexCoordList kWallTileTexcoords{0, 0, 378, 63, 378, 63, 442, 0, 442};

// Corner of the shadow of a view point on the wall, along the light.
int64_t shadow_coordinate(int32_t coordinate, int32_t depth, double slope);

void draw_shadow(const ViewerState& s, const Canvas& canvas);
// Shades (lit, ambient, -1, 0) of the wall tiles.
CornerShades wall_shades(const ViewerState& s);
void draw_background(const ViewerState& s, const Canvas& canvas);

// draw_shadow, then draw_background, in one call of the fillers.
void draw_wall(const ViewerState& s, const Canvas& canvas);

}  // namespace torus
