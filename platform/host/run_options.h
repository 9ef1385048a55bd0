// What a run of a program on the emulated PC is told: window or headless,
// input script, frame limit, screenshots, machine equipment, virtual time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/frame_time.h"
#include "platform/host/script.h"
#include "platform/machine.h"

namespace pchost {

// Frames to screenshot: numbers and ranges, or every frame.
struct ShotList {
  bool all = false;
  struct Range {
    uint64_t first, last;
  };
  std::vector<Range> ranges;

  bool contains(uint64_t frame) const;
  bool empty() const { return !all && ranges.empty(); }
  void add(const ShotList& more);
};

// "1,5,10-20" or "all"; nullopt when malformed (frames count from 1).
std::optional<ShotList> parse_shot_list(std::string_view text);

// How the window paces presents: each one waits for the display's next
// refresh (vsync where the driver paces it, else a timer at the display's
// rate), a fixed rate, or not at all.
enum class Pacing { Display, Fixed, None };

struct RunOptions {
  std::string title = "torus";  // window title: the program's name
  bool headless = false;
  Script script;                   // already parsed
  std::optional<uint64_t> frames;  // stop after this frame
  ShotList shots;
  std::string out_dir = ".";
  bool no_mouse = false;
  bool no_fpu = false;
  std::optional<uint32_t> memory_bytes;  // default: the machine's default
  FrameTime frame_time;
  bool bench = false;
  bool integer_scaling = true;  // window: whole multiples of the screen size
  Pacing pacing = Pacing::Display;
  double pace_hz = 0.0;  // Pacing::Fixed
  int scale = 0;         // window: starting scale, 0 = as large as fits
  bool fullscreen = false;
  std::string record_path;   // an animated GIF of the run; empty: none
  std::string capture_dir;   // window captures; empty: capture/ in the current directory
  std::string texture_file;  // serves TEXTURE.BMP of the current directory; empty: none
  bool reads_texture = false;    // the program reads TEXTURE.BMP (the saved session names it)
  std::string save_script_path;  // the session as a script that replays it; empty: none
  bool replay = false;           // the page: the script's input only, the page's own ignored

  pc::MachineConfig machine_config() const;
};

}  // namespace pchost
