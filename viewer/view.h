// Orientation, pan, zoom and light from the mouse; the transformation of the
// mesh into integer view coordinates and view-space normals; the lighting
// rule. View space: x right, y down (pixels from the picture centre), z away
// from the viewer.
#pragma once

#include <cstdint>

#include "textured/fill/canvas.h"
#include "viewer/controls.h"
#include "viewer/viewer_state.h"

namespace torus {

// The picture on the 640 x 480 screen: kPictureSize square, right of the
// help's columns. View x and y count from its centre, which is where the
// fillers' offsets put a polygon's (0, 0).
constexpr int32_t kPictureLeftColumn = 160;
constexpr int32_t kPictureCentre = kPictureSize / 2;  // its centre row and column
static_assert(kPictureLeftColumn + kPictureSize == 640, "the picture ends at the screen's right edge");

constexpr double kTorusTurnCounts = 500.0;  // mouse counts per radian
constexpr double kLightTurnCounts = 1500.0;
constexpr double kZoomCounts = 1000.0;  // counts per unit of zoom
constexpr double kBrightestShade = 189.0;

// One frame's mouse input applied to the view: buttons 2 pan, 3 zoom,
// otherwise the motion turns the axes.
void apply_mouse(ViewerState& s, int32_t buttons, const MouseMotion& motion);

// Turns, pans or zooms from the mouse, then transforms the whole mesh.
void update_view(ViewerState& s, bool vertex_normals = true);
// Vertices into screen_point, normals into face_normal_view and (when
// vertex_normals) vertex_normal_view.
// The points are converted a row at a time where nothing in the row
// raises an error (rt_reals_to_ints), else one coordinate at a time:
// transform_points_plain is the reference of its points.
void transform_mesh(ViewerState& s, bool vertex_normals = true);
// Vertices into screen_point, each coordinate converted and offset by
// view_coordinate in turn.
void transform_points_plain(ViewerState& s);

// The mouse motion turns the light (view space, not renormalised).
void steer_light(ViewerState& s);
void turn_light(ViewerState& s, const MouseMotion& motion);

// The real the lighting rule rounds to a shade row: with d = normal . light
// (0 when below 0), ((189 - ambient) * d) + ambient.
inline double lighting_level(double ambient, const Vec3& light, const Vec3& normal) {
  double d = vec_dot(normal, light);
  if (d < 0.0) d = 0.0;
  return ((kBrightestShade - ambient) * d) + ambient;
}

// Shade row 0..189 for a unit view normal.
int32_t shade(const ViewerState& s, const Vec3& normal);

// offset + round(value) as a view coordinate; error 9 when it leaves 32 bits.
int32_t view_coordinate(int32_t offset, double value);

}  // namespace torus
