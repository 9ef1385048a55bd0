// The protected-mode host (interrupt 31h in protected mode), reached through
// Machine::host_call. There are no selectors: every address is flat, and
// ES:EDI is taken as the flat address EDI.
//
//   0100h  DOS memory: BX paragraphs -> AX = segment, DX = "selector" (the
//          segment); or CF, AX = 8, BX = largest free
//   0101h  free DOS memory DX; 0102h resize DX to BX paragraphs
//   0200h  real-mode vector BL -> CX:DX; 0201h set it from CX:DX
//   0202h  exception handler BL (0..1Fh) -> CX:EDX; 0203h set it
//   0204h  protected-mode interrupt vector BL -> CX:EDX; 0205h set it
//          (kept only: there is no protected-mode code to dispatch to)
//   0300h  simulate real-mode interrupt BL with the 50-byte call record at
//          EDI:  +00h EDI  +04h ESI  +08h EBP  +0Ch reserved  +10h EBX
//                +14h EDX  +18h ECX  +1Ch EAX  +20h flags  +22h ES  +24h DS
//                +26h FS  +28h GS  +2Ah IP  +2Ch CS  +2Eh SP  +30h SS
//          the low 16 bits of the registers, DS, ES and flags go in and come
//          back; the high halves in the record stay as they were
//   0400h  version 0.90: AX = 005Ah, BX = 1 (32-bit host), CL = 3, DX = 0870h
//   0500h  free memory information: 48 bytes at EDI
//   0501h  allocate BX:CX bytes -> BX:CX = linear address, SI:DI = handle
//          (4 KB aligned, inside the extended block); 0502h free SI:DI;
//          0503h resize SI:DI in place to BX:CX
//   other  CF = 1, AX = 8001h (unsupported function)
// Errors: 8013h not enough memory, 8021h invalid value, 8023h invalid handle.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/dos_memory.h"
#include "platform/machine.h"

namespace pc {

constexpr uint32_t kDpmiPageBytes = 4096;

class Dpmi {
 public:
  Dpmi(Machine& machine, DosMemory& dos_memory);

 private:
  struct Block {
    uint32_t handle;
    uint32_t address;
    uint32_t bytes;  // rounded up to whole pages
  };
  struct FarVector {
    uint16_t selector = 0;
    uint32_t offset = 0;
  };

  void serve(Regs32& regs);
  void simulate_interrupt(Regs32& regs);
  void free_memory_info(Regs32& regs);
  void allocate(Regs32& regs);
  void free(Regs32& regs);
  void resize(Regs32& regs);
  void dos_allocate(Regs32& regs);
  void dos_free(Regs32& regs);
  void dos_resize(Regs32& regs);
  uint32_t extended_end() const;
  uint32_t largest_gap() const;
  uint32_t free_bytes() const;
  std::vector<Block>::iterator find(uint32_t handle);

  Machine& machine_;
  DosMemory& dos_memory_;
  std::vector<Block> blocks_;  // in address order
  uint32_t next_handle_ = 1;
  std::array<FarVector, 256> vectors_{};
  std::array<FarVector, 32> exception_handlers_{};
};

}  // namespace pc
