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
//               while the pointer is locked, buttons) and its buttons:
//               pause, screenshot (an indexed PNG download), stop
//   sound       BEL beeps and the speaker tone, through Web Audio
//
// The page's side is web/torus_page.js.
#pragma once

#include <optional>
#include <string_view>

namespace pchost {

struct BrowserPacing {
  enum class Mode { Display, None, Rate } mode = Mode::Display;
  double hz = 0.0;  // Rate
};

// "display" (or empty), "none", or a rate in Hz (1..1000); nothing when
// malformed.
std::optional<BrowserPacing> parse_browser_pacing(std::string_view text);

// The pacing of the next browser host made.
void set_browser_pacing(BrowserPacing pacing);

}  // namespace pchost
