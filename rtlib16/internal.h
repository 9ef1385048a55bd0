// What the modules of the 16-bit run-time library share among themselves:
// the machine, the data segment's layout, the channels bound to this build,
// and the hooks start-up calls in the other modules.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "rtio/channels.h"
#include "rtlib16/rt16.h"

namespace rt16::internal {

// Real-mode layout: the program prefix, the code, then the one data segment.
constexpr uint16_t kPspSegment = 0x0800;
constexpr uint16_t kCodeSegment = kPspSegment + 0x10;
constexpr uint16_t kDataSegment = 0x1000;
constexpr uint32_t kDataBase = uint32_t{kDataSegment} * 16;
// Offsets in the data segment: the machine stack below 410h, then the
// run-time's buffers, then the procedure stack from kStackBase.
constexpr uint16_t kMachineStackTop = 0x0410;
constexpr uint16_t kFileNameOffset = 0x0410;      // 81 bytes
constexpr uint16_t kConsoleLineOffset = 0x0470;   // 2 + 128 bytes
constexpr uint16_t kInputBufferOffset = 0x0500;   // 1024 bytes
constexpr uint16_t kOutputBufferOffset = 0x0900;  // 1024 bytes
constexpr uint16_t kScratchOffset = 0x0D00;       // up to kStackBase
// Where the library's handlers sit in its code segment.
constexpr uint16_t kDivideHandlerOffset = 0x0100;
constexpr uint16_t kBreakHandlerOffset = 0x0140;

constexpr Int kErrorDivide = 1;
constexpr Int kErrorMemory = 2;
constexpr Int kErrorIo = 3;
constexpr Int kErrorIntrinsic = 5;

// The machine rt_run is running on. Only valid while a program runs.
pc::Machine& machine();
inline pc::Memory& memory() { return machine().memory(); }

// Data-segment address of an offset (offsets wrap in the segment).
inline uint32_t data_address(uint16_t offset) { return kDataBase + offset; }

// A real-mode interrupt executed directly, and a DOS request of the
// library (recorded in last_interrupt / last_function).
void bios(uint8_t number, pc::Regs& regs);
void dos_call(pc::Regs& regs);

// The library's unwinding signal: a fatal error or a stop resumes in
// rt_run's exit sequence.
struct Unwind {
  bool restart = false;
};

// This build's services as the shared channels and files use them.
struct Port16 {
  using Int = int16_t;
  static pc::Memory& memory() { return internal::memory(); }
  static pc::Machine& machine() { return internal::machine(); }
  static void bios(uint8_t number, pc::Regs& regs) { internal::bios(number, regs); }
  static void dos(pc::Regs& regs) { dos_call(regs); }
  static void raise_error(int32_t number) { rt_raise_error(static_cast<Int>(number)); }
  static void record_dos_error(uint16_t code) { rt_register_block()->error_code = static_cast<Int>(code); }
  static constexpr rtio::DataArea kData{kDataSegment, kFileNameOffset, kConsoleLineOffset,
                                        kInputBufferOffset, kOutputBufferOffset, kScratchOffset};
  static void clear_for_form_feed() { rt_clear_screen(); }
  static uint16_t video_mode() { return memory().read8(0x449); }
  static uint32_t colour();
  static void set_colour(uint32_t value);
  static bool graphics_text(uint8_t, uint8_t) { return false; }
  static void draw_cell_8x8(int32_t x, int32_t y, uint8_t character, uint32_t foreground, uint32_t background);
};

rtio::Channels<Port16>& channels();

// A run-time error waits in last_error (startup.cpp).
bool error_pending();

// Start-up hooks of the other modules.
void reset_registers();  // RegisterBlock with the registers DOS started us with
void reset_procedure_stack();
void reset_reals();
void reset_screen();
void seed_random_from_ticks();
uint32_t bios_ticks();

}  // namespace rt16::internal
