// How a run meets the signals of its host process.
//
//   SIGINT, SIGTERM,  noted by one handler, for the headless and the window
//   SIGHUP            backends alike; the backend switches the machine off
//                     at its next call (headless: its next frame or input
//                     poll, a screenshot being written finished first; the
//                     runner says so and exits 128 + the signal: 130, 143,
//                     129). A second one, if the program is stuck, ends the
//                     process at once.
//   SIGPIPE           headless: ignored; a write to a closed pipe fails
//                     instead, and the console mirror ends the run (74)
//   SIGXFSZ           headless: ignored; a write past the file size limit
//                     fails like a full disk instead of killing the process
#pragma once

#include <array>
#include <csignal>
#include <cstdint>

namespace pchost {

// The signal noted (0: none yet).
int stop_signal_received();

// The stop handler on SIGINT, SIGTERM and SIGHUP while it lives (a signal
// before it is forgotten); the handlers before come back after.
class StopHandlers {
 public:
  StopHandlers();
  ~StopHandlers();
  StopHandlers(const StopHandlers&) = delete;
  StopHandlers& operator=(const StopHandlers&) = delete;

 private:
  std::array<struct sigaction, 3> previous_{};
};

// The headless backend's: the stop handlers, SIGPIPE and SIGXFSZ ignored.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Throws pc::PowerOff{128 + signal} with a message when a stop signal
  // has come; frames: how many the run has shown.
  static void check(uint64_t frames);

 private:
  StopHandlers stop_;
  struct sigaction previous_pipe_ {}, previous_xfsz_ {};
};

constexpr int kExitOutputLost = 74;  // EX_IOERR: standard output or a screenshot could not be written

}  // namespace pchost
