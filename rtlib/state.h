// The 32-bit run-time library's state: everything its modules keep between
// calls, in one object made fresh by rt_run and bound to the machine it
// runs on until rt_run returns. Each module reaches its part through
// state(); outside rt_run there is none.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "rtio/breaks.h"
#include "rtio/channels.h"
#include "rtio/program_run.h"
#include "rtio/random.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"

namespace rt_internal {

// Which start-up steps were done, so that the exit sequence undoes only those.
struct Hooks {
  bool memory_taken = false;
  uint32_t memory_handle = 0;
  rtio::DivideHook<uint32_t> divide;
  bool timer_set = false;
};

// The block start-up took from the protected-mode host: [base, limit],
// limit the last usable address.
struct ProcedureStack {
  Address base = 0;
  Address limit = 0;
  Address top = 0;
  bool usable = false;  // false: no block, every request fails
};

// A conventional-memory block the DPMI host gave: its selector frees it.
struct DosBlock {
  uint16_t segment;
  uint16_t selector;
};

struct RealFormat {
  int16_t width = 5;
  uint16_t decimals = 5;
};

struct Rt32State {
  explicit Rt32State(pc::Machine& m) : machine(m) {}

  pc::Machine& machine;
  // startup.cpp
  rtio::ErrorState errors;
  Hooks hooks;
  // interrupts.cpp
  RegisterBlock registers{};
  rtio::BreakHandlers<Port32> breaks;
  bool interrupt_flag = true;
  // memory.cpp
  ProcedureStack stack;
  std::vector<DosBlock> dos_blocks;
  // reals.cpp: the coprocessor's sticky flags, the real format, the random generators
  uint8_t real_flags = 0;
  RealFormat format;
  rtio::Random random;
  // video.cpp; gathered holds a source row that is not plain memory
  VideoState video{};
  std::vector<uint8_t> gathered;
  // channels.cpp
  rtio::Channels<Port32> channels;
};

using Binding = rtio::MachineBinding<Rt32State>;

inline Rt32State& state() {
  return Binding::state();
}

}  // namespace rt_internal
