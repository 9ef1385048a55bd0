// Start-up, exit and run-time errors: the library owns the process.
//
//   start-up                                    exit sequence
//   1  last_error 0, fatal_mask FFFFh           1  nothing pending: to 3
//   2  DPMI 0500h free memory, 0501h block      2  report on channel 0 (mode 3 first)
//      (refused: error 2, exit sequence)        3  undo: divide handler (0205h), break
//   3  stack_base, stack_limit                     handlers, timer mode 3, 0502h free
//   4  divide handler: 0204h keep, 0205h set    4  DOS 4Ch with the exit code
//   5  seed, channels, files, video, reals
//   6  timer channel 0 mode 2, reload FFFFh
//   7  coprocessor (int 11h bit 1), flags clear
//   8  procedure stack, main block
//
// The error state and the frame of the run are shared with the 16-bit build
// (rtio/program_run.h). A fatal error, rt_stop and rt_restart unwind to rt_run.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>

#include "platform/machine.h"
#include "rtio/main_block.h"
#include "rtio/program_run.h"
#include "rtlib/core_internal.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"
#include "rtlib/state.h"

namespace rt_internal {
namespace {

constexpr int32_t kErrorMemory = 2;

constexpr std::array<RtText, 16> kErrorTexts = rtio::error_texts({
    .io = ": I/O "_rt,
    .square_root = ": SQRT < 0.0 "_rt,
    .logarithm = ": LOG <= 0.0 "_rt,
    .fifteen = ": VIDEO MODE "_rt,
});

// Where the library's divide handler sits for the protected-mode host. The
// emulated PC never raises the exception: rt_div raises error 1 itself.
constexpr uint16_t kCodeSelector = 0x0008;
constexpr uint32_t kDivideHandlerOffset = 0x00000100;

// DPMI free-memory information (0500h): the 48-byte block it fills.
constexpr uint32_t kInfoLargestFree = 0x00;
constexpr uint32_t kInfoMaxLockedPages = 0x08;

rtio::ErrorState& errors() {
  return state().errors;
}

Hooks& hooks() {
  return state().hooks;
}

pc::Regs32 host_request(uint16_t function) {
  pc::Regs32 r;
  r.eax = function;
  return r;
}

// Step 2: the request size is the lockable pages x 4096, or the largest
// free block when the host does not know its page count.
uint32_t free_memory_size() {
  pc::Memory& mem = machine().memory();
  const uint32_t info = pc::linear(kDataSegment, kScratchOffset);
  for (uint32_t i = 0; i < 48; i += 4) mem.write32(info + i, 0xFFFFFFFFu);
  pc::Regs32 r = host_request(0x0500);
  r.edi = info;
  machine().host_call(r);
  if (r.carry()) return 0;
  const uint32_t pages = mem.read32(info + kInfoMaxLockedPages);
  if (pages == 0xFFFFFFFFu) return mem.read32(info + kInfoLargestFree);
  const uint64_t bytes = static_cast<uint64_t>(pages) * 4096u;
  return bytes > 0xFFFFFFFFu ? 0xFFFFF000u : static_cast<uint32_t>(bytes);
}

// Steps 2 and 3. False when the host refuses the block.
bool take_memory_block() {
  const uint32_t size = free_memory_size();
  if (size == 0) return false;  // nothing to hand out: the host refuses
  pc::Regs32 r = host_request(0x0501);
  r.ebx = size >> 16;
  r.ecx = size & 0xFFFFu;
  machine().host_call(r);
  if (r.carry()) return false;
  hooks().memory_taken = true;
  hooks().memory_handle = ((r.esi & 0xFFFFu) << 16) | (r.edi & 0xFFFFu);
  const uint32_t base = ((r.ebx & 0xFFFFu) << 16) | (r.ecx & 0xFFFFu);
  // Only memory the machine really has can serve as the procedure stack.
  const uint32_t present = machine().memory().size();
  if (base >= present) return true;  // taken, but useless: every allocation fails
  const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(base) + size, present);
  set_procedure_stack(base, static_cast<uint32_t>(end - 1));
  return true;
}

void give_memory_block_back() {
  pc::Regs32 r = host_request(0x0502);
  r.esi = hooks().memory_handle >> 16;
  r.edi = hooks().memory_handle & 0xFFFFu;
  machine().host_call(r);
  hooks().memory_taken = false;
}

void install_divide_handler() {
  pc::Regs32 get = host_request(0x0204);
  get.ebx = 0;
  machine().host_call(get);
  hooks().divide.old_segment = static_cast<uint16_t>(get.ecx);
  hooks().divide.old_offset = get.edx;
  pc::Regs32 set = host_request(0x0205);
  set.ebx = 0;
  set.ecx = kCodeSelector;
  set.edx = kDivideHandlerOffset;
  machine().host_call(set);
  hooks().divide.installed = true;
}

void restore_divide_handler() {
  pc::Regs32 set = host_request(0x0205);
  set.ebx = 0;
  set.ecx = hooks().divide.old_segment;
  set.edx = hooks().divide.old_offset;
  machine().host_call(set);
  hooks().divide.installed = false;
}

// Timer channel 0, reload 65535: 34h selects mode 2, 36h mode 3.
void program_timer_channel0(uint8_t control) {
  machine().out8(0x43, control);
  machine().out8(0x40, 0xFF);
  machine().out8(0x40, 0xFF);
}

bool coprocessor_present() {
  pc::Regs r;
  real_interrupt(0x11, r);
  return (r.ax & 0x0002) != 0;
}

void write_coprocessor_message() {
  rt_write_text("This program requires a math coprocessor."_rt, 0);
  rt_write_newline(0);
  rt_write_char(' ', 0);
}

void initialise_library() {
  reset_reals();
  seed_random_from_ticks();
  reset_channels();
  reset_files();
  reset_video();
}

// Start-up steps 1 to 8. Returns false when the report must be skipped
// (no coprocessor).
bool start_and_run(const std::function<void()>& main_block) {
  reset_interrupt_state();
  reset_dos_blocks();
  set_procedure_stack(0, 0);
  if (!take_memory_block()) {
    errors().last_error = kErrorMemory;
    return true;
  }
  install_divide_handler();
  initialise_library();
  program_timer_channel0(0x34);
  hooks().timer_set = true;
  if (!coprocessor_present()) {
    write_coprocessor_message();
    return false;
  }
  clear_real_flags();
  rtio::run_main_block<Unwind>(main_block, reset_procedure_stack, errors().restarted);
  return true;
}

void report_error(uint8_t number) {
  pc::Regs mode;
  mode.ax = 0x0F00;
  real_interrupt(0x10, mode);
  if ((mode.al() & 0x7F) != 3) {
    pc::Regs set;
    set.ax = 0x0003;
    real_interrupt(0x10, set);
  }
  rtio::write_error_report(channels(), "\a\r\nRUN-TIME ERROR "_rt, number, kErrorTexts);
}

void undo_hooks() {
  if (hooks().divide.installed) restore_divide_handler();
  state().breaks.restore();  // the saved 23h and 1Bh handlers back, if replaced
  if (hooks().timer_set) {
    program_timer_channel0(0x36);
    hooks().timer_set = false;
  }
  if (hooks().memory_taken) give_memory_block_back();
}

// Exit sequence steps 1 to 4; returns the exit code when DOS does not end
// the process itself.
int exit_sequence(bool with_report) {
  return rtio::exit_sequence<Unwind>(errors(), with_report, report_error, undo_hooks, dos_call);
}

}  // namespace

pc::Machine& machine() {
  return state().machine;
}

}  // namespace rt_internal

int rt_run(pc::Machine& machine, const std::function<void()>& main_block) {
  using namespace rt_internal;
  const Binding binding(machine);
  const RealFlagsView flags(state().real_flags);
  return rtio::run_program<Unwind>([&] { return start_and_run(main_block); }, exit_sequence);
}

namespace rt_internal {

// The 32-bit widths of the shared error operations.
struct ErrorLib {
  using Int = int32_t;
  using Mask = int32_t;
  using Unwind = rt_internal::Unwind;
  static rtio::ErrorState& errors() { return rt_internal::errors(); }
};

}  // namespace rt_internal

using rt_internal::ErrorLib;

#include "rtio/error_calls.h"
