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

void install_stop_handler(int number, struct sigaction* previous) {
  install(number, on_stop_signal, previous);
}

int stop_signal_received() {
  return g_stop_signal;
}

void forget_stop_signal() {
  g_stop_signal = 0;
}

StopSignals::StopSignals() {
  forget_stop_signal();
  install_stop_handler(SIGINT, &previous_int_);
  install_stop_handler(SIGTERM, &previous_term_);
  install(SIGPIPE, SIG_IGN, &previous_pipe_);
  install(SIGXFSZ, SIG_IGN, &previous_xfsz_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previous_int_, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
  sigaction(SIGPIPE, &previous_pipe_, nullptr);
  sigaction(SIGXFSZ, &previous_xfsz_, nullptr);
  forget_stop_signal();
}

void StopSignals::check(uint64_t frames) {
  const int number = stop_signal_received();
  if (number == 0) return;
  std::fprintf(stderr, "stopped by %s after frame %llu\n",
               number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "a signal",
               static_cast<unsigned long long>(frames));
  throw pc::PowerOff{128 + number};
}

}  // namespace pchost
