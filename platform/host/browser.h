// The browser backend (WebAssembly build only): the emulated PC in the
// page's canvas, behind the same interface as the SDL window
// (make_window_host in sdl_window.h).
//
//   picture     the current video mode through the DAC, converted to RGBA
//               here and copied once into the canvas
//   pacing      display: each present shows the frame and waits for the
//               browser's next animation frame; none: frames as fast as
//               they come, shown and handed back to the browser about once
//               a display refresh; HZ: each present waits for its slot
//   input       the page's queue (keys by KeyboardEvent.code, mouse motion
//               while the pointer is locked, buttons), held until the frame
//               ends as a window saving its session holds it, and its
//               buttons: pause, screenshot (an indexed PNG download), stop
//   clock       the session's: it moves on once a present by the real time
//               the frame took (the saved session's frame-ms), by busy
//               reads in between; retraces are held back to real time
//   replay      a script (--script): its events at their frames and its
//               frame times, as a headless run takes them, shown at the
//               script's pace where the display is quicker; the page's
//               keys and mouse are ignored
//   session     with --save-script FILE, written frame by frame into the
//               module's file system, for the page to download
//   sound       BEL beeps and the speaker tone, through Web Audio
//
// The page's side is web/torus_page.js.
#pragma once

#include <optional>
#include <string_view>

#include "platform/host/run_options.h"

namespace pchost {

// The page's pacing setting: "display" (or empty), "none", or a rate in Hz
// (1..1000); nothing when malformed.
struct PageCadence {
  Pacing pacing = Pacing::Display;
  double hz = 0.0;  // Pacing::Fixed
};
std::optional<PageCadence> parse_page_pacing(std::string_view text);

}  // namespace pchost
