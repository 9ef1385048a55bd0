// BIOS equipment and memory-size services.
//
//   int 11h   AX = equipment word (also at 410h):
//               bit 1      387-class coprocessor present
//               bits 4-5   initial video mode: 10b = 80 x 25 colour
//               bits 14-15 number of printers (1: the stand-in printer)
//   int 12h   AX = conventional memory in KB (640, also at 413h)
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace pc {

class BiosEquipment {
 public:
  explicit BiosEquipment(Machine& machine);
  void power_on();  // writes the equipment word and memory size into the BIOS data
  uint16_t equipment_word() const;

 private:
  Machine& machine_;
};

}  // namespace pc
