// Random numbers and the microsecond clock of the 32-bit build: the shared
// generators (rtio/random.h), seeded from the BIOS tick count at start-up,
// and the tick count refined by timer channel 0.
//
//   rt_random(n)       0..n-1 over the low 16 bits of n (rtio/random.h)
//   rt_microseconds    ticks in the high word, channel 0's count down in
//                      the low, scaled by 65536 / 1193182 x 10^6 / 65536
#include <cstdint>

#include "platform/machine.h"
#include "rtio/port.h"
#include "rtio/random.h"
#include "rtlib/core_internal.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"
#include "rtlib/state.h"

namespace rt_internal {

// The BIOS tick count (interrupt 1Ah, 00h), which the generators, the tone
// and the microsecond clock read.
uint32_t bios_ticks() {
  return rtio::bios_ticks<Port32>();
}

void seed_random_from_ticks() {
  state().random.reset();
  state().random.seed_first(bios_ticks());
}

}  // namespace rt_internal

int32_t rt_random(int32_t n) {
  using namespace rt_internal;
  return state().random.next(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(n))), bios_ticks);
}

void rt_seed_random(int32_t value) {
  rt_internal::state().random.seed(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

uint32_t rt_microseconds() {
  using namespace rt_internal;
  pc::Machine& m = machine();
  auto channel0_count = [&m]() {
    m.out8(0x43, 0x00);  // latch channel 0
    const uint8_t low = m.in8(0x40);
    const uint8_t high = m.in8(0x40);
    return static_cast<uint32_t>(low | (high << 8));
  };
  uint32_t ticks = bios_ticks() & 0xFFFFu;
  uint32_t count = channel0_count();
  const uint32_t again = bios_ticks() & 0xFFFFu;
  if (again != ticks) {
    ticks = again;
    count = channel0_count();
  }
  const uint32_t raw = (ticks << 16) + (0xFFFFu - count);
  return static_cast<uint32_t>((uint64_t{raw} * 0xD6872B02u) >> 32);
}
