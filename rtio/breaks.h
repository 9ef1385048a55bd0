// Ctrl-C and Ctrl-Break handling of both run-time builds: the library's own
// handler on vectors 23h and 1Bh (it only sets the break flag), the
// program's previous vectors kept for the exit sequence. DOS 35h reads a
// vector, 25h sets one. The handler is placed in the machine at its address,
// so that DOS's Ctrl-C, the BIOS's Ctrl-Break and the program's own
// interrupt calls reach it through the vectors.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "rtio/port.h"

namespace rtio {

template <Port P>
class BreakHandlers {
 public:
  static void get_vector(uint8_t number, uint16_t& segment, uint16_t& offset) {
    pc::Regs r = service_call(static_cast<uint16_t>(0x3500 | number));
    P::dos(r);
    segment = r.es;
    offset = r.bx;
  }

  static void set_vector(uint8_t number, uint16_t segment, uint16_t offset) {
    pc::Regs r = service_call(static_cast<uint16_t>(0x2500 | number));
    r.ds = segment;
    r.dx = offset;
    P::dos(r);
  }

  void reset() { *this = BreakHandlers{}; }

  // The handler at segment:offset on both vectors; the old ones are kept
  // the first time only.
  void install(uint16_t segment, uint16_t offset) {
    P::machine().place_code(segment, offset, [this](pc::Regs&) { flag_ = -1; });
    if (!installed_) {
      get_vector(kCtrlC, old_23_segment_, old_23_offset_);
      get_vector(kCtrlBreak, old_1b_segment_, old_1b_offset_);
      installed_ = true;
    }
    set_vector(kCtrlC, segment, offset);
    set_vector(kCtrlBreak, segment, offset);
  }

  void restore() {
    if (!installed_) return;
    set_vector(kCtrlC, old_23_segment_, old_23_offset_);
    set_vector(kCtrlBreak, old_1b_segment_, old_1b_offset_);
    installed_ = false;
  }

  bool installed() const { return installed_; }

  // The break flag, then cleared.
  int32_t take_flag() {
    const int32_t flag = flag_;
    flag_ = 0;
    return flag;
  }

 private:
  static constexpr uint8_t kCtrlC = 0x23, kCtrlBreak = 0x1B;

  int32_t flag_ = 0;
  bool installed_ = false;
  uint16_t old_23_segment_ = 0, old_23_offset_ = 0;
  uint16_t old_1b_segment_ = 0, old_1b_offset_ = 0;
};

}  // namespace rtio
