// The register block a program of either run-time build fills before an
// interrupt call and reads afterwards, in the build's integer, and the
// registers DOS starts a program with.
#pragma once

#include <cstdint>

namespace rtio {

template <class Int>
struct RegisterBlockOf {
  Int ax, bx, cx, dx, di, si, bp;
  Int carry;  // -1 when the last call returned with carry set
  Int cs, ds, ss, es;
  Int data_segment;
  Int last_interrupt, last_function;
  Int error_code;
  Int flags;
};

// AX = 0 (both FCB drives valid), CX = 00FFh, DX = DS = ES = the program
// segment prefix; the code and stack segments and the flags as the loader
// left them.
template <class Int>
RegisterBlockOf<Int> dos_start_registers(uint16_t psp, uint16_t code, uint16_t stack, uint16_t flags) {
  RegisterBlockOf<Int> r{};
  r.cx = 0x00FF;
  r.dx = static_cast<Int>(psp);
  r.cs = static_cast<Int>(code);
  r.ss = static_cast<Int>(stack);
  r.ds = static_cast<Int>(psp);
  r.es = static_cast<Int>(psp);
  r.flags = static_cast<Int>(flags);
  return r;
}

// A DOS request about to be made (interrupt 21h, function AH), noted in
// the block for the program to read back.
template <class Int>
void note_dos_request(RegisterBlockOf<Int>& block, uint8_t function) {
  block.last_interrupt = 0x21;
  block.last_function = static_cast<Int>(function);
}

}  // namespace rtio
