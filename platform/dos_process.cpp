/*
 * Serves a DOS program's calls for ending itself, for interrupt vectors and for memory blocks. The
 * constructor registers handlers with the machine and the DOS dispatcher; each one works on the
 * caller's registers in place. A program ends by a thrown Terminate that carries the exit code, so
 * those handlers do not return. Memory requests go to the DosMemory object, and vectors are kept
 * in emulated memory.
 */
#include "platform/dos_process.h"

#include "platform/bios_data_area.h"

namespace pc {

namespace {
constexpr uint16_t kDiskNotReady = 0x8002;
constexpr uint16_t kTopOfMemory = 0xA000;
}  // namespace

// Several handlers capture this, so the object has to stay at its address for as long as machine
// or dos can call them.
DosProcess::DosProcess(Machine& machine, Dos& dos, DosMemory& memory) : machine_(machine), memory_(memory) {
  define_functions(dos);
  machine_.serve(0x20, [](Regs&) { throw Terminate{0}; });
  machine_.serve(0x23, [this](Regs&) { ctrl_c(); });
  const Service refuse_disk = [](Regs& r) { dos_fail(r, kDiskNotReady); };
  machine_.serve(0x25, refuse_disk);
  machine_.serve(0x26, refuse_disk);
}

// DOS's own Ctrl-C handler ends the program. A program that pointed the
// vector elsewhere has taken Ctrl-C over: its handler returns and the
// program goes on.
void DosProcess::ctrl_c() {
  const bda::FarPointer v = bda::get_vector(machine_.memory(), 0x23);
  // Both halves must match: a vector changed in only one of them already counts as the program's
  // own.
  if (v.segment == bda::kRomSegment && v.offset == bda::kRomIretOffset) throw Terminate{0};
}

void DosProcess::power_on() {
  Memory& m = machine_.memory();
  const uint32_t psp = linear(kProgramSegment, 0);
  // Stored low byte first, so memory holds CD 20, the instruction's two bytes in order.
  m.write16(psp + 0x00, 0x20CD);  // INT 20h
  m.write16(psp + 0x02, kTopOfMemory);
  m.write8(psp + 0x80, 0);     // command tail: no arguments
  m.write8(psp + 0x81, 0x0D);
}

void DosProcess::define_functions(Dos& dos) {
  dos.define(0x00, [](Regs&) { throw Terminate{0}; });
  dos.define(0x19, [](Regs& r) { r.set_al(2); });
  dos.define(0x25, [this](Regs& r) { bda::set_vector(machine_.memory(), r.al(), {r.ds, r.dx}); });
  dos.define(0x30, [](Regs& r) {
    r.ax = 0x0005;
    r.bx = 0;
    r.cx = 0;
  });
  dos.define(0x33, [this](Regs& r) {
    if (r.al() == 0) r.set_dl(break_checking_);
    else if (r.al() == 1) break_checking_ = r.dl() & 1;
    else r.set_al(0xFF);
  });
  dos.define(0x35, [this](Regs& r) {
    const bda::FarPointer v = bda::get_vector(machine_.memory(), r.al());
    r.es = v.segment;
    r.bx = v.offset;
  });
  dos.define(0x48, [this](Regs& r) { allocate(r); });
  dos.define(0x49, [this](Regs& r) { free(r); });
  dos.define(0x4A, [this](Regs& r) { resize(r); });
  dos.define(0x4B, [](Regs& r) { dos_fail(r, kDosFileNotFound); });
  dos.define(0x4C, [](Regs& r) { throw Terminate{r.al()}; });
  dos.define(0x4D, [](Regs& r) {
    r.ax = 0;
    dos_ok(r);
  });
  const DosFunction prefix = [](Regs& r) { r.bx = kProgramSegment; };
  dos.define(0x51, prefix);
  dos.define(0x62, prefix);
}

void DosProcess::allocate(Regs& regs) {
  if (const std::optional<uint16_t> segment = memory_.allocate(regs.bx)) {
    regs.ax = *segment;
    return dos_ok(regs);
  }
  // BX goes in as the wanted size and comes back as the largest possible one, so a program can ask
  // for FFFFh paragraphs just to learn what is free.
  regs.bx = memory_.largest_free();
  dos_fail(regs, kDosNotEnoughMemory);
}

void DosProcess::free(Regs& regs) {
  if (!memory_.free(regs.es)) return dos_fail(regs, kDosInvalidBlock);
  dos_ok(regs);
}

void DosProcess::resize(Regs& regs) {
  // Must come before the ownership test: these segments succeed whatever size BX asks for, without
  // memory_ being consulted.
  if (regs.es < kDosArenaFirst) return dos_ok(regs);  // the program's own block
  if (!memory_.owns(regs.es)) return dos_fail(regs, kDosInvalidBlock);
  if (!memory_.resize(regs.es, regs.bx)) {
    regs.bx = memory_.largest_for(regs.es);
    return dos_fail(regs, kDosNotEnoughMemory);
  }
  dos_ok(regs);
}

}  // namespace pc
