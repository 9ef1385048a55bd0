// Mouse driver (interrupt 33h), present only when the machine has a mouse;
// without one, interrupt 33h does nothing and its vector stays 0:0.
//
//   AX = 00h  reset: AX = FFFFh (installed), BX = 2 buttons; counts cleared,
//             pointer to the centre, ranges to 0..639 x 0..199
//   AX = 03h  BX = buttons (bit 0 left, bit 1 right), CX, DX = pointer
//   AX = 04h  pointer to CX, DX (kept inside the ranges)
//   AX = 07h  horizontal range CX..DX; 08h vertical range CX..DX
//   AX = 0Bh  CX, DX = motion counts since the last 0Bh (signed 16-bit,
//             right and down positive, held at -32768 and 32767), then
//             cleared
//   AX = 21h  software reset: AX = FFFFh, BX = 2; counts cleared
//
// The host adds motion counts and sets the buttons; the pointer moves one
// pixel per count.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace pc {

class MouseDriver {
 public:
  explicit MouseDriver(Machine& machine);
  void power_on();  // installs the vector when a mouse is configured

  void add_motion(int dx, int dy);
  void set_buttons(unsigned mask);

 private:
  struct Range {
    int32_t low, high;
  };
  void serve(Regs& regs);
  void reset();
  void read_motion(Regs& regs);

  Machine& machine_;
  int32_t motion_x_ = 0, motion_y_ = 0;  // held within -32768..32767
  int32_t x_ = 0, y_ = 0;
  Range x_range_{0, 639}, y_range_{0, 199};
  uint16_t buttons_ = 0;
};

}  // namespace pc
