// torus_lightbutton: the material viewer with simpler controls and one flat
// colour per face. The mouse turns the torus, or the light while any button
// is held; there is no pan and no zoom, and no vertex normals.
//
//   buttons held  motion does
//   none          turns the torus (1/500 radian per count)
//   any           turns the light (1/1500 radian per count)
//
// The torus stays centred at view_scale pixels per model unit: its outer
// radius of 160 units is 224 pixels, inside columns and rows 16..464. Its
// faces are filled by the clipping filler, which draws the same picture
// and stays inside the picture whatever the geometry.
//
//   row  help text            counter
//   11   Material [M]         material
#pragma once

#include <cstdint>

#include "textured/fill/canvas.h"
#include "variants/coloured_faces.h"
#include "viewer/vec3.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace torus::lightbutton {

constexpr double kViewScale = 1.4;  // view_scale

// Round to nearest, ties to even, as the checked conversion does but
// without its range check; a value outside 32 bits (never reached here)
// saturates rather than being undefined.
int32_t round_to_int(double value);

// The start view, material 2, then build_torus without vertex normals.
// zoom and offset hold view_scale and no offset: nothing changes them.
void reset_view(ViewerState& s);

// The motion turns the axes in every frame; then the vertices (scaled by
// view_scale, no offset) and the face normals into view space.
void update_view(ViewerState& s);

// The colour of face (i, j) with view normal n: the lit materials from the
// face normal, the pattern otherwise.
int32_t face_colour(int32_t material, double ambient, const Vec3& light, const Vec3& normal, int32_t i,
                    int32_t j);

// The colours draw_torus fills the faces of order with: every face's level
// rounded at once (rt_reals_to_ints, the same as round_to_int inside the
// range) where none is out of range or flagged, else flat_colours_plain,
// its reference: face_colour face by face, in drawing order.
void flat_colours(const ViewerState& s, const FaceOrder& order, FaceColours& out);
void flat_colours_plain(const ViewerState& s, const FaceOrder& order, FaceColours& out);

void draw_torus(ViewerState& s, const Canvas& canvas);

const ViewerDescription& viewer();

}  // namespace torus::lightbutton
