// A tone in either run-time build: PIT channel 2 in mode 3 at the divisor,
// the speaker gate and data bits (0 and 1 of port 61h) on for a number of
// BIOS clock ticks, then off. Without sound it only waits.
#pragma once

#include <cstdint>

#include "platform/bios_clock.h"
#include "platform/host_interface.h"
#include "platform/machine.h"

namespace rtio {

inline void speaker_gate(pc::Machine& m, bool on) {
  const uint8_t value = m.in8(0x61);
  m.out8(0x61, static_cast<uint8_t>(on ? (value | 0x03) : (value & ~0x03)));
}

// bios_ticks: the build's reading of the tick count (interrupt 1Ah, 00h).
inline void tone(pc::Machine& m, uint32_t (*bios_ticks)(), uint16_t divisor, int32_t ticks, bool sound) {
  if (sound) {
    m.out8(0x43, 0xB6);  // channel 2, low then high byte, mode 3
    m.out8(0x42, static_cast<uint8_t>(divisor));
    m.out8(0x42, static_cast<uint8_t>(divisor >> 8));
    speaker_gate(m, true);
  }
  // Count elapsed ticks reading by reading, so that the daily wrap of the
  // count (and waits longer than a day) come out right.
  constexpr uint64_t kTick_us = 54925;  // 65536 / 1193182 s
  uint32_t previous = bios_ticks();
  int64_t elapsed = 0;
  while (elapsed < ticks) {
    m.host().advance_us(kTick_us);  // headless virtual time moves on while we wait
    m.host().poll_input(m);
    const uint32_t now = bios_ticks();
    elapsed += now >= previous ? now - previous : now + pc::kTicksPerDay - previous;
    previous = now;
  }
  speaker_gate(m, false);
}

}  // namespace rtio
