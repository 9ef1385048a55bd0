// The window backend: the emulated PC in an SDL2 window for people.
//
//   picture     the current video mode through the DAC, integer-scaled with
//               the aspect kept, letterboxed, nearest filtering
//   pacing      by default each frame is shown and waits for the display's
//               next refresh (vsync when the driver paces it, else a timer
//               at the display's rate; an unchanged frame is not presented
//               again); --pace HZ a fixed rate; --pace none: never held
//               back, the picture refreshed about every 16 ms at host calls
//   keyboard    host key positions -> PC scan codes and characters (sdl_keys.h),
//               with key repeat, into the BIOS buffer
//   mouse       motion (1 count per pixel, relative while captured) and the
//               left/right buttons into the mouse driver
//   input       reaches the PC between frames, as a headless run's does,
//               or at once when the program waits for it (a script's next
//               events first)
//   clock       real time; while a session is saved (--save-script) the
//               session's: it moves on once a frame by the real time the
//               frame took, and by what busy reads add, as headless time
//               does, and the saved script holds those times (frame-ms)
//   replay      a script with frame-ms events shows each frame that long
//   host keys   Alt+Enter fullscreen, Ctrl+F5 screenshot and Ctrl+F7 start/
//               stop a GIF recording into capture/ (absolute paths printed),
//               Ctrl+F10 capture/release the mouse (middle click releases),
//               Ctrl+F9 quit, Alt+Pause pause; they never reach the PC
//   sound       BEL beeps and the speaker tone
//   ending      window closed, Ctrl+F9, SIGINT, SIGTERM or SIGHUP:
//               pc::PowerOff{0} at the next host call (a recording is
//               finished)
//
// This header is free of SDL; SDL lives in sdl_window.cpp, sdl_keys.cpp and
// sdl_audio.cpp.
#pragma once

#include <memory>
#include <stdexcept>

#include "platform/host/run_options.h"
#include "platform/host/session.h"

namespace pchost {

// SDL could not give us a window (no display, no video driver, or only its
// invisible fallback drivers not asked for by name).
struct WindowUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws WindowUnavailable.
std::unique_ptr<RunnerHost> make_window_host(Session& session, const RunOptions& options);

// Where a picture goes in the drawable area: centred, the aspect kept, by
// whole multiples when `integer` and the picture fits at least once.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};
Placement place_picture(int area_width, int area_height, int picture_width, int picture_height, bool integer);

}  // namespace pchost
