// What the run-time library's modules share among themselves and never show
// to programs: the machine, the library's real-mode data area and the way
// its own BIOS and DOS requests reach the emulated PC.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "rtlib/rt.h"

namespace rt_internal {

// Real-mode layout the library uses in the first MiB.
constexpr uint16_t kPspSegment = 0x0800;   // program segment prefix handed over by DOS
constexpr uint16_t kDataSegment = 0x1000;  // the library's real-mode data area
// Offsets inside the data area (DS = kDataSegment for the library's requests).
constexpr uint16_t kFileNameOffset = 0x0000;       // 81 bytes, converted file name
constexpr uint16_t kVesaInfoOffset = 0x0100;       // 256 bytes, mode information block
constexpr uint16_t kConsoleLineOffset = 0x0200;    // DOS buffered-input record (2 + 128 bytes)
constexpr uint16_t kInputBufferOffset = 0x0400;    // 1024 bytes, file channel input
constexpr uint16_t kOutputBufferOffset = 0x0800;   // 1024 bytes, file channel output
constexpr uint16_t kRealModeCallOffset = 0x0C00;   // 50 bytes, host real-mode call record
constexpr uint16_t kScratchOffset = 0x1000;        // free for single requests (sector transfers)

// The machine rt_run is running on. Only valid while a program runs.
pc::Machine& machine();
inline pc::Memory& memory() { return machine().memory(); }

// Registers for a service call with AX given and all else zero.
inline pc::Regs service_call(uint16_t ax) {
  pc::Regs r;
  r.ax = ax;
  return r;
}

// A real-mode interrupt made by the library, through the protected-mode
// host's simulate-real-mode-interrupt service (31h/0300h).
void real_interrupt(uint8_t number, pc::Regs& regs);

// A DOS request of the library (interrupt 21h, AH = function): recorded in
// last_interrupt / last_function of the RegisterBlock.
void dos_call(pc::Regs& regs);

// The library's unwinding signal: a fatal error or a stop leaves every
// procedure frame at once and resumes in rt_run's exit sequence.
struct Unwind {
  bool restart = false;
};

// Start-up step 5 and restart: module state back to its start values.
void reset_channels();  // console line buffer, text window, ring buffer, push-back
void reset_files();     // file channel state, buffers emptied
void reset_video();     // VideoState before the first mode set
void reset_reals();     // real format (flags are cleared by start-up)

// The random generators reset, the first seeded from the ticks (start-up step 5).
void seed_random_from_ticks();

}  // namespace rt_internal
