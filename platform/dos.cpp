/*
 * Routes each interrupt 21h call through a table indexed by AH, where defining a number again
 * replaces its earlier function.
 */
#include "platform/dos.h"

#include <utility>

namespace pc {

Dos::Dos(Machine& machine) {
  machine.serve(0x21, [this](Regs& regs) { serve(regs); });
}

void Dos::define(uint8_t function, DosFunction implementation) { functions_[function] = std::move(implementation); }

void Dos::serve(Regs& regs) {
  const DosFunction& f = functions_[regs.ah()];
  if (f) {
    f(regs);
  } else {
    dos_fail(regs, kDosInvalidFunction);
  }
}

}  // namespace pc
