// Interrupt calls through the RegisterBlock, and direct machine access.
//
//   rt_interrupt(n)      n <> 31h: DPMI 0300h with the real-mode call record
//                        (low 16 bits in and out, high halves kept);
//                        n = 31h: direct host call, full 32-bit registers
//   rt_key_waiting       int 16h 01h: ZF clear = a key waits
//   break handling       DOS 35h saves, 25h sets the 23h and 1Bh vectors
//   ports, peek/poke/move, interrupt flag, tone (PIT channel 2, port 61h)
//
// Real-mode call record (50 bytes at kRealModeCallOffset of the data area):
//   00h EDI  04h ESI  08h EBP  0Ch -  10h EBX  14h EDX  18h ECX  1Ch EAX
//   20h flags  22h ES  24h DS  26h FS  28h GS  2Ah IP  2Ch CS  2Eh SP  30h SS
// SS:SP = 0 asks the host for a real-mode stack of its own.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/machine.h"
#include "rtio/breaks.h"
#include "rtio/registers.h"
#include "rtio/tone.h"
#include "rtlib/core_internal.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"
#include "rtlib/state.h"

namespace rt_internal {
namespace {

// Segments of the program as the DOS extender found them at start.
constexpr uint16_t kStartCodeSegment = kPspSegment + 0x10;  // code follows the PSP
constexpr uint16_t kStartStackSegment = 0x2000;
constexpr uint16_t kStartFlags = 0x0202;  // interrupts on
// Where the library's Ctrl-C and Ctrl-Break handler sits: it only sets
// break_flag.
constexpr uint16_t kBreakHandlerSegment = kStartCodeSegment;
constexpr uint16_t kBreakHandlerOffset = 0x0040;

RegisterBlock& registers() {
  return state().registers;
}

rtio::BreakHandlers<Port32>& breaks() {
  return state().breaks;
}

uint32_t low16(int32_t v) {
  return static_cast<uint32_t>(v) & 0xFFFFu;
}

int32_t with_low16(int32_t field, uint16_t value) {
  return static_cast<int32_t>((static_cast<uint32_t>(field) & 0xFFFF0000u) | value);
}

uint32_t call_record() {
  return pc::linear(kDataSegment, kRealModeCallOffset);
}

constexpr uint32_t kCallRecordBytes = 50;

void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t get16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// The record is built whole, high halves and unused fields zero, and stored
// in one block: the bytes a store per field would leave.
void write_call_record(const pc::Regs& r) {
  uint8_t rec[kCallRecordBytes] = {};
  put16(rec + 0x00, r.di);
  put16(rec + 0x04, r.si);
  put16(rec + 0x08, r.bp);
  put16(rec + 0x10, r.bx);
  put16(rec + 0x14, r.dx);
  put16(rec + 0x18, r.cx);
  put16(rec + 0x1C, r.ax);
  put16(rec + 0x20, r.flags);
  put16(rec + 0x22, r.es);
  put16(rec + 0x24, r.ds);
  machine().memory().write_block(call_record(), rec, kCallRecordBytes);
}

void read_call_record(pc::Regs& r) {
  uint8_t rec[kCallRecordBytes];
  machine().memory().read_block(call_record(), rec, kCallRecordBytes);
  r.di = get16(rec + 0x00);
  r.si = get16(rec + 0x04);
  r.bp = get16(rec + 0x08);
  r.bx = get16(rec + 0x10);
  r.dx = get16(rec + 0x14);
  r.cx = get16(rec + 0x18);
  r.ax = get16(rec + 0x1C);
  r.flags = get16(rec + 0x20);
  r.es = get16(rec + 0x22);
  r.ds = get16(rec + 0x24);
}

void set_result_flags(uint16_t flags) {
  registers().flags = flags;
  registers().carry = (flags & pc::kFlagCarry) != 0 ? -1 : 0;
}

void protected_mode_call() {
  pc::Regs32 r;
  r.eax = static_cast<uint32_t>(registers().ax);
  r.ebx = static_cast<uint32_t>(registers().bx);
  r.ecx = static_cast<uint32_t>(registers().cx);
  r.edx = static_cast<uint32_t>(registers().dx);
  r.esi = static_cast<uint32_t>(registers().si);
  r.edi = static_cast<uint32_t>(registers().di);
  r.ebp = static_cast<uint32_t>(registers().bp);
  machine().host_call(r);
  registers().ax = static_cast<int32_t>(r.eax);
  registers().bx = static_cast<int32_t>(r.ebx);
  registers().cx = static_cast<int32_t>(r.ecx);
  registers().dx = static_cast<int32_t>(r.edx);
  registers().si = static_cast<int32_t>(r.esi);
  registers().di = static_cast<int32_t>(r.edi);
  registers().bp = static_cast<int32_t>(r.ebp);
  set_result_flags(r.flags);
}

void real_mode_call(uint8_t number) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(low16(registers().ax));
  r.bx = static_cast<uint16_t>(low16(registers().bx));
  r.cx = static_cast<uint16_t>(low16(registers().cx));
  r.dx = static_cast<uint16_t>(low16(registers().dx));
  r.si = static_cast<uint16_t>(low16(registers().si));
  r.di = static_cast<uint16_t>(low16(registers().di));
  r.bp = static_cast<uint16_t>(low16(registers().bp));
  r.ds = static_cast<uint16_t>(low16(registers().ds));
  r.es = static_cast<uint16_t>(low16(registers().es));
  real_interrupt(number, r);
  registers().ax = with_low16(registers().ax, r.ax);
  registers().bx = with_low16(registers().bx, r.bx);
  registers().cx = with_low16(registers().cx, r.cx);
  registers().dx = with_low16(registers().dx, r.dx);
  registers().si = with_low16(registers().si, r.si);
  registers().di = with_low16(registers().di, r.di);
  registers().bp = with_low16(registers().bp, r.bp);
  registers().ds = with_low16(registers().ds, r.ds);
  registers().es = with_low16(registers().es, r.es);
  set_result_flags(r.flags);
}

// Real-mode address of a segment:offset pair given as program integers.
uint32_t real_address(int32_t segment, int32_t offset) {
  return pc::linear(static_cast<uint16_t>(low16(segment)), static_cast<uint16_t>(low16(offset)));
}

}  // namespace

void real_interrupt(uint8_t number, pc::Regs& regs) {
  write_call_record(regs);
  pc::Regs32 call;
  call.eax = 0x0300;
  call.ebx = number;  // BH = 0: no flags for the host
  call.ecx = 0;       // no words from the protected-mode stack
  call.edi = call_record();
  machine().host_call(call);
  if (call.carry()) {
    regs.set_carry(true);  // the host could not make the call
    return;
  }
  read_call_record(regs);
}

void dos_call(pc::Regs& regs) {
  rtio::note_dos_request(registers(), regs.ah());
  real_interrupt(0x21, regs);
}

// The rest of the library's interrupt state is fresh with the run.
void reset_interrupt_state() {
  registers() = rtio::dos_start_registers<int32_t>(kPspSegment, kStartCodeSegment, kStartStackSegment, kStartFlags);
}

bool interrupts_enabled() {
  return state().interrupt_flag;
}

}  // namespace rt_internal

RegisterBlock* rt_register_block() {
  rt_internal::registers().data_segment = rt_internal::kDataSegment;
  return &rt_internal::registers();
}

void rt_interrupt(int32_t number) {
  const auto n = static_cast<uint8_t>(static_cast<uint32_t>(number) & 0xFFu);
  if (n == 0x31)
    rt_internal::protected_mode_call();
  else
    rt_internal::real_mode_call(n);
}

int32_t rt_key_waiting() {
  pc::Regs r;
  r.ax = 0x0100;
  rt_internal::real_interrupt(0x16, r);
  return r.zero() ? 0 : -1;
}

void rt_set_break_handling(bool on) {
  using namespace rt_internal;
  if (on)
    breaks().install(kBreakHandlerSegment, kBreakHandlerOffset);
  else
    breaks().restore();
}

int32_t rt_take_break() {
  return rt_internal::breaks().take_flag();
}

void rt_port_out(int32_t width, int32_t port, int32_t value) {
  const auto p = static_cast<uint16_t>(rt_internal::low16(port));
  const auto v = static_cast<uint32_t>(value);
  if (width == 0)
    rt_internal::machine().out8(p, static_cast<uint8_t>(v));
  else
    rt_internal::machine().out16(p, static_cast<uint16_t>(v));
}

int32_t rt_port_in(int32_t width, int32_t port) {
  const auto p = static_cast<uint16_t>(rt_internal::low16(port));
  return width == 0 ? rt_internal::machine().in8(p) : rt_internal::machine().in16(p);
}

int32_t rt_peek(int32_t segment, int32_t offset) {
  return rt_internal::machine().memory().read8(rt_internal::real_address(segment, offset));
}

void rt_poke(int32_t byte, int32_t segment, int32_t offset) {
  rt_internal::machine().memory().write8(rt_internal::real_address(segment, offset),
                                         static_cast<uint8_t>(static_cast<uint32_t>(byte)));
}

void rt_move(int32_t count, int32_t source_segment, int32_t source_offset, int32_t dest_segment,
             int32_t dest_offset) {
  if (count <= 0) return;
  pc::Memory& mem = rt_internal::machine().memory();
  const uint32_t from = rt_internal::real_address(source_segment, source_offset);
  const uint32_t to = rt_internal::real_address(dest_segment, dest_offset);
  // Beyond the end of memory nothing more can be read or stored.
  const uint32_t n = std::min(static_cast<uint32_t>(count), mem.size());
  uint8_t* src = mem.span(from, n);
  uint8_t* dst = mem.span(to, n);
  if (src != nullptr && dst != nullptr) {
    std::memmove(dst, src, n);
    return;
  }
  // Device windows or the end of memory: byte by byte, backwards when the
  // destination lies above the source.
  if (to > from) {
    for (uint32_t i = n; i-- > 0;) mem.write8(to + i, mem.read8(from + i));
  } else {
    for (uint32_t i = 0; i < n; ++i) mem.write8(to + i, mem.read8(from + i));
  }
}

void rt_interrupts(int32_t enable) {
  rt_internal::state().interrupt_flag = enable != 0;
}

void rt_tone(int32_t divisor, int32_t ticks, int32_t sound) {
  using namespace rt_internal;
  rtio::tone(machine(), bios_ticks, static_cast<uint16_t>(low16(divisor)), ticks, sound != 0);
}
