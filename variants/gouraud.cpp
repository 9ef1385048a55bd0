/*
 * Runs a viewer from one file-level flag that decides both how the mesh is built and how the faces
 * are shaded. Reset and the G key change the flag and then rebuild the mesh, so that both agree
 * when the next frame is drawn.
 */
#include "variants/gouraud.h"

#include "variants/help_texts.h"
#include "viewer/faces.h"
#include "viewer/mesh.h"

namespace torus::gouraud {
namespace {

int32_t g_gouraud = -1;

bool has_vertex_normals(const ViewerState&) {
  return g_gouraud != 0;
}

void print_flag(const ViewerState&) {
  print_counter(kSwitchRow, g_gouraud != 0 ? 1 : 0);
}

}  // namespace

int32_t gouraud() {
  return g_gouraud;
}

// Only stores the flag; unlike the key handler it leaves the mesh as built.
void set_gouraud(int32_t value) {
  g_gouraud = value;
}

void reset_view(ViewerState& s) {
  // The ambient is 39 * 3 = 117, which the counter shows as 39.
  set_start_view(s, StartView{1.4, {0, 0, 0}, 39.0 * 3.0, Vec3{-0.5, -1.0, -1.0}});
  g_gouraud = -1;
  build_torus(s, g_gouraud != 0);
}

bool handle_gouraud_key(ViewerState& s, int32_t key) {
  if (key != kKeyG && key != kKeyLowerG) return false;
  // The complement swaps -1 and 0.
  g_gouraud = ~g_gouraud;
  build_torus(s, g_gouraud != 0);
  return true;
}

void draw_torus(ViewerState& s, const Canvas& canvas) {
  torus::draw_torus(s, canvas, g_gouraud != 0 ? FaceShading::kPerCorner : FaceShading::kPerFace);
}

const ViewerDescription& viewer() {
  static const ViewerDescription description = [] {
    ViewerDescription v;
    v.reset_view = reset_view;
    v.help_text = gouraud_help_text();
    v.print_own_counters = print_flag;
    v.background = Background::kClear;
    v.draw_torus = draw_torus;
    v.own_key = handle_gouraud_key;
    v.vertex_normals = has_vertex_normals;
    v.missing_texture = MissingTexture::kShowAndGoOn;
    v.distance = ColourDistance::kSquared;
    return v;
  }();
  return description;
}

}  // namespace torus::gouraud
