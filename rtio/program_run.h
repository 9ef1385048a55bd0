// The skeleton of rt_run in either run-time build: the library's state
// bound to the machine for the length of the run, the error state, the
// divide handler the exit sequence gives back, and the frame that runs
// start-up and main block, then the exit sequence.
//
// Error n is fatal when bit n-1 of fatal_mask is set; numbers outside
// 1..15 are always fatal. While the exit sequence runs nothing unwinds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/machine.h"
#include "rtio/text.h"

namespace rtio {

struct ErrorState {
  uint8_t last_error = 0;
  uint16_t fatal_mask = 0xFFFF;
  bool restarted = false;
  bool ending = false;

  bool fatal(int32_t number) const {
    if (number < 1 || number > 15) return true;
    return ((fatal_mask >> (number - 1)) & 1u) != 0;
  }

  // Records error n; true when the program must unwind.
  bool raise(int32_t number) {
    last_error = static_cast<uint8_t>(number);
    return fatal(number) && !ending;
  }

  // last_error, then cleared.
  int32_t take() {
    const int32_t number = last_error;
    last_error = 0;
    return number;
  }
};

// The divide handler start-up replaced: the old one, as a real-mode
// segment:offset or a protected-mode selector:offset.
template <class HandlerOffset>
struct DivideHook {
  bool installed = false;
  uint16_t old_segment = 0;
  HandlerOffset old_offset = 0;
};

// A library's state, made fresh for one run and bound to its machine until
// rt_run returns: a fresh PC is a fresh library. State is built from the
// machine. A run inside a run binds its own state and gives the outer one
// back when it ends.
template <class State>
class MachineBinding {
 public:
  explicit MachineBinding(pc::Machine& machine)
      : state_(std::make_unique<State>(machine)), previous_(bound_) {
    bound_ = state_.get();
  }
  ~MachineBinding() { bound_ = previous_; }
  MachineBinding(const MachineBinding&) = delete;
  MachineBinding& operator=(const MachineBinding&) = delete;

  // The state of the run going on; outside rt_run there is none.
  static bool running() { return bound_ != nullptr; }
  static State& state() {
    if (bound_ == nullptr) throw std::logic_error("run-time library used outside rt_run");
    return *bound_;
  }

 private:
  static inline State* bound_ = nullptr;
  std::unique_ptr<State> state_;
  State* previous_;
};

// Start-up and main block, then the exit sequence: start returns whether a
// pending error is reported, finish returns the exit code. A fatal error
// during start-up itself goes straight to the exit sequence; DOS ending the
// process (4Ch) ends the run with its code.
template <class Unwind, class Start, class Finish>
int run_program(Start start, Finish finish) {
  try {
    bool with_report = true;
    try {
      with_report = start();
    } catch (const Unwind&) {
    }
    return finish(with_report);
  } catch (const pc::Terminate& end) {
    return end.exit_code;
  }
}

// What the report prints after the error number; the builds word four of
// the texts their own way.
struct OwnErrorTexts {
  RtText io, square_root, logarithm, fifteen;
};

constexpr std::array<RtText, 16> error_texts(const OwnErrorTexts& own) {
  return {
      " "_rt,  // 0: no error, never reported
      ": DIV BY 0 "_rt,
      ": OUT OF MEMORY "_rt,
      own.io,
      ": BAD OPCODE "_rt,
      ": BAD INTRINSIC "_rt,
      ": DIV BY 0.0 "_rt,
      ": OVERFLOW "_rt,
      ": UNDERFLOW "_rt,
      ": FIX OVERFLOW "_rt,
      own.square_root,
      own.logarithm,
      ": EXP OVERFLOW "_rt,
      ": OVERFLOW "_rt,
      ": ATAN2(0.0,0.0) "_rt,
      own.fifteen,
  };
}

// The report after its heading: the number, its text (a blank for a number
// outside 1..15) and the line's end, on channel 0.
template <class Channels>
void write_error_report(Channels& channels, RtText heading, uint8_t number, const std::array<RtText, 16>& texts) {
  channels.write_text(heading, 0);
  channels.write_int(number, 0);
  if (number >= 1 && number <= 15)
    channels.write_text(texts[number], 0);
  else
    channels.write_char(' ', 0);
  channels.write_newline(0);
}

// The exit sequence: a pending error reported (a console that fails while
// reporting just ends the report there), start-up's hooks undone, then DOS
// 4Ch with the exit code. Returns the code when DOS does not end the
// process itself.
template <class Unwind, class Report, class Undo>
int exit_sequence(ErrorState& errors, bool with_report, Report report, Undo undo, void (*dos)(pc::Regs&)) {
  errors.ending = true;
  int exit_code = 0;
  const uint8_t pending = errors.last_error;
  if (with_report && pending != 0) {
    exit_code = pending;
    try {
      report(pending);
    } catch (const Unwind&) {
    }
  }
  try {
    undo();
  } catch (const Unwind&) {
  }
  pc::Regs end;
  end.ax = static_cast<uint16_t>(0x4C00 | (exit_code & 0xFF));
  dos(end);
  return exit_code;
}

}  // namespace rtio
