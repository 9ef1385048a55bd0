// The headless backend: no window, virtual time, input only from the script.
//
//   now_us          virtual time: 0 at power-on, + frame time per present
//                   (--frame-ms, then the script's frame-ms events),
//                   + whatever busy polling adds (advance_us)
//   frame           the session's frame (screenshot, stop, scripted input);
//                   without a frame limit, a minute of virtual time after
//                   the script's last event: throws ScriptRanOut
//   wait_for_input  the events of the next scripted frame that has any;
//                   none left: throws ScriptExhausted
//   poll_input      nothing to do: input arrives only at frames
//   speaker, beep   silent, counted
//   console_out     mirrored to stdout
//   SIGINT, SIGTERM, switch the machine off at the next frame or input
//   SIGHUP          (stop_signals.h)
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/host/console_mirror.h"
#include "platform/host/session.h"
#include "platform/host/stop_signals.h"

namespace pchost {

// Virtual time a run without a frame limit goes on once the script is done.
constexpr uint64_t kRunOnAfterScriptUs = 60'000'000;

class HeadlessHost : public RunnerHost {
 public:
  HeadlessHost(Session& session, FrameTime frame_time, std::FILE* console = stdout);

  void attach(pc::PC& pc) override { session_.attach(pc); }
  void finish() override { console_.finish(); }
  uint64_t run_time_us() override { return now_us_; }

  uint64_t now_us() override { return now_us_; }
  void advance_us(uint64_t us) override { now_us_ += us; }
  void frame(pc::Machine& machine, pc::FrameKind kind) override;
  void wait_for_input(pc::Machine& machine) override;
  void poll_input(pc::Machine&) override { StopSignals::check(session_.frames()); }
  void speaker(double frequency_hz) override;
  void beep() override { ++beeps_; }
  void console_out(uint8_t character) override { console_.put(character); }

  uint64_t beeps() const { return beeps_; }
  uint64_t tones() const { return tones_; }  // times the speaker was switched on

 private:
  Session& session_;
  StopSignals stop_signals_;
  FrameClock frame_clock_;
  ConsoleMirror console_;
  uint64_t now_us_ = 0;
  std::optional<uint64_t> script_done_us_;  // when the last scripted event was applied
  uint64_t beeps_ = 0;
  uint64_t tones_ = 0;
  double frequency_hz_ = 0.0;
};

}  // namespace pchost
