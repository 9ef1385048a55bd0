// One run's frame bookkeeping, shared by both backends: counts frames,
// writes the listed screenshots, applies scripted input after each frame and
// switches the machine off after the last one.
//
//   start()        @0 events, before the program starts
//   frame(kind)    frame N: screenshot N (if listed), stop if N is the
//                  last frame (throws pc::PowerOff{0}), else the @N events;
//                  a screenshot that cannot be written stops the machine
//                  (pc::PowerOff{74}, with a message)
//   apply_next_group()  the events of the next frame that has any, early
//                  (a headless program waits for input)
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/host/run_options.h"
#include "platform/pc.h"

namespace pchost {

class Session {
 public:
  explicit Session(const RunOptions& options);

  void attach(pc::PC& pc) { pc_ = &pc; }
  void start();
  void frame(pc::FrameKind kind);
  bool apply_next_group();
  bool script_exhausted() const { return next_ >= options_.script.size(); }

  uint64_t frames() const { return frame_count_; }
  // "frames=N seconds=S fps=F", host monotonic clock, first to last frame.
  std::string bench_line() const;

 private:
  void apply_through(uint64_t frame);
  void apply(const ScriptEvent& event);
  void write_shot(uint64_t frame);

  const RunOptions& options_;
  pc::PC* pc_ = nullptr;
  size_t next_ = 0;
  uint64_t frame_count_ = 0;
  std::optional<std::chrono::steady_clock::time_point> first_frame_, last_frame_;
  bool out_dir_ready_ = false;
};

// Thrown by the headless backend when the program waits for input that the
// script no longer holds; the runner reports it and exits 124.
struct ScriptExhausted {};

// A backend as the runner drives it.
class RunnerHost : public pc::Host {
 public:
  virtual void attach(pc::PC& pc) = 0;
  virtual void finish() = 0;  // the run has ended: end the terminal line
};

}  // namespace pchost
