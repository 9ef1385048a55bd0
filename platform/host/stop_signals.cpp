/*
 * Notes a stop signal in one process-wide flag and leaves the stopping to normal code: the handler
 * stores the first signal's number, and check, called from the run, turns it into an exception.
 * The classes install their handlers when built and put the earlier ones back when destroyed, so
 * their lifetimes must nest, not overlap.
 */
#include "platform/host/stop_signals.h"

#include <cstdio>

#include "platform/machine.h"

namespace pchost {

namespace {

constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void on_stop_signal(int number) {
  if (g_stop_signal != 0) {  // the program did not come back to the host: end now
    // The signal is blocked while its own handler runs, so the raised one ends the process once
    // this returns.
    std::signal(number, SIG_DFL);
    std::raise(number);
  }
  g_stop_signal = number;
}

void install(int number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, previous);
}

const char* signal_name(int number) {
  switch (number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace

int stop_signal_received() {
  return g_stop_signal;
}

StopHandlers::StopHandlers() {
  // Cleared before the handlers go in: clearing afterwards could lose a signal that had just come.
  g_stop_signal = 0;
  for (size_t k = 0; k < kStopSignals.size(); ++k) install(kStopSignals[k], on_stop_signal, &previous_[k]);
}

StopHandlers::~StopHandlers() {
  for (size_t k = 0; k < kStopSignals.size(); ++k) sigaction(kStopSignals[k], &previous_[k], nullptr);
  g_stop_signal = 0;
}

StopSignals::StopSignals() {
  install(SIGPIPE, SIG_IGN, &previous_pipe_);
  install(SIGXFSZ, SIG_IGN, &previous_xfsz_);
}

StopSignals::~StopSignals() {
  sigaction(SIGPIPE, &previous_pipe_, nullptr);
  sigaction(SIGXFSZ, &previous_xfsz_, nullptr);
}

void StopSignals::check(uint64_t frames) {
  const int number = stop_signal_received();
  if (number == 0) return;
  std::fprintf(stderr, "stopped by %s after frame %llu\n", signal_name(number),
               static_cast<unsigned long long>(frames));
  throw pc::PowerOff{128 + number};
}

}  // namespace pchost
