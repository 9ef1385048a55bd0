#include "textured/drawing_threads.h"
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

}  // namespace

void show_error_and_exit(RtText message) {
  rt_set_video_mode(kTextMode);
  rt_write_text(message, kConsole);
  rt_write_text("\r\nPress any key to continue...\r\n"_rt, kConsole);
  rt_read_byte(kKeyboard);
  rt_stop();
}

void present_picture() {
  wait_for_drawing();
  rt_put_image(globals().render_buffer_address, kPictureSize, kPictureSize, 0, 160, kPictureSize);
}

namespace texture {
namespace {

// One frame of the textured viewer; false when Esc ends the loop.
bool run_frame(ViewerState& s) {
  print_counters(s);
  frame_rate_step(s);
  if (mouse_buttons() == 1) steer_light(s);
  update_view(s);
  {
    // The shadow is drawn behind the next steps; nothing drawn outlives
    // them, not even after an error.
    const DrawingDone drawing_done;
    draw_shadow(s, true);
    draw_background(s);
    draw_torus(s);
  }
  present_picture();
  if (rt_key_waiting() == 0) return true;
  switch (handle_key(s, read_key())) {
    case KeyResult::kExit:
      return false;
    case KeyResult::kReset:
      reset_view(s);
      return true;
    case KeyResult::kUnknown:
      beep();
      return true;
    case KeyResult::kDone:
      return true;
  }
  return true;
}

}  // namespace

void reset_view(ViewerState& s) {
  s.sectors = 13;
  s.sections = 13;
  s.zoom = 1.0;
  s.offset = {0, 0, -200};
  s.ambient = 41.0 * 3.0;
  s.frame_count = 0;
  s.axis_x = Vec3{1.0, 0.0, 0.0};
  s.axis_y = Vec3{0.0, 1.0, 0.0};
  s.light = Vec3{-0.3, -0.5, -2.5};
  vec_normalize(s.light);
  build_torus(s);
}

void run_viewer() {
  RtFrame frame;
  ViewerState s;
  create_viewer_arrays(s);
  reset_view(s);
  show_help(texture_help_text());
  while (run_frame(s)) {
  }
}

}  // namespace texture

void texture_main() {
  take_register_block();
  if (mouse_present() != -1) {
    rt_write_text("A mouse is required"_rt, kConsole);
    rt_stop();
  }
  rt_set_video_mode(kVesa640x480x256);
  load_texture();
  build_shade_table();
  texture::run_viewer();
  rt_set_video_mode(kTextMode);
}

}  // namespace torus
