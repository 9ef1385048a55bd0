// DOS (interrupt 21h): one table of functions, AH = function number, filled
// by the parts that implement them:
//
//   dos_console   01h, 02h, 05h, 06h, 07h, 08h, 09h, 0Ah, 0Bh, 0Ch
//   dos_files     3Ch, 3Dh, 3Eh, 3Fh, 40h, 41h, 42h, 43h
//   dos_process   00h, 19h, 25h, 30h, 33h, 35h, 48h, 49h, 4Ah, 4Bh, 4Ch,
//                 4Dh, 51h, 62h (and interrupts 20h, 23h, 25h, 26h)
//
// A function nobody serves returns CF = 1, AX = 1 (invalid function).
// Functions that fail return CF = 1 and AX = a DOS error code; those that
// succeed clear CF.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/machine.h"

namespace pc {

// DOS error codes.
enum DosError : uint16_t {
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosInvalidBlock = 9,
  kDosInvalidAccess = 12,
  kDosWriteFault = 0x1D,  // the host's disk failed a write (EIO)
  kDosReadFault = 0x1E,   // the host's disk failed a read (EIO)
};

inline void dos_fail(Regs& regs, uint16_t error) {
  regs.ax = error;
  regs.set_carry(true);
}
inline void dos_ok(Regs& regs) { regs.set_carry(false); }

using DosFunction = std::function<void(Regs&)>;

class Dos {
 public:
  explicit Dos(Machine& machine);
  void define(uint8_t function, DosFunction implementation);

 private:
  void serve(Regs& regs);
  std::array<DosFunction, 256> functions_;
};

}  // namespace pc
