// One run's frame bookkeeping, shared by both backends: counts frames,
// writes the listed screenshots and the recording, applies scripted input
// after each frame and switches the machine off after the last one.
//
//   start(t)       @0 events, before the program starts; --record opens
//                  (pc::PowerOff{74}, with a message, when it cannot)
//   frame(kind, t) frame N at time t (virtual or real, us): screenshot N
//                  (if listed), into the recordings, stop if N is the last
//                  frame (throws pc::PowerOff{0}), else the @N events
//   finish(t)      the run has ended at t: recordings are closed; false
//                  when --record's file could not be written whole (one
//                  stopped before its first frame makes no file, and says so)
//                  a screenshot or --record's frame that cannot be written
//                  stops the machine (pc::PowerOff{74}, with a message); the
//                  recording's file is removed then
//   apply_next_group()  the events of the next frame that has any, early
//                  (a headless program waits for input)
//   queue_input(e) input from a window or a page: held until the frame
//                  ends, then delivered after the frame's scripted events
//   deliver_queued_now()  the held input at once (the program waits for it)
//
// With --save-script the session is written as it goes (session_script.h):
// every event delivered, at the frame after which the program could first
// see it; input delivered while the program waits counts to the next frame,
// and input held back then waits for the frame after, so that a headless
// replay (which delivers the next frame's events to a wait) sees the same.
// The file takes each frame's lines at the end of the frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_interface.h"
#include "platform/host/gif_recording.h"
#include "platform/host/run_options.h"
#include "platform/host/session_script.h"
#include "platform/host/session_script_file.h"
#include "platform/pc.h"

namespace pchost {

class Session {
 public:
  explicit Session(const RunOptions& options);

  void attach(pc::PC& pc) { pc_ = &pc; }
  void start(uint64_t time_us);
  void frame(pc::FrameKind kind, uint64_t time_us);
  bool finish(uint64_t time_us);

  // A recording started and stopped by hand (the window's Ctrl+F7), into
  // `path`; the messages on stderr give the file's absolute path.
  bool recording_by_hand() const { return by_hand_.is_open(); }
  void start_recording(const std::string& path, uint64_t time_us);
  void stop_recording(uint64_t time_us);
  bool apply_next_group();
  bool script_exhausted() const { return next_ >= options_.script.size(); }
  void queue_input(const ScriptEvent& event);
  bool deliver_queued_now();
  // The time per frame the script's frame-ms events have set; nothing
  // before the first.
  const std::optional<FrameTime>& scripted_frame_time() const { return scripted_frame_time_; }
  bool saving() const { return !options_.save_script_path.empty(); }
  // A window saving its session: the real time the frame about to be
  // counted took, which its clock has moved on by (a frame-ms event).
  void frame_took(uint64_t us);
  // A present ended at now_us of the host's real time: the time since the
  // last one ended (1 us at least), noted as frame_took and returned for
  // the host's clock to move on by.
  uint64_t present_ended(uint64_t now_us);
  bool has_frame_limit() const { return options_.frames.has_value(); }

  uint64_t frames() const { return frame_count_; }
  // "frames=N seconds=S fps=F", host monotonic clock, first to last frame.
  std::string bench_line() const;

 private:
  void apply_through(uint64_t frame, uint64_t saved_at);
  void apply(const ScriptEvent& event, uint64_t saved_at);
  void start_saving();
  void write_saved();  // pc::PowerOff{74} with a message when it fails
  bool write_saved(std::string& error);
  void write_shot(uint64_t frame, const pc::Screen& screen);
  static bool close(GifRecording& recording, uint64_t time_us);

  const RunOptions& options_;
  pc::PC* pc_ = nullptr;
  size_t next_ = 0;
  uint64_t frame_count_ = 0;
  uint64_t last_present_end_us_ = 0;
  std::optional<std::chrono::steady_clock::time_point> first_frame_, last_frame_;
  bool out_dir_ready_ = false;
  pc::Screen screen_;
  GifRecording recording_;  // --record
  GifRecording by_hand_;
  std::vector<ScriptEvent> queued_;
  uint64_t wait_frame_ = 0;  // input delivered to a wait counts to this frame (0: none)
  std::optional<FrameTime> scripted_frame_time_;
  SessionScript saved_;
  SessionScriptFile saved_file_;
};

// Thrown by the headless backend when the program waits for input that the
// script no longer holds; the runner reports it and exits 124.
struct ScriptExhausted {};

// Thrown by the headless backend without a frame limit once the script has
// held nothing for a minute of virtual time: a viewer polls the keyboard and
// would run for ever. The runner reports it and exits 124.
struct ScriptRanOut {};

// A backend as the runner drives it.
class RunnerHost : public pc::Host {
 public:
  virtual void attach(pc::PC& pc) = 0;
  virtual void finish() = 0;  // the run has ended: end the terminal line
  // The time frames are stamped with: virtual headless, real in a window.
  virtual uint64_t run_time_us() = 0;
};

}  // namespace pchost
