// torus_gouraud: the textured viewer without wall or shadow, whose key G
// switches between a shade per corner and one per face. Per corner it
// draws as torus_texture draws its torus; per face every pixel of a face
// takes the shade row of its face normal (the texture is mapped in both).
//
//   row  help text            counter
//   13   Gouraud  [G]         1 while shading per corner, else 0
#pragma once

#include <cstdint>

#include "textured/fill/canvas.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace torus::gouraud {

constexpr int32_t kKeyG = 71, kKeyLowerG = 103;

// The gouraud flag: -1 shades per corner, 0 one shade per face.
int32_t gouraud();
void set_gouraud(int32_t value);

// The start view, gouraud -1, then build_torus.
void reset_view(ViewerState& s);

// G or g: inverts the flag and rebuilds the mesh (vertex normals only while
// shading per corner). False for every other key.
bool handle_gouraud_key(ViewerState& s, int32_t key);

// The faces in drawing order, shaded per corner or per face as the flag says.
void draw_torus(ViewerState& s, const Canvas& canvas);

const ViewerDescription& viewer();

}  // namespace torus::gouraud
