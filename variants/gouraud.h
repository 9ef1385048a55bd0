// torus_gouraud: the textured viewer without wall or shadow, whose key G
// switches between a shade per corner and one per face.
//
//   row  help text            counter
//   5    Sectors  [<-] [->]   sectors
//   7    Sections [dn] [up]   sections
//   9    Ambient  [-] [+]     round(ambient / 3)
//   11   Frames/second        frame rate
//   13   Gouraud  [G]         1 while shading per corner, else 0
//   15   Reset    [Enter]
//   17   Exit     [Esc]
#pragma once

#include <cstdint>

#include "rtlib/rt.h"
#include "viewer/viewer_state.h"

namespace torus::gouraud {

constexpr int32_t kKeyG = 71, kKeyLowerG = 103;
constexpr int32_t kGouraudRow = 13;

// The gouraud flag: -1 shades per corner, 0 one shade per face.
int32_t gouraud();
void set_gouraud(int32_t value);

// The start view, gouraud -1, then build_torus.
void reset_view(ViewerState& s);

// G or g: inverts the flag and rebuilds the mesh (vertex normals only while
// shading per corner). False for every other key.
bool handle_gouraud_key(ViewerState& s, int32_t key);

// Text mode, the message and a line end; returns to the caller, which goes
// on reading the texture file.
void show_error(RtText message);

}  // namespace torus::gouraud
