// Interrupt calls, keyboard test, vectors, ports, tones, random numbers and
// the system report of the 16-bit build. The library runs in real mode, so
// every call is the interrupt itself; nothing goes through a host.
//
//   rt_interrupt(n)      AX..BP, DS, ES in and out, flags and carry stored
//   rt_key_waiting       int 16h 01h: ZF clear = a key waits
//   vectors              DOS 35h get, 25h set
//   break handling       23h and 1Bh to the library's handler (sets a flag)
//   rt_tone              PIT channel 2 and the speaker gate (port 61h)
//   rt_random            the shared generators (rtio/random.h)
#include <cstdint>

#include "platform/host_interface.h"
#include "platform/machine.h"
#include "rtio/breaks.h"
#include "rtio/registers.h"
#include "rtio/random.h"
#include "rtio/tone.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"
#include "rtlib16/state.h"

namespace rt16::internal {
namespace {

constexpr uint16_t kStartFlags = 0x0202;  // interrupts on

RegisterBlock& registers() {
  return state().registers;
}

rtio::BreakHandlers<Port16>& breaks() {
  return state().breaks;
}

Int word(uint16_t v) {
  return static_cast<Int>(v);
}
uint16_t bits(Int v) {
  return static_cast<uint16_t>(v);
}

}  // namespace

void bios(uint8_t number, pc::Regs& regs) {
  machine().interrupt(number, regs);
}

void dos_call(pc::Regs& regs) {
  rtio::note_dos_request(registers(), regs.ah());
  bios(0x21, regs);
}

uint32_t bios_ticks() {
  return rtio::bios_ticks<Port16>();
}

// The rest of the library's interrupt state is fresh with the run.
void reset_registers() {
  registers() = rtio::dos_start_registers<Int>(kPspSegment, kCodeSegment, kDataSegment, kStartFlags);
}

void seed_random_from_ticks() {
  state().random.reset();
  state().random.seed_first(bios_ticks());
}

}  // namespace rt16::internal

namespace rt16 {

using namespace internal;

RegisterBlock* rt_register_block() {
  registers().cs = word(kCodeSegment);
  registers().data_segment = word(kDataSegment);
  return &registers();
}

void rt_interrupt(Int number) {
  pc::Regs r;
  r.ax = bits(registers().ax);
  r.bx = bits(registers().bx);
  r.cx = bits(registers().cx);
  r.dx = bits(registers().dx);
  r.si = bits(registers().si);
  r.di = bits(registers().di);
  r.bp = bits(registers().bp);
  r.ds = bits(registers().ds);
  r.es = bits(registers().es);
  bios(static_cast<uint8_t>(number), r);
  registers().ax = word(r.ax);
  registers().bx = word(r.bx);
  registers().cx = word(r.cx);
  registers().dx = word(r.dx);
  registers().si = word(r.si);
  registers().di = word(r.di);
  registers().bp = word(r.bp);
  registers().ds = word(r.ds);
  registers().es = word(r.es);
  registers().flags = word(r.flags);
  registers().carry = r.carry() ? -1 : 0;
}

Int rt_key_waiting() {
  pc::Regs r;
  r.ax = 0x0100;
  bios(0x16, r);
  return r.zero() ? 0 : -1;
}

void rt_get_vector(uint8_t number, uint16_t& segment, uint16_t& offset) {
  rtio::BreakHandlers<Port16>::get_vector(number, segment, offset);
}

void rt_set_vector(uint8_t number, uint16_t segment, uint16_t offset) {
  rtio::BreakHandlers<Port16>::set_vector(number, segment, offset);
}

void rt_set_break_handling(bool on) {
  if (on)
    breaks().install(kCodeSegment, kBreakHandlerOffset);
  else
    breaks().restore();
}

Int rt_take_break() {
  return static_cast<Int>(breaks().take_flag());
}

void rt_interrupts(Int enable) {
  state().interrupt_flag = enable != 0;
}

void rt_port_out(Int width, uint16_t port, uint16_t value) {
  if (width == 0)
    machine().out8(port, static_cast<uint8_t>(value));
  else
    machine().out16(port, value);
}

uint16_t rt_port_in(Int width, uint16_t port) {
  return width == 0 ? machine().in8(port) : machine().in16(port);
}

void rt_tone(uint16_t divisor, Int ticks, Int sound) {
  rtio::tone(machine(), bios_ticks, divisor, ticks, sound != 0);
}

// The emulated PC: an 80386 class processor; the coprocessor and display
// from the BIOS equipment word and the video BIOS's display combination.
SystemInfo rt_system_info() {
  SystemInfo info{};
  info.processor = 3;
  pc::Regs equipment;
  bios(0x11, equipment);
  info.coprocessor = (equipment.ax & 0x0002) != 0 ? 3 : 0;
  pc::Regs dcc;
  dcc.ax = 0x1A00;
  bios(0x10, dcc);
  const uint8_t code = dcc.al() == 0x1A ? dcc.bl() : 0;
  info.display = code == 7 || code == 8 ? 3 : code == 4 || code == 5 ? 2 : code == 2 ? 1 : 0;
  info.monitor = code == 1 || code == 5 || code == 7 ? 0 : 1;
  if (code == 0) info.monitor = (equipment.ax & 0x0030) == 0x0030 ? 0 : 1;
  // Speed: passes of an empty loop until the tick count changes, from
  // the start of a tick.
  const uint32_t start = bios_ticks();
  uint32_t now = start;
  while (now == start) {
    machine().host().advance_us(1000);
    now = bios_ticks();
  }
  int32_t passes = 0;
  const uint32_t tick = now;
  while (now == tick && passes < 32767) {
    machine().host().advance_us(10);
    now = bios_ticks();
    ++passes;
  }
  info.speed = static_cast<Int>(passes);
  return info;
}

Int rt_random(Int n) {
  return static_cast<Int>(state().random.next(n, bios_ticks));
}

void rt_seed_random(uint16_t value) {
  state().random.seed(value);
}

}  // namespace rt16
