// Serial port and printer stand-ins: nothing is attached to the serial
// ports; the printer takes every byte and throws it away.
//
//   int 14h  AH = 00h init, 03h status: AH = line status 80h (time-out), AL = 0
//            AH = 01h send AL:         AH = 80h (time-out), AL unchanged
//            AH = 02h receive:         AH = 80h (time-out), AL = 0
//   int 17h  AH = 00h print AL, 01h init, 02h status:
//            AH = 90h (selected, not busy), the byte is discarded
#pragma once

#include "platform/machine.h"

namespace pc {

class SerialPrinter {
 public:
  explicit SerialPrinter(Machine& machine);

 private:
  static void serve_serial(Regs& regs);
  static void serve_printer(Regs& regs);
};

}  // namespace pc
