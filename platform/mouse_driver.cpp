/*
 * Answers interrupt 33h from a pointer, motion counters and a button mask. The host side changes
 * that state through add_motion and set_buttons, while serve reports it or sets the pointer and
 * ranges. Reads call the host's poll_input first, so input added there is already in the answer.
 */
#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/bios_data_area.h"
#include "platform/host_interface.h"

namespace pc {

namespace {

// The driver's counters and the pointer are signed 16-bit words. Motion
// that would carry a counter past either end between two reads holds it
// there (-32768 or 32767) instead of wrapping round to the other sign.
constexpr int32_t kCountLow = -32768, kCountHigh = 32767;
constexpr uint16_t kInstalled = 0xFFFF;
constexpr uint16_t kButtonCount = 2;
constexpr uint16_t kDriverOffset = 0xE000;  // the driver's entry in the ROM segment

// Sums in 64 bits because delta may be any int; 32760 + 10 is held at 32767.
int32_t add_held(int32_t count, int delta) {
  const int64_t sum = static_cast<int64_t>(count) + delta;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, kCountLow, kCountHigh));
}

int32_t as_signed(uint16_t v) { return v >= 0x8000 ? static_cast<int32_t>(v) - 0x10000 : v; }

}  // namespace

MouseDriver::MouseDriver(Machine& machine) : machine_(machine) {
  if (machine_.config().mouse) machine_.serve(0x33, [this](Regs& regs) { serve(regs); });
}

void MouseDriver::power_on() {
  if (!machine_.config().mouse) return;
  Memory& m = machine_.memory();
  const uint32_t entry = linear(bda::kRomSegment, kDriverOffset);
  // Programs commonly detect a driver by testing that the vector is not 0:0 and does not point
  // straight at an IRET; the leading STI meets the second test.
  m.write8(entry, 0xFB);      // STI
  m.write8(entry + 1, 0xCF);  // IRET
  bda::set_vector(m, 0x33, {bda::kRomSegment, kDriverOffset});
  reset();
}

void MouseDriver::add_motion(int dx, int dy) {
  motion_x_ = add_held(motion_x_, dx);
  motion_y_ = add_held(motion_y_, dy);
  // The pointer stops at its range while the counters run on: at 639, dx = 5 leaves x_ alone but
  // adds 5 to motion_x_.
  x_ = std::clamp<int32_t>(add_held(x_, dx), x_range_.low, x_range_.high);
  y_ = std::clamp<int32_t>(add_held(y_, dy), y_range_.low, y_range_.high);
}

void MouseDriver::set_buttons(unsigned mask) { buttons_ = static_cast<uint16_t>(mask & 3); }

void MouseDriver::reset() {
  motion_x_ = motion_y_ = 0;
  x_range_ = {0, 639};
  y_range_ = {0, 199};
  x_ = 320;
  y_ = 100;
}

void MouseDriver::read_motion(Regs& regs) {
  // Polling has to come before the copy, so that motion it adds is reported now and not held over
  // to the next read.
  machine_.host().poll_input(machine_);
  regs.cx = static_cast<uint16_t>(motion_x_);
  regs.dx = static_cast<uint16_t>(motion_y_);
  motion_x_ = motion_y_ = 0;
}

void MouseDriver::serve(Regs& regs) {
  switch (regs.ax) {
    case 0x00:
    case 0x21:
      reset();
      regs.ax = kInstalled;
      regs.bx = kButtonCount;
      break;
    case 0x03:
      machine_.host().poll_input(machine_);
      regs.bx = buttons_;
      regs.cx = static_cast<uint16_t>(x_);
      regs.dx = static_cast<uint16_t>(y_);
      break;
    case 0x04:
      x_ = std::clamp(as_signed(regs.cx), x_range_.low, x_range_.high);
      y_ = std::clamp(as_signed(regs.dx), y_range_.low, y_range_.high);
      break;
    case 0x07:
    case 0x08: {
      const int32_t a = as_signed(regs.cx), b = as_signed(regs.dx);
      Range& r = regs.ax == 0x07 ? x_range_ : y_range_;
      int32_t& p = regs.ax == 0x07 ? x_ : y_;
      // The bounds may come in either order, but clamp needs low <= high: 500 and 100 give
      // 100..500, and a pointer at 50 then moves to 100.
      r = {std::min(a, b), std::max(a, b)};
      p = std::clamp(p, r.low, r.high);
      break;
    }
    case 0x0B:
      read_motion(regs);
      break;
    default:
      break;
  }
}

}  // namespace pc
