// The frame loop of the three variants and what each one draws. A variant
// is the textured viewer's loop with the picture cleared in place of the
// wall, its own counter rows, a key of its own tested before the others,
// and its own way of filling the faces.
//
//   step  gouraud                    material                light button
//   1     counters 5 7 9, 13 flag    5 7 9, 13 material      3 5 7, 11 material
//   2     frame rate on row 11       11                      9
//   3     buttons 1: steer light     buttons 1               any button
//   4     update_view                update_view             turn, scale 1.4
//   5     clear_render_buffer
//   6     textured faces, shade      colour per corner       one colour per face
//         per corner or per face
//   7     present
//   8     G, then the core keys      M, then the core keys   M, then the core keys
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace torus {

enum class Variant { kGouraud, kMaterial, kLightButton };

// Sets all 230400 bytes of render_buffer to 0.
void clear_render_buffer();

// The faces turned towards the viewer, in drawing order, filled as the
// variant fills them.
void draw_gouraud_torus(ViewerState& s, int32_t gouraud);
void draw_material_torus(ViewerState& s, int32_t material);
void draw_lightbutton_torus(ViewerState& s, int32_t material);

// Creates the ViewerState arrays, restores the start view, shows the help
// and runs frames until Esc.
void run_variant_viewer(Variant variant);

// The variants' main blocks (globals already created).
void gouraud_main();
void material_main();
void lightbutton_main();

}  // namespace torus
