// The rt_ operations on run-time errors, stops and restarts, the same in
// both run-time builds. A build's startup.cpp includes this file once,
// inside the namespace its names live in, after it has named there the
// small traits struct
//
//   ErrorLib::Int          the build's integer
//   ErrorLib::Mask         what rt_set_error_trap takes (its low 16 bits count)
//   ErrorLib::Unwind       the build's unwinding signal
//   ErrorLib::errors()     the run's rtio::ErrorState
//
// so that the operations get the build's names, namespace and widths. It
// includes nothing itself: its types come from rtio/program_run.h.

void rt_raise_error(ErrorLib::Int number) {
  if (ErrorLib::errors().raise(number)) throw ErrorLib::Unwind{false};
}

void rt_set_error_trap(ErrorLib::Mask mask) {
  ErrorLib::errors().fatal_mask = static_cast<uint16_t>(static_cast<uint32_t>(mask) & 0xFFFFu);
}

ErrorLib::Int rt_take_error() {
  return static_cast<ErrorLib::Int>(ErrorLib::errors().take());
}

void rt_stop() {
  throw ErrorLib::Unwind{false};
}

void rt_restart() {
  throw ErrorLib::Unwind{true};
}

ErrorLib::Int rt_restarted() {
  return ErrorLib::errors().restarted ? -1 : 0;
}
