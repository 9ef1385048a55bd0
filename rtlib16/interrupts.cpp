// Interrupt calls, keyboard test, vectors, ports, tones, random numbers and
// the system report of the 16-bit build. The library runs in real mode, so
// every call is the interrupt itself; nothing goes through a host.
//
//   rt_interrupt(n)      AX..BP, DS, ES in and out, flags and carry stored
//   rt_key_waiting       int 16h 01h: ZF clear = a key waits
//   vectors              DOS 35h get, 25h set
//   break handling       23h and 1Bh to the library's handler (sets a flag)
//   rt_tone              PIT channel 2 and the speaker gate (port 61h)
#include <cstdint>

#include "platform/host.h"
#include "platform/machine.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"

namespace rt16::internal {
namespace {

constexpr uint8_t kCtrlCVector = 0x23;
constexpr uint8_t kCtrlBreakVector = 0x1B;
constexpr uint16_t kStartFlags = 0x0202;  // interrupts on

struct BreakState {
  Int flag = 0;
  bool installed = false;
  uint16_t old_23_segment = 0, old_23_offset = 0;
  uint16_t old_1b_segment = 0, old_1b_offset = 0;
};

struct RandomState {
  uint32_t s1 = 0x09E9, s2 = 0x141D, s3 = 0x1B72;
};

RegisterBlock registers{};
BreakState breaks;
bool interrupt_flag = true;
RandomState random_state;

Int word(uint16_t v) {
  return static_cast<Int>(v);
}
uint16_t bits(Int v) {
  return static_cast<uint16_t>(v);
}

uint32_t reduce(uint32_t s, uint32_t m) {
  while (s >= m) s -= m;
  return s;
}

uint32_t tick_seed() {
  return (bios_ticks() & 0xFFFFu) | 0x0004u;
}

}  // namespace

void bios(uint8_t number, pc::Regs& regs) {
  machine().interrupt(number, regs);
}

void dos_call(pc::Regs& regs) {
  registers.last_interrupt = 0x21;
  registers.last_function = regs.ah();
  bios(0x21, regs);
}

uint32_t bios_ticks() {
  pc::Regs r;
  bios(0x1A, r);
  return (static_cast<uint32_t>(r.cx) << 16) | r.dx;
}

// DOS starts a program with AX = 0, CX = 00FFh, DX = DS = ES = the prefix.
void reset_registers() {
  registers = RegisterBlock{};
  registers.cx = 0x00FF;
  registers.dx = word(kPspSegment);
  registers.cs = word(kCodeSegment);
  registers.ss = word(kDataSegment);
  registers.ds = word(kPspSegment);
  registers.es = word(kPspSegment);
  registers.flags = word(kStartFlags);
  breaks = BreakState{};
  interrupt_flag = true;
}

bool break_handlers_installed() {
  return breaks.installed;
}

void restore_break_handlers() {
  if (!breaks.installed) return;
  rt_set_vector(kCtrlCVector, breaks.old_23_segment, breaks.old_23_offset);
  rt_set_vector(kCtrlBreakVector, breaks.old_1b_segment, breaks.old_1b_offset);
  breaks.installed = false;
}

void seed_random_from_ticks() {
  random_state = RandomState{};
  random_state.s1 = tick_seed();
}

}  // namespace rt16::internal

namespace rt16 {

using namespace internal;

RegisterBlock* rt_register_block() {
  registers.cs = word(kCodeSegment);
  registers.data_segment = word(kDataSegment);
  return &registers;
}

void rt_interrupt(Int number) {
  pc::Regs r;
  r.ax = bits(registers.ax);
  r.bx = bits(registers.bx);
  r.cx = bits(registers.cx);
  r.dx = bits(registers.dx);
  r.si = bits(registers.si);
  r.di = bits(registers.di);
  r.bp = bits(registers.bp);
  r.ds = bits(registers.ds);
  r.es = bits(registers.es);
  bios(static_cast<uint8_t>(number), r);
  registers.ax = word(r.ax);
  registers.bx = word(r.bx);
  registers.cx = word(r.cx);
  registers.dx = word(r.dx);
  registers.si = word(r.si);
  registers.di = word(r.di);
  registers.bp = word(r.bp);
  registers.ds = word(r.ds);
  registers.es = word(r.es);
  registers.flags = word(r.flags);
  registers.carry = r.carry() ? -1 : 0;
}

Int rt_key_waiting() {
  pc::Regs r;
  r.ax = 0x0100;
  bios(0x16, r);
  return r.zero() ? 0 : -1;
}

void rt_get_vector(uint8_t number, uint16_t& segment, uint16_t& offset) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(0x3500 | number);
  dos_call(r);
  segment = r.es;
  offset = r.bx;
}

void rt_set_vector(uint8_t number, uint16_t segment, uint16_t offset) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(0x2500 | number);
  r.ds = segment;
  r.dx = offset;
  dos_call(r);
}

void rt_set_break_handling(bool on) {
  if (!on) {
    restore_break_handlers();
    return;
  }
  if (!breaks.installed) {
    rt_get_vector(0x23, breaks.old_23_segment, breaks.old_23_offset);
    rt_get_vector(0x1B, breaks.old_1b_segment, breaks.old_1b_offset);
    breaks.installed = true;
  }
  rt_set_vector(0x23, kCodeSegment, kBreakHandlerOffset);
  rt_set_vector(0x1B, kCodeSegment, kBreakHandlerOffset);
}

Int rt_take_break() {
  const Int flag = breaks.flag;
  breaks.flag = 0;
  return flag;
}

void rt_interrupts(Int enable) {
  interrupt_flag = enable != 0;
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
  pc::Machine& m = machine();
  const auto gate = [&m](bool on) {
    const uint8_t value = m.in8(0x61);
    m.out8(0x61, static_cast<uint8_t>(on ? (value | 0x03) : (value & ~0x03)));
  };
  if (sound != 0) {
    m.out8(0x43, 0xB6);  // channel 2, low then high byte, mode 3
    m.out8(0x42, static_cast<uint8_t>(divisor));
    m.out8(0x42, static_cast<uint8_t>(divisor >> 8));
    gate(true);
  }
  constexpr uint64_t kTick_us = 54925;  // 65536 / 1193182 s
  uint32_t previous = bios_ticks();
  int32_t elapsed = 0;
  while (elapsed < ticks) {
    m.host().advance_us(kTick_us);  // headless virtual time moves on while we wait
    m.host().poll_input(m);
    const uint32_t now = bios_ticks();
    elapsed += static_cast<int32_t>(now >= previous ? now - previous : now + 0x1800B0u - previous);
    previous = now;
  }
  gate(false);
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
  RandomState& s = random_state;
  int32_t m = n;
  if (m == 0) {
    s = RandomState{};
    return 0;
  }
  if (m < 0) {
    s.s1 = tick_seed();
    m = -m;
  }
  s.s1 = reduce(2 * s.s1, 0x8119);
  s.s2 = reduce(2 * s.s2, 0x808D);
  s.s3 = reduce(s.s1 + s.s2 + s.s3, 0x8003);
  const uint32_t a = (s.s3 & 0x80u) != 0 ? (s.s3 ^ 0x8000u) : s.s3;
  const auto divisor = static_cast<uint32_t>(m);
  if (divisor < 256) return static_cast<Int>(a % divisor);
  return static_cast<Int>((((s.s3 & 0xFFu) << 16) + a) % divisor);
}

void rt_seed_random(uint16_t value) {
  random_state.s1 = value;
  random_state.s2 = 0x141D;
  random_state.s3 = 0x1B72;
}

}  // namespace rt16
