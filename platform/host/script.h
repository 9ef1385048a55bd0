// Input scripts: one event per line, `@FRAME COMMAND ARGS...`, `#` starts a
// comment, blank lines are ignored.
//
//   key NAME [xN]       keystroke(s) into the BIOS keyboard buffer (N decimal)
//   keycode SCAN CHAR   a raw keystroke (decimal or 0x hex, 0..255)
//   move DX DY          mouse motion counts (right and down positive)
//   buttons MASK        mouse buttons held from now on (bit 0 left, 1 right)
//   frame-ms MS         headless: virtual time per frame from the next one on
//
// An event @N (N decimal) takes effect right after frame N has been
// presented (@0: before the program starts); events of one frame keep their
// file order. A line holds at most kMaxScriptLineBytes bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/frame_time.h"
#include "platform/host/keys.h"

namespace pchost {

struct ScriptEvent {
  enum class Type { Key, Move, Buttons, FrameMs };
  uint64_t frame = 0;
  Type type = Type::Key;
  KeyStroke key;           // Key
  uint32_t repeat = 1;     // Key: how many times
  int32_t dx = 0, dy = 0;  // Move
  uint32_t buttons = 0;    // Buttons
  FrameTime frame_time;    // FrameMs
  int line = 0;            // where it was written
};

// Events sorted by frame, file order within a frame.
using Script = std::vector<ScriptEvent>;

struct ScriptError : std::runtime_error {
  ScriptError(int line_number, const std::string& message)
      : std::runtime_error("line " + std::to_string(line_number) + ": " + message), line(line_number) {}
  int line;
};

constexpr size_t kMaxScriptLineBytes = size_t{4} << 20;

// Throws ScriptError naming the first bad line.
Script parse_script(std::string_view text);

// A word from a script or the command line as a message shows it: in single
// quotes, at most 40 characters ("..." after them when there are more), NUL
// and other control bytes and bytes above 7Eh written as \xNN.
std::string quote_word(std::string_view word);

}  // namespace pchost
