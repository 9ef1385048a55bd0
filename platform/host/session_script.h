// A session written as the script that replays it, line by line, as the
// run goes: what the emulated PC received (keystrokes as `key NAME` where a
// name gives the same scan code and character, else `keycode`; mouse
// motion; button changes; the frame time wherever it changes), each at the
// frame after which the program could first see it.
//
//   header(h)            comment lines: program, options, texture, date
//   add(frame, event)    one event of a frame (any frame order is valid:
//                        a reader sorts by frame and keeps file order)
//   frame_time(frame, t) a frame-ms event when t differs from the time in
//                        effect (1000/60 at first, as a headless run starts)
//   ended(frames)        a comment with the number of frames the run showed
//   take()               the lines made since the last take, for the host
//                        to store (a file flushed frame by frame, a page)
//
// Nothing here touches a file, so the window and the page share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/frame_time.h"
#include "platform/host/script.h"

namespace pchost {

struct SessionHeader {
  std::string program;
  std::vector<std::string> options;       // those that change the run: "--no-fpu", "--memory 123"
  std::string texture;                    // the texture file the run reads; empty: none
  std::optional<uint64_t> texture_bytes;  // its size; nothing when it is not there
  std::string saved_at;                   // the date, "2027-01-01 18:00:04 UTC"
};

class SessionScript {
 public:
  explicit SessionScript(FrameTime start = FrameTime{}) : frame_time_(start) {}

  void header(const SessionHeader& header);
  void add(uint64_t frame, const ScriptEvent& event);
  void frame_time(uint64_t frame, FrameTime time);
  void ended(uint64_t frames);

  std::string take();
  uint64_t bytes_made() const { return bytes_made_; }

 private:
  void line(uint64_t frame, const std::string& command);

  FrameTime frame_time_;
  std::string pending_;
  uint64_t bytes_made_ = 0;
};

}  // namespace pchost
