// How a headless run meets the signals of its host process.
//
//   SIGINT, SIGTERM   the machine is switched off at its next frame or
//                     input poll (a screenshot being written is finished
//                     first); the runner says so and exits 128 + the signal
//                     (130, 143). A second one ends the process at once.
//   SIGPIPE           ignored: a write to a closed pipe fails instead, and
//                     the console mirror ends the run (exit code 74)
//   SIGXFSZ           ignored: a write past the file size limit fails like
//                     a full disk instead of killing the process
#pragma once

#include <csignal>
#include <cstdint>

namespace pchost {

// The one handler of the stop signals, for the headless and the window
// backends alike: the first signal is noted for the host's next call, a
// second one, if the program is stuck, ends the process at once.
void install_stop_handler(int number, struct sigaction* previous);
// The signal noted (0: none yet), and forgetting it.
int stop_signal_received();
void forget_stop_signal();

// Installs the handlers while it lives; the ones before come back after.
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
  struct sigaction previous_int_ {}, previous_term_ {}, previous_pipe_ {}, previous_xfsz_ {};
};

constexpr int kExitOutputLost = 74;  // EX_IOERR: standard output or a screenshot could not be written

}  // namespace pchost
