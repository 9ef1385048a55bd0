// The viewer's entry points: the program's main block, its frame loop and the
// error screen that ends it.
#pragma once

#include "rtlib/rt.h"
#include "viewer/viewer_state.h"

namespace torus {

// Text mode, the message, "Press any key to continue...", one key, the end.
[[noreturn]] void show_error_and_exit(RtText message);

// The textured viewer's main block (globals already created).
void texture_main();

// Copies the whole picture to the screen at column 160, row 0.
void present_picture();

// The textured viewer's own start view and frame loop (each viewer has its own).
namespace texture {

// The start view, then build_torus.
void reset_view(ViewerState& s);

// Creates the ViewerState arrays, shows the help and runs frames until Esc.
void run_viewer();

}  // namespace texture

}  // namespace torus
