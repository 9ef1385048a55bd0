// What the start-up, interrupt, memory and real modules of the run-time
// library share with each other: the hooks the start-up and exit sequence
// call in the other modules, and the procedure-stack bounds.
#pragma once

#include <cstdint>

#include "rtlib/rt.h"

namespace rt_internal {

// --- interrupts.cpp ---
void reset_interrupt_state();   // RegisterBlock start values, break state, interrupt flag
bool interrupts_enabled();
// Ticks since midnight (interrupt 1Ah, 00h).
uint32_t bios_ticks();

// --- memory.cpp ---
// The block start-up took: [base, limit], limit the last usable address.
void set_procedure_stack(Address base, Address limit);
void reset_procedure_stack();  // top back to stack_base (start and restart)
Address stack_base();
Address stack_limit();
void reset_dos_blocks();

// --- reals.cpp ---
void clear_real_flags();  // start-up step 7 only

// The flags the inline conversion of rt.h reads are the run's for as long
// as the run lasts.
class RealFlagsView {
 public:
  explicit RealFlagsView(const uint8_t& flags);
  ~RealFlagsView();
  RealFlagsView(const RealFlagsView&) = delete;
  RealFlagsView& operator=(const RealFlagsView&) = delete;

 private:
  const uint8_t* previous_;
};

}  // namespace rt_internal
