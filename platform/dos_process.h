// DOS process, vector and memory functions (interrupt 21h), and the DOS
// interrupts around them.
//
//   00h        terminate with exit code 0
//   19h        AL = current drive (2 = C:)
//   25h        set vector AL to DS:DX (interrupt vector table at 0:4n)
//   30h        version: AL = 5, AH = 0 (DOS 5.0), BX = CX = 0
//   33h        Ctrl-Break checking: AL = 0 get into DL, AL = 1 set from DL
//   35h        get vector AL into ES:BX (33h is 0:0 without a mouse driver)
//   48h        allocate BX paragraphs: AX = segment; or CF, AX = 8, BX = largest
//   49h        free the block at ES (CF, AX = 9 for an unknown block)
//   4Ah        resize the block at ES to BX (the program's own memory below
//              2000h always succeeds; CF, AX = 8, BX = largest when no room)
//   4Bh        execute a program: always refused (CF, AX = 2)
//   4Ch        terminate with exit code AL: throws pc::Terminate
//   4Dh        AX = 0 (no child process has run)
//   51h, 62h   BX = the program's prefix segment
//   int 20h    terminate with exit code 0
//   int 23h    Ctrl-C: while the vector is DOS's own, terminate with exit
//              code 0; a program that set the vector keeps running (code
//              placed at its address runs instead, see Machine::interrupt)
//   int 25h/26h absolute disk read/write: refused (CF, AX = 8002h: not ready)
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/dos_memory.h"
#include "platform/machine.h"

namespace pc {

constexpr uint16_t kProgramSegment = 0x0800;  // the running program's prefix

class DosProcess {
 public:
  DosProcess(Machine& machine, Dos& dos, DosMemory& memory);
  void power_on();  // the program's prefix: int 20h at +0, empty command tail

 private:
  void define_functions(Dos& dos);
  void ctrl_c();
  void allocate(Regs& regs);
  void free(Regs& regs);
  void resize(Regs& regs);

  Machine& machine_;
  DosMemory& memory_;
  uint8_t break_checking_ = 0;
};

}  // namespace pc
