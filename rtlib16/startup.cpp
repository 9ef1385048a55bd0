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
// Error n is fatal when the bit shifted out last of fatal_mask >> n (bit
// n - 1) is set; numbers outside 1..15 are always fatal.
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/machine.h"
#include "rtio/main_block.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"

namespace rt16::internal {
namespace {

constexpr std::array<RtText, 16> kErrorTexts = {
    " "_rt,  // 0: no error, never reported
    ": DIV BY 0 "_rt,
    ": OUT OF MEMORY "_rt,
    ": I/O ERROR "_rt,
    ": BAD OPCODE "_rt,
    ": BAD INTRINSIC "_rt,
    ": DIV BY 0.0 "_rt,
    ": OVERFLOW "_rt,
    ": UNDERFLOW "_rt,
    ": FIX OVERFLOW "_rt,
    ": SQRT < 0 "_rt,
    ": LOG <= 0 "_rt,
    ": EXP OVERFLOW "_rt,
    ": OVERFLOW "_rt,
    ": ATAN2(0.0,0.0) "_rt,
    ": ? "_rt,
};

struct ErrorState {
  uint8_t last_error = 0;
  uint16_t fatal_mask = 0xFFFF;
  bool restarted = false;
  bool ending = false;
  int16_t remainder = 0;
};

struct Hooks {
  bool divide_installed = false;
  uint16_t old_divide_segment = 0, old_divide_offset = 0;
};

pc::Machine* running_machine = nullptr;
ErrorState errors;
Hooks hooks;

class MachineBinding {
 public:
  explicit MachineBinding(pc::Machine& m) : previous_(running_machine) { running_machine = &m; }
  ~MachineBinding() { running_machine = previous_; }
  MachineBinding(const MachineBinding&) = delete;
  MachineBinding& operator=(const MachineBinding&) = delete;

 private:
  pc::Machine* previous_;
};

void install_divide_handler() {
  rt_get_vector(0, hooks.old_divide_segment, hooks.old_divide_offset);
  rt_set_vector(0, kCodeSegment, kDivideHandlerOffset);
  hooks.divide_installed = true;
}

// Step 6: the prefix, the code and the whole data segment, one paragraph more.
void shrink_memory_block() {
  pc::Regs r;
  r.ax = 0x4A00;
  r.es = kPspSegment;
  r.bx = static_cast<uint16_t>(kDataSegment - kPspSegment + 0x1000 + 1);
  dos_call(r);
}

void start_and_run(const std::function<void()>& main_block) {
  errors = ErrorState{};
  hooks = Hooks{};
  reset_registers();
  reset_procedure_stack();
  install_divide_handler();
  seed_random_from_ticks();
  reset_reals();
  reset_screen();
  channels().reset();
  shrink_memory_block();
  rtio::run_main_block<Unwind>(main_block, reset_procedure_stack, errors.restarted);
}

// The report goes to the console in whatever mode the screen is in.
void report_error(uint8_t number) {
  rt_write_text("\a\r\nERROR "_rt, 0);
  rt_write_int(number, 0);
  if (number >= 1 && number <= 15)
    rt_write_text(kErrorTexts[number], 0);
  else
    rt_write_char(' ', 0);
  rt_write_newline(0);
}

int exit_sequence() {
  errors.ending = true;
  int exit_code = 0;
  if (const uint8_t pending = errors.last_error; pending != 0) {
    exit_code = pending;
    memory().write8(data_address(kStackBase), pending);
    try {
      report_error(pending);
    } catch (const Unwind&) {
      // a failing console while reporting: the report simply ends there
    }
  }
  try {
    if (hooks.divide_installed) rt_set_vector(0, hooks.old_divide_segment, hooks.old_divide_offset);
    if (break_handlers_installed()) restore_break_handlers();
  } catch (const Unwind&) {
  }
  pc::Regs end;
  end.ax = static_cast<uint16_t>(0x4C00 | (exit_code & 0xFF));
  dos_call(end);
  return exit_code;
}

bool fatal(int number) {
  if (number < 1 || number > 15) return true;
  return ((errors.fatal_mask >> (number - 1)) & 1u) != 0;
}

}  // namespace

bool error_pending() {
  return errors.last_error != 0;
}

pc::Machine& machine() {
  if (running_machine == nullptr) throw std::logic_error("16-bit run-time library used outside rt_run");
  return *running_machine;
}

}  // namespace rt16::internal

namespace rt16 {

using namespace internal;

int rt_run(pc::Machine& machine, const std::function<void()>& main_block) {
  MachineBinding binding(machine);
  try {
    try {
      start_and_run(main_block);
    } catch (const Unwind&) {
      // a fatal error during start-up itself: straight to the exit sequence
    }
    const int exit_code = exit_sequence();
    errors.ending = false;
    return exit_code;
  } catch (const pc::Terminate& end) {
    errors.ending = false;
    return end.exit_code;
  }
}

void rt_raise_error(Int number) {
  errors.last_error = static_cast<uint8_t>(number);
  if (fatal(number) && !errors.ending) throw Unwind{false};
}

void rt_set_error_trap(uint16_t mask) {
  errors.fatal_mask = mask;
}

Int rt_take_error() {
  const Int number = errors.last_error;
  errors.last_error = 0;
  return number;
}

void rt_stop() {
  throw Unwind{false};
}

void rt_restart() {
  throw Unwind{true};
}

Int rt_restarted() {
  return errors.restarted ? -1 : 0;
}

// The processor faults on a zero divisor and on a quotient that does not
// fit (-32768 / -1); the handler raises error 1.
Int rt_div(Int dividend, Int divisor) {
  if (divisor == 0 || (dividend == INT16_MIN && divisor == -1)) {
    rt_raise_error(kErrorDivide);
    errors.remainder = 0;
    return 32767;
  }
  const int32_t a = dividend, b = divisor;
  errors.remainder = static_cast<Int>(a % b);
  return static_cast<Int>(a / b);
}

Int rt_take_remainder() {
  return errors.remainder;
}

Int rt_abs_int(Int value) {
  // -32768 has no positive counterpart: it stays as the processor leaves it.
  return value < 0 ? static_cast<Int>(static_cast<uint16_t>(0u - static_cast<uint16_t>(value))) : value;
}

}  // namespace rt16
