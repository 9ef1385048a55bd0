// Start-up, exit, run-time errors and integer division of the 16-bit build.
//
//   start-up                                   exit
//   1  registers at entry, prefix segment      8  pending error: report on channel 0
//   2  machine stack at 410h in DS                in the current mode, exit code =
//   3  last_error 0, fatal_mask FFFFh, top        the number (low byte at stack_base)
//   4  divide handler: 35h keep, 25h set       9  25h: vector 0 back, break vectors
//   5  seed, window, file buffers                 if hooked; 4Ch with the exit code
//   6  4Ah: block = prefix, code, 64 KB + 1
//   7  main block
//
// The error state and the frame of the run are shared with the 32-bit build
// (rtio/program_run.h): error n is fatal when the bit shifted out last of
// fatal_mask >> n (bit n - 1) is set; numbers outside 1..15 always are.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/machine.h"
#include "rtio/main_block.h"
#include "rtio/program_run.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"
#include "rtlib16/state.h"

namespace rt16::internal {
namespace {

constexpr std::array<RtText, 16> kErrorTexts = rtio::error_texts({
    .io = ": I/O ERROR "_rt,
    .square_root = ": SQRT < 0 "_rt,
    .logarithm = ": LOG <= 0 "_rt,
    .fifteen = ": ? "_rt,
});

rtio::ErrorState& errors() {
  return state().errors;
}

void install_divide_handler() {
  rtio::DivideHook<uint16_t>& divide = state().divide;
  rt_get_vector(0, divide.old_segment, divide.old_offset);
  rt_set_vector(0, kCodeSegment, kDivideHandlerOffset);
  divide.installed = true;
}

// Step 6: the prefix, the code and the whole data segment, one paragraph more.
void shrink_memory_block() {
  pc::Regs r;
  r.ax = 0x4A00;
  r.es = kPspSegment;
  r.bx = static_cast<uint16_t>(kDataSegment - kPspSegment + 0x1000 + 1);
  dos_call(r);
}

bool start_and_run(const std::function<void()>& main_block) {
  reset_registers();
  reset_procedure_stack();
  install_divide_handler();
  seed_random_from_ticks();
  reset_reals();
  reset_screen();
  channels().reset();
  shrink_memory_block();
  rtio::run_main_block<Unwind>(main_block, reset_procedure_stack, errors().restarted);
  return true;
}

// The report goes to the console in whatever mode the screen is in.
void report_error(uint8_t number) {
  rtio::write_error_report(channels(), "\a\r\nERROR "_rt, number, kErrorTexts);
}

// The exit code's low byte also stays at stack_base.
void report_and_keep(uint8_t number) {
  memory().write8(data_address(kStackBase), number);
  report_error(number);
}

void undo_hooks() {
  const rtio::DivideHook<uint16_t>& divide = state().divide;
  if (divide.installed) rt_set_vector(0, divide.old_segment, divide.old_offset);
  state().breaks.restore();  // the saved 23h and 1Bh handlers back, if replaced
}

int exit_sequence(bool with_report) {
  return rtio::exit_sequence<Unwind>(errors(), with_report, report_and_keep, undo_hooks, dos_call);
}

}  // namespace

bool error_pending() {
  return errors().last_error != 0;
}

pc::Machine& machine() {
  return state().machine;
}

}  // namespace rt16::internal

namespace rt16 {

using namespace internal;

int rt_run(pc::Machine& machine, const std::function<void()>& main_block) {
  const Binding binding(machine);
  return rtio::run_program<Unwind>([&] { return start_and_run(main_block); }, exit_sequence);
}

// The 16-bit widths of the shared error operations.
struct ErrorLib {
  using Int = rt16::Int;
  using Mask = uint16_t;
  using Unwind = internal::Unwind;
  static rtio::ErrorState& errors() { return internal::errors(); }
};

#include "rtio/error_calls.h"

// The processor faults on a zero divisor and on a quotient that does not
// fit (-32768 / -1); the handler raises error 1.
Int rt_div(Int dividend, Int divisor) {
  if (divisor == 0 || (dividend == INT16_MIN && divisor == -1)) {
    rt_raise_error(kErrorDivide);
    state().remainder = 0;
    return 32767;
  }
  const int32_t a = dividend, b = divisor;
  state().remainder = static_cast<Int>(a % b);
  return static_cast<Int>(a / b);
}

Int rt_take_remainder() {
  return state().remainder;
}

Int rt_abs_int(Int value) {
  // -32768 has no positive counterpart: it stays as the processor leaves it.
  return value < 0 ? static_cast<Int>(static_cast<uint16_t>(0u - static_cast<uint16_t>(value))) : value;
}

}  // namespace rt16
