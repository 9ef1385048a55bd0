/*
 * Runs one frame loop for three torus viewers, switching on the variant for the counters, shading,
 * keys and reset. Each main block enters graphics mode, prepares its palette or texture, runs the
 * loop until Esc and returns to text mode. A frame prints the counters, applies the mouse, updates
 * the view, clears, draws and presents the picture, then takes at most one key. The draw functions
 * share a walk over the depth-sorted face list.
 */
#include "variants/variant_viewer.h"

#include <cstring>

#include "textured/colour_fill.h"
#include "textured/drawing_threads.h"
#include "textured/fill_polygon.h"
#include "textured/texture.h"
#include "variants/gouraud.h"
#include "variants/help_texts.h"
#include "variants/lightbutton.h"
#include "variants/material.h"
#include "viewer/controls.h"
#include "viewer/faces.h"
#include "viewer/globals.h"
#include "viewer/help.h"
#include "viewer/mesh.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace torus {
namespace {

constexpr int32_t kVesa640x480x256 = 0x101, kTextMode = 3;
constexpr Channel kConsole = 0;

// Calls face(i, j) for each face turned towards the viewer, far to near.
template <typename Face>
void for_each_drawn_face(ViewerState& s, const Face& face) {
  // The sort uses the depths now in screen_point, so the view must be up to date before a draw
  // function is called.
  build_face_list(s);
  for (int32_t f = 0; f < s.face_count; ++f) {
    const int32_t id = s.face_id.get(f);
    // An id is j * 256 + i: 517 gives i = 5 and j = 2.
    const int32_t i = id % 256, j = id / 256;
    // Written as a negated test so that an edge-on face, with z equal to 0, is skipped too.
    if (!(s.face_normal_view.get(i, j).z < 0.0)) continue;
    face(i, j);
  }
}

// The corner points of face (i, j).
PointList face_points(const ViewerState& s, int32_t i, int32_t j) {
  PointList points{};
  // Slot 0 holds the corner count and the x, y pairs follow: corner 3 goes to slots 7 and 8.
  points[0] = 4;
  for (size_t k = 0; k < 4; ++k) {
    const ScreenPoint p = s.screen_point.get(i + kCornerDi[k], j + kCornerDj[k]);
    points[2 * k + 1] = p.x;
    points[2 * k + 2] = p.y;
  }
  return points;
}

struct Layout {
  CounterRows rows;
  RtText help;
};

Layout layout_of(Variant v) {
  switch (v) {
    case Variant::kGouraud:
      return {kGouraudRows, gouraud_help_text()};
    case Variant::kMaterial:
      return {kMaterialRows, material_help_text()};
    case Variant::kLightButton:
      return {kLightButtonRows, lightbutton_help_text()};
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return {kMaterialRows, material_help_text()};
}

// The material number lives here, while the Gouraud flag is kept in its own namespace and read
// through gouraud::gouraud().
struct VariantState {
  Variant variant;
  ViewerState s;
  int32_t material = 0;
};

void reset(VariantState& v) {
  switch (v.variant) {
    case Variant::kGouraud:
      return gouraud::reset_view(v.s);
    case Variant::kMaterial:
      return material::reset_view(v.s, v.material);
    case Variant::kLightButton:
      return lightbutton::reset_view(v.s, v.material);
  }
}

// One frame; false when Esc ends the loop.
bool run_frame(VariantState& v, const Layout& layout) {
  ViewerState& s = v.s;
  const bool gouraud_viewer = v.variant == Variant::kGouraud;
  const bool light_button = v.variant == Variant::kLightButton;
  print_counter(layout.rows.sectors, s.sectors);
  print_counter(layout.rows.sections, s.sections);
  // The + and - keys move ambient by 3, so the counter moves by 1; the upper limit of 189 shows as
  // 63.
  print_counter(layout.rows.ambient, rt_real_to_int(s.ambient / 3.0));
  print_counter(layout.rows.mode, gouraud_viewer ? (gouraud::gouraud() != 0 ? 1 : 0) : v.material);
  frame_rate_step(s, layout.rows.frame_rate);
  const int32_t buttons = mouse_buttons();
  // With both buttons down the mask is 3, which steers the light only in the light button viewer.
  if (light_button ? buttons != 0 : buttons == 1) steer_light(s);
  // Vertex normals are asked for only where the drawing reads them: the light button viewer shades
  // from face normals alone, and so does the Gouraud viewer while its flag is 0.
  const bool vertex_normals = gouraud_viewer ? gouraud::gouraud() != 0 : !light_button;
  if (light_button)
    lightbutton::update_view(s);
  else
    update_view(s, vertex_normals);
  clear_render_buffer();
  switch (v.variant) {
    case Variant::kGouraud:
      draw_gouraud_torus(s, gouraud::gouraud());
      break;
    case Variant::kMaterial:
      draw_material_torus(s, v.material);
      break;
    case Variant::kLightButton:
      draw_lightbutton_torus(s, v.material);
      break;
  }
  present_picture();
  // read_key waits for a key, so without this test the animation would stop until one is pressed.
  if (rt_key_waiting() == 0) return true;
  const int32_t key = read_key();
  // A key taken by the variant's own handler never reaches the common key table.
  if (gouraud_viewer ? gouraud::handle_gouraud_key(s, key) : material::handle_material_key(v.material, key))
    return true;
  switch (handle_key(s, key, gouraud_viewer ? gouraud::gouraud() != 0 : !light_button)) {
    case KeyResult::kExit:
      return false;
    case KeyResult::kReset:
      reset(v);
      return true;
    case KeyResult::kUnknown:
      beep();
      return true;
    case KeyResult::kDone:
      return true;
  }
  return true;
}

// Main's steps before the viewer: the mouse check and the mode.
void start_graphics() {
  // Must precede the mouse check, because regs() asserts that the block has been taken.
  take_register_block();
  // The driver reports an installed mouse as FFFFh, which arrives here sign-extended as -1. The
  // check comes before the mode change, so the message is not written in the graphics mode.
  if (mouse_present() != -1) {
    rt_write_text("A mouse is required"_rt, kConsole);
    rt_stop();
  }
  rt_set_video_mode(kVesa640x480x256);
}

}  // namespace

void clear_render_buffer() {
  // The wait comes first so that drawing still under way cannot write over the cleared bytes.
  wait_for_drawing();
  std::memset(globals().render_buffer, 0, kPictureSize * kPictureSize);
}

void draw_gouraud_torus(ViewerState& s, int32_t gouraud) {
  for_each_drawn_face(s, [&](int32_t i, int32_t j) {
    CornerShades shades{};
    TexCoordList texcoords{};
    for (size_t k = 0; k < 4; ++k) {
      const int32_t ci = i + kCornerDi[k], cj = j + kCornerDj[k];
      texcoords[2 * k + 1] = texture_u(ci, s.sectors);
      texcoords[2 * k + 2] = texture_v(cj, s.sections);
    }
    // With the flag at 0 the vertex normals are left unread, as run_frame does not ask update_view
    // for them then.
    if (gouraud != 0) {
      for (size_t k = 0; k < 4; ++k)
        shades[k] = shade(s, s.vertex_normal_view.get(i + kCornerDi[k], j + kCornerDj[k]));
    } else {
      shades.fill(shade(s, s.face_normal_view.get(i, j)));  // one shade row across the face
    }
    fill_polygon(240, 240, face_points(s, i, j), shades, &texcoords);
  });
}

void draw_material_torus(ViewerState& s, int32_t material) {
  for_each_drawn_face(s, [&](int32_t i, int32_t j) {
    CornerColours colours{};
    for (size_t k = 0; k < 4; ++k) {
      const Vec3 n = s.vertex_normal_view.get(i + kCornerDi[k], j + kCornerDj[k]);
      // A lit material gets a ramp index for each corner from that corner's normal. A pattern
      // colour depends only on i and j, so all four corners agree and the face comes out in one
      // colour.
      colours[k] =
          material::is_lit(material)
              ? material::kRampFirst + rt_real_to_int(material::lit_level(material, s.ambient, s.light, n))
              : material::pattern_colour(i, j);
    }
    fill_colour_polygon(240, 240, face_points(s, i, j), colours);
  });
}

void draw_lightbutton_torus(ViewerState& s, int32_t material) {
  for_each_drawn_face(s, [&](int32_t i, int32_t j) {
    const int32_t colour =
        lightbutton::face_colour(material, s.ambient, s.light, s.face_normal_view.get(i, j), i, j);
    fill_flat_polygon(240, 240, face_points(s, i, j), colour);
  });
}

void run_variant_viewer(Variant variant) {
  RtFrame frame;
  VariantState v{variant, {}, 0};
  // The arrays are created before reset, which works on the same state and also runs again on
  // Enter.
  create_viewer_arrays(v.s);
  reset(v);
  const Layout layout = layout_of(variant);
  show_help(layout.help, layout.rows.sectors);
  while (run_frame(v, layout)) {
  }
}

void gouraud_main() {
  start_graphics();
  load_texture(gouraud::show_error);
  build_shade_table(ColourDistance::kSquared);
  run_variant_viewer(Variant::kGouraud);
  rt_set_video_mode(kTextMode);
}

void material_main() {
  start_graphics();
  material::set_material_palette();
  run_variant_viewer(Variant::kMaterial);
  rt_set_video_mode(kTextMode);
}

// Uses the same palette setup as material_main; the variant passed on selects flat faces and the
// other counter rows.
void lightbutton_main() {
  start_graphics();
  material::set_material_palette();
  run_variant_viewer(Variant::kLightButton);
  rt_set_video_mode(kTextMode);
}

}  // namespace torus
