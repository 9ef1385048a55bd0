// Programmable interval timer (three counters falling at 1.193182 MHz of
// host time) and the speaker gate.
//
//   40h, 41h, 42h  counters 0..2: write the reload value, read the count
//                  (low byte, high byte or both in turn, as programmed)
//   43h            control word: bits 7-6 counter (11b: read-back command),
//                  bits 5-4 access (00b latch the count, 01b low, 10b high,
//                  11b low then high), bits 3-1 mode, bit 0 BCD (ignored).
//                  Read-back: bit 5 clear latches the counts, bit 4 clear
//                  the status, of the counters in bits 1-3.
//   61h            bit 0 gate of counter 2, bit 1 speaker data; reads give
//                  bit 4 toggling every 15 us, bit 5 counter 2's output
//
// Modes 0 and 4 count down once and wrap; modes 2 (rate generator) and 3
// (square wave, falling by 2) repeat from the reload value; a reload of 0
// means 65536. A new count starts when its last byte is written. With gate
// and speaker data on and a count loaded in counter 2 the host sounds
// 1193182 / reload Hz; otherwise the speaker is off. Reading a count (or
// latching it) moves headless virtual time on by 1 us, so a busy-polled
// delay ends.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace pc {

constexpr double kPitHz = 1193182.0;

class Pit {
 public:
  explicit Pit(Machine& machine);
  void power_on();  // counters 0 and 2 in mode 3 with reload 65536, speaker off

 private:
  struct Counter {
    uint8_t mode = 3;
    uint8_t access = 3;        // 1 low, 2 high, 3 low then high
    uint32_t reload = 0x10000;
    uint64_t start_us = 0;     // when the current count was loaded
    uint16_t pending = 0;      // low byte written, high byte awaited
    bool write_high_next = false;
    bool read_high_next = false;
    bool latched = false;
    uint16_t latch = 0;
    bool status_latched = false;
    uint8_t status = 0;
    bool null_count = false;
  };

  uint8_t read_port(uint16_t port);
  void write_port(uint16_t port, uint8_t value);
  void write_control(uint8_t value);
  void write_count(Counter& c, uint8_t value);
  uint8_t read_count(Counter& c);
  uint64_t elapsed_counts(const Counter& c);
  uint16_t count_now(const Counter& c);
  bool output_now(const Counter& c);
  void latch_count(Counter& c);
  void latch_status(Counter& c);
  void update_speaker();

  Machine& machine_;
  std::array<Counter, 3> counters_{};
  uint8_t port61_ = 0;
  double speaker_hz_ = 0;
};

}  // namespace pc
