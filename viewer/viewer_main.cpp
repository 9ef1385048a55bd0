/*
 * Drives a viewer from program start to Esc, with a ViewerDescription supplying the parts that
 * differ between viewers. viewer_main prepares the mouse, video mode and palette, then hands over
 * to run_viewer, which owns the ViewerState and repeats run_frame until that returns false. The
 * state carries the view from one frame to the next, while the picture is drawn in the render
 * buffer of globals() and then copied to the screen.
 */
#include <cstring>

#include "textured/fill/fill_batch.h"
#include "textured/texture.h"
#include "viewer/controls.h"
#include "viewer/faces.h"
#include "viewer/globals.h"
#include "viewer/help.h"
#include "viewer/mesh.h"
#include "viewer/shadow.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace torus {
namespace {

constexpr int32_t kVesa640x480x256 = 0x101, kTextMode = 3;
constexpr Channel kConsole = 0, kKeyboard = 1;

bool has_vertex_normals(const ViewerDescription& viewer, const ViewerState& s) {
  return viewer.vertex_normals == nullptr || viewer.vertex_normals(s);
}

}  // namespace

void show_error_and_exit(RtText message) {
  rt_set_video_mode(kTextMode);
  rt_write_text(message, kConsole);
  rt_write_text("\r\nPress any key to continue...\r\n"_rt, kConsole);
  rt_read_byte(kKeyboard);
  rt_stop();
}

void show_error(RtText message) {
  rt_set_video_mode(kTextMode);
  rt_write_text(message, kConsole);
  rt_write_newline(kConsole);
}

void load_texture(const ViewerDescription& viewer) {
  Globals& g = globals();
  const TextureFile file = open_texture_file();
  if (!file.found) {
    // show_error_and_exit does not return, so only kShowAndGoOn gets to show_error and then to
    // read_texture with a file that was not found.
    if (viewer.missing_texture == MissingTexture::kShowAndWait) show_error_and_exit(texture_not_found_text());
    show_error(texture_not_found_text());
  }
  read_texture(file, g.texture, g.palette);
}

void clear_render_buffer() {
  std::memset(globals().render_buffer, 0, kPictureSize * kPictureSize);
}

void present_picture() {
  rt_put_image(globals().render_buffer_address, kPictureSize, kPictureSize, 0, kPictureLeftColumn,
               kPictureSize);
}

bool run_frame(const ViewerDescription& viewer, ViewerState& s) {
  print_counters(s, viewer.rows);
  if (viewer.print_own_counters != nullptr) viewer.print_own_counters(s);
  frame_rate_step(s, viewer.rows.frame_rate);
  const int32_t buttons = mouse_buttons();
  // With light_on_any_button false only the value 1 steers the light; with it true 2 and 3 do too,
  // and the shared update_view still pans or zooms in the same frame.
  if (viewer.light_on_any_button ? buttons != 0 : buttons == 1) steer_light(s);
  if (viewer.update_view != nullptr)
    viewer.update_view(s);
  else
    update_view(s, has_vertex_normals(viewer, s));
  const Canvas canvas = globals().canvas();
  begin_frame();
  if (viewer.background == Background::kWall)
    draw_wall(s, canvas);
  else
    clear_render_buffer();
  viewer.draw_torus(s, canvas);
  end_frame();
  present_picture();
  if (rt_key_waiting() == 0) return true;
  const int32_t key = read_key();
  // A key taken here does not reach handle_key, so an own_key that takes Esc keeps the loop
  // running.
  if (viewer.own_key != nullptr && viewer.own_key(s, key)) return true;
  switch (handle_key(s, key, has_vertex_normals(viewer, s))) {
    case KeyResult::kExit:
      return false;
    case KeyResult::kReset:
      viewer.reset_view(s);
      return true;
    case KeyResult::kUnknown:
      beep();
      return true;
    case KeyResult::kDone:
      return true;
  }
  return true;
}

void run_viewer(const ViewerDescription& viewer) {
  // Declared before the state, so the views in s are destroyed before the frame that releases
  // their arrays.
  RtFrame frame;
  ViewerState s;
  create_viewer_arrays(s, viewer.vertex_normal_arrays);
  // Grid cell pointers are null until create_viewer_arrays binds them, so building the mesh has to
  // come after it.
  viewer.reset_view(s);
  show_help(viewer.help_text, viewer.rows);
  while (run_frame(viewer, s)) {
  }
}

void viewer_main(const ViewerDescription& viewer) {
  take_register_block();
  if (mouse_present() != -1) {
    rt_write_text("A mouse is required"_rt, kConsole);
    rt_stop();
  }
  rt_set_video_mode(kVesa640x480x256);
  if (viewer.textured) {
    load_texture(viewer);
    Globals& g = globals();
    build_shade_table(g.palette, g.shade_table, viewer.distance);
  } else if (viewer.set_palette != nullptr) {
    viewer.set_palette();
  }
  run_viewer(viewer);
  rt_set_video_mode(kTextMode);
}

// axis_z is left alone: apply_mouse takes it as the cross product of the other two axes before the
// mesh is transformed.
void set_start_view(ViewerState& s, const StartView& view) {
  s.sectors = 13;
  s.sections = 13;
  s.zoom = view.zoom;
  s.offset = view.offset;
  s.ambient = view.ambient;
  s.frame_count = 0;
  s.axis_x = Vec3{1.0, 0.0, 0.0};
  s.axis_y = Vec3{0.0, 1.0, 0.0};
  s.light = view.light;
  vec_normalize(s.light);
}

void reset_texture_view(ViewerState& s) {
  // Ambient is 123, so shades run from 123 for a normal turned from the light to (189 - 123) * 1 +
  // 123 = 189 for one along it. The offset of -200 brings the torus nearer, as z points away from
  // the viewer.
  set_start_view(s, StartView{1.0, {0, 0, -200}, 41.0 * 3.0, Vec3{-0.3, -0.5, -2.5}});
  build_torus(s);
}

const ViewerDescription& texture_viewer() {
  static const ViewerDescription viewer = [] {
    ViewerDescription v;
    v.reset_view = reset_texture_view;
    v.help_text = texture_help_text();
    v.background = Background::kWall;
    v.draw_torus = draw_torus;
    return v;
  }();
  return viewer;
}

}  // namespace torus
