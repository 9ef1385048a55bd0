/*
 * Emulates three counters by arithmetic on host time: nothing ticks, and a count or output level
 * is worked out from the microseconds since start_us when it is asked for. A counter is programmed
 * by a control word and then by one or two reload bytes, the last of which starts the count. Reads
 * of its port yield a latched status first, then a latched count, otherwise a live one. Counter 2
 * and port 61h together decide the tone, so changes to either end in update_speaker.
 */
#include "platform/pit.h"

#include "platform/host_interface.h"

namespace pc {

namespace {
constexpr uint64_t kTimerHz = 1193182;
constexpr uint64_t kUsPerSecond = 1000000;
constexpr uint64_t kReadAdvance_us = 1;
constexpr uint8_t kGate2 = 0x01;
constexpr uint8_t kSpeakerData = 0x02;
constexpr uint8_t kRefreshToggle = 0x10;
constexpr uint8_t kCounter2Output = 0x20;
}  // namespace

Pit::Pit(Machine& machine) : machine_(machine) {
  machine_.ports().claim(
      0x40, 0x43, [this](uint16_t p) { return read_port(p); }, [this](uint16_t p, uint8_t v) { write_port(p, v); });
  machine_.ports().claim(
      0x61, 0x61, [this](uint16_t p) { return read_port(p); }, [this](uint16_t p, uint8_t v) { write_port(p, v); });
}

void Pit::power_on() {
  const uint64_t now = machine_.host().now_us();
  for (Counter& c : counters_) {
    c = Counter{};
    c.start_us = now;
  }
  port61_ = 0;
  speaker_hz_ = 0;
  // Told directly, since update_speaker would stay silent when the stored tone is already 0.
  machine_.host().speaker(0);
}

// Whole seconds and the rest are scaled apart: 2,500,000 us gives 2 * 1193182 + 596591 = 2982955
// counts.
uint64_t Pit::elapsed_counts(const Counter& c) {
  const uint64_t now = machine_.host().now_us();
  const uint64_t us = now >= c.start_us ? now - c.start_us : 0;
  // us * kTimerHz / 1e6 without overflowing 64 bits.
  return us / kUsPerSecond * kTimerHz + us % kUsPerSecond * kTimerHz / kUsPerSecond;
}

uint16_t Pit::count_now(const Counter& c) {
  const uint64_t n = elapsed_counts(c);
  switch (c.mode) {
    // Runs from reload down to 1, never 0, except that 65536 reads as 0 once cut to 16 bits.
    case 2: return static_cast<uint16_t>(c.reload - n % c.reload);
    case 3: {
      // Steps of 2 need an even period: reload 5 reads 4, 2, 4, 2. Reload 1 leaves 0, which must
      // not reach the modulo.
      const uint64_t even = c.reload & ~1u;
      if (even == 0) return 0;
      return static_cast<uint16_t>(even - (2 * n) % even);
    }
    default: return static_cast<uint16_t>(c.reload - n);  // wraps as a 16-bit counter does
  }
}

bool Pit::output_now(const Counter& c) {
  const uint64_t n = elapsed_counts(c);
  switch (c.mode) {
    // Low only for the last count of each period.
    case 2: return n % c.reload != c.reload - 1;
    // An odd reload gives the extra count to the high half: 5 is high for 3 counts and low for 2.
    case 3: return n % c.reload < (c.reload + 1) / 2;
    default: return n >= c.reload;
  }
}

void Pit::latch_count(Counter& c) {
  // A held latch is kept until it has been read, so a repeated command can't replace it.
  if (c.latched) return;
  machine_.host().advance_us(kReadAdvance_us);
  c.latch = count_now(c);
  c.latched = true;
  c.read_high_next = false;
}

void Pit::latch_status(Counter& c) {
  if (c.status_latched) return;
  // Mode 3, access 3, output high and a count loaded give 80h + 30h + 06h = B6h.
  c.status = static_cast<uint8_t>((output_now(c) ? 0x80 : 0) | (c.null_count ? 0x40 : 0) | (c.access << 4) |
                                  (c.mode << 1));
  c.status_latched = true;
}

void Pit::write_control(uint8_t value) {
  const unsigned select = value >> 6;
  if (select == 3) {  // read-back
    for (unsigned i = 0; i < 3; ++i) {
      if ((value & (2u << i)) == 0) continue;
      // The count goes first, so the output bit in the status is sampled after the time step that
      // latching makes.
      if ((value & 0x20) == 0) latch_count(counters_[i]);
      if ((value & 0x10) == 0) latch_status(counters_[i]);
    }
    return;
  }
  Counter& c = counters_[select];
  const uint8_t access = (value >> 4) & 3;
  // A latch command leaves mode, access and any half-written reload alone.
  if (access == 0) return latch_count(c);
  uint8_t mode = (value >> 1) & 7;
  if (mode > 5) mode = static_cast<uint8_t>(mode - 4);  // 6, 7 are 2, 3
  c.mode = mode;
  c.access = access;
  c.write_high_next = false;
  c.read_high_next = false;
  c.latched = false;
  c.status_latched = false;
  // Holds until a full reload arrives and keeps counter 2 silent meanwhile; reload and start_us
  // still have their old values.
  c.null_count = true;
  if (&c == &counters_[2]) update_speaker();
}

void Pit::write_count(Counter& c, uint8_t value) {
  bool complete = true;
  uint16_t count = 0;
  if (c.access == 1) {
    count = value;
  } else if (c.access == 2) {
    count = static_cast<uint16_t>(value << 8);
  } else if (!c.write_high_next) {
    // The running count is untouched until the high byte comes: A9h then 04h loads 04A9h = 1193,
    // about 1000 Hz on counter 2.
    c.pending = value;
    c.write_high_next = true;
    complete = false;
  } else {
    count = static_cast<uint16_t>(c.pending | (value << 8));
    c.write_high_next = false;
  }
  if (!complete) return;
  // Keeps reload nonzero, which the modulo and the speaker division rely on.
  c.reload = count == 0 ? 0x10000 : count;
  c.start_us = machine_.host().now_us();
  c.null_count = false;
  if (&c == &counters_[2]) update_speaker();
}

uint8_t Pit::read_count(Counter& c) {
  if (c.status_latched) {
    c.status_latched = false;
    return c.status;
  }
  uint16_t value;
  if (c.latched) {
    value = c.latch;
  } else {
    machine_.host().advance_us(kReadAdvance_us);
    value = count_now(c);
  }
  uint8_t byte;
  if (c.access == 1) {
    byte = static_cast<uint8_t>(value);
    c.latched = false;
  } else if (c.access == 2) {
    byte = static_cast<uint8_t>(value >> 8);
    c.latched = false;
  } else {
    // Without a latch each of the two reads takes a fresh count; a latch serves both halves from
    // one moment and is released after the high one.
    byte = static_cast<uint8_t>(c.read_high_next ? value >> 8 : value);
    if (c.read_high_next) c.latched = false;
    c.read_high_next = !c.read_high_next;
  }
  return byte;
}

uint8_t Pit::read_port(uint16_t port) {
  if (port == 0x61) {
    const uint64_t now = machine_.host().now_us();
    // At 20 us, 20 / 15 = 1 is odd and the bit is set; at 30 us it is clear again.
    const uint8_t refresh = (now / 15) % 2 ? kRefreshToggle : 0;
    const uint8_t out2 = output_now(counters_[2]) ? kCounter2Output : 0;
    return static_cast<uint8_t>((port61_ & 0x0F) | refresh | out2);
  }
  if (port == 0x43) return 0xFF;  // the control register cannot be read
  return read_count(counters_[port - 0x40]);
}

void Pit::write_port(uint16_t port, uint8_t value) {
  if (port == 0x61) {
    port61_ = value;
    return update_speaker();
  }
  if (port == 0x43) return write_control(value);
  write_count(counters_[port - 0x40], value);
}

void Pit::update_speaker() {
  const Counter& c = counters_[2];
  const bool on = (port61_ & (kGate2 | kSpeakerData)) == (kGate2 | kSpeakerData) && !c.null_count;
  const double hz = on ? kPitHz / static_cast<double>(c.reload) : 0.0;
  // The same inputs give the same double, so exact comparison is enough to call the host only on a
  // change of tone.
  if (hz == speaker_hz_) return;
  speaker_hz_ = hz;
  machine_.host().speaker(hz);
}

}  // namespace pc
