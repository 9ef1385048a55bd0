#include "platform/host/stop_signals.h"

#include <cstdio>

#include "platform/machine.h"

namespace pchost {

namespace {

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void on_stop_signal(int number) {
  if (g_stop_signal != 0) {  // the program did not come back to the host: end now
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

}  // namespace

StopSignals::StopSignals() {
  g_stop_signal = 0;
  install(SIGINT, on_stop_signal, &previous_int_);
  install(SIGTERM, on_stop_signal, &previous_term_);
  install(SIGPIPE, SIG_IGN, &previous_pipe_);
  install(SIGXFSZ, SIG_IGN, &previous_xfsz_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previous_int_, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
  sigaction(SIGPIPE, &previous_pipe_, nullptr);
  sigaction(SIGXFSZ, &previous_xfsz_, nullptr);
  g_stop_signal = 0;
}

void StopSignals::check(uint64_t frames) {
  const int number = g_stop_signal;
  if (number == 0) return;
  std::fprintf(stderr, "stopped by %s after frame %llu\n",
               number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "a signal",
               static_cast<unsigned long long>(frames));
  throw pc::PowerOff{128 + number};
}

}  // namespace pchost
