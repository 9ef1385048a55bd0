// The 16-bit run-time library's state: everything its modules keep between
// calls, in one object made fresh by rt_run and bound to the machine it
// runs on until rt_run returns. Each module reaches its part through
// state(); outside rt_run there is none.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "rtio/breaks.h"
#include "rtio/channels.h"
#include "rtio/program_run.h"
#include "rtio/random.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"

namespace rt16::internal {

// Where rt_line_to draws from.
struct Pen {
  int16_t x = 0, y = 0;
};

struct Rt16State {
  explicit Rt16State(pc::Machine& m) : machine(m) {}

  pc::Machine& machine;
  // startup.cpp: the error state, the divide handler replaced, the last remainder
  rtio::ErrorState errors;
  rtio::DivideHook<uint16_t> divide;
  Int remainder = 0;
  // interrupts.cpp
  RegisterBlock registers{};
  rtio::BreakHandlers<Port16> breaks;
  bool interrupt_flag = true;
  rtio::Random random;
  // channels.cpp: the screen window's text colour
  uint32_t text_colour = 7;
  rtio::Channels<Port16> channels;
  // memory.cpp: the procedure stack's top
  uint16_t top = kStackBase;
  // screen.cpp
  Pen pen;
  // reals.cpp: the sticky exception flags
  uint8_t real_status = 0;
};

using Binding = rtio::MachineBinding<Rt16State>;

inline Rt16State& state() {
  return Binding::state();
}

}  // namespace rt16::internal
