// The viewers' main block and frame loop, bent by a description of the
// viewer: every 32-bit viewer runs this loop, none has a copy of it.
//
// main:   registers; mouse check ("A mouse is required"); mode 101h;
//         palette (TEXTURE.BMP and the shade table, or the viewer's own);
//         run_viewer; mode 3.
// frame:  counters; frame rate; light when the buttons say so; update_view;
//         the wall (shadow and background) or a cleared picture; the
//         torus; present; one key (the viewer's own first, then the table).
#pragma once

#include <array>

#include "rtlib/rt.h"
#include "textured/fill/canvas.h"
#include "textured/texture.h"
#include "viewer/help.h"
#include "viewer/viewer_state.h"

namespace torus {

// What a viewer does when TEXTURE.BMP cannot be opened.
enum class MissingTexture {
  kShowAndWait,  // show_error_and_exit: the message, a key prompt, the end
  kShowAndGoOn,  // show_error, then reading on ends in error 3
};

// What lies behind the torus each frame.
enum class Background {
  kWall,   // draw_shadow and draw_background (in one call of the fillers)
  kClear,  // clear_render_buffer: every pixel 0
};

struct ViewerDescription {
  // The start view: the state's defaults, then build_torus.
  void (*reset_view)(ViewerState& s) = nullptr;
  RtText help_text{};
  CounterRows rows{};
  // Counters of the viewer's own, printed after the three of every viewer.
  void (*print_own_counters)(const ViewerState& s) = nullptr;
  // The motion turns the light while the buttons are left alone (false)
  // or any (true).
  bool light_on_any_button = false;
  // Turns, pans or zooms from the mouse, then transforms the mesh; null:
  // update_view with vertex normals as vertex_normals says.
  void (*update_view)(ViewerState& s) = nullptr;
  Background background = Background::kWall;
  // Draws the faces into the canvas (the textured one: draw_torus).
  void (*draw_torus)(ViewerState& s, const Canvas& canvas) = nullptr;
  // A key of the viewer's own, tested before the key table: true when it took it.
  bool (*own_key)(ViewerState& s, int32_t key) = nullptr;
  // Whether the mesh has vertex normals now (the arrow keys rebuild it so);
  // null: always.
  bool (*vertex_normals)(const ViewerState& s) = nullptr;
  // Whether the state has the vertex-normal arrays at all.
  bool vertex_normal_arrays = true;
  // The palette: from TEXTURE.BMP when textured, with the shade table built
  // by distance; else the viewer's own set_palette.
  bool textured = true;
  MissingTexture missing_texture = MissingTexture::kShowAndWait;
  ColourDistance distance = ColourDistance::kAbsolute;
  void (*set_palette)() = nullptr;
};

// The textured viewer's description.
const ViewerDescription& texture_viewer();

// Text mode, the message, "Press any key to continue...", one key, the end.
[[noreturn]] void show_error_and_exit(RtText message);
// Text mode, the message and a line end; returns.
void show_error(RtText message);

// TEXTURE.BMP into texture, palette and the hardware palette, as the
// viewer says when it is missing; then the shade table.
void load_texture(const ViewerDescription& viewer);

// The main block (globals already created).
void viewer_main(const ViewerDescription& viewer);

// Creates the ViewerState arrays, restores the start view, shows the help
// and runs frames until Esc.
void run_viewer(const ViewerDescription& viewer);

// One frame of the loop; false when Esc ends it.
bool run_frame(const ViewerDescription& viewer, ViewerState& s);

// Every pixel of render_buffer 0.
void clear_render_buffer();

// Copies the whole picture to the screen at kPictureLeftColumn, row 0.
void present_picture();

// What a viewer's start view sets besides the mesh of 13 x 13, the frame
// counter and the axes (1, 0, 0) and (0, 1, 0); the light is made unit
// length.
struct StartView {
  double zoom;
  std::array<int32_t, 3> offset;
  double ambient;
  Vec3 light;
};

// The start view's fields; the caller then builds the mesh.
void set_start_view(ViewerState& s, const StartView& view);

// The textured viewer's start view, then build_torus.
void reset_texture_view(ViewerState& s);

}  // namespace torus
