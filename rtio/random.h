// The random numbers of both run-time builds: three generators of moduli
// 8119h, 808Dh and 8003h over 16-bit states, held 32 bits wide so that
// doubling and summing never lose a carry.
#pragma once

#include <cstdint>

namespace rtio {

class Random {
 public:
  static constexpr uint32_t kSeed1 = 0x09E9, kSeed2 = 0x141D, kSeed3 = 0x1B72;

  void reset() { *this = Random{}; }
  // Start-up and negative n: s1 from the BIOS tick count.
  static uint32_t tick_seed(uint32_t ticks) { return (ticks & 0xFFFFu) | 0x0004u; }
  void seed_first(uint32_t ticks) { s1_ = tick_seed(ticks); }
  void seed(uint16_t value) {
    s1_ = value;
    s2_ = kSeed2;
    s3_ = kSeed3;
  }

  // A number in 0..n-1 for a 16-bit n; 0 resets the generators and gives 0,
  // a negative n reseeds s1 from ticks() first and uses -n.
  template <class Ticks>
  int32_t next(int16_t n, Ticks ticks) {
    int32_t m = n;
    if (m == 0) {
      reset();
      return 0;
    }
    if (m < 0) {
      seed_first(ticks());
      m = -m;
    }
    s1_ = reduce(2 * s1_, 0x8119);
    s2_ = reduce(2 * s2_, 0x808D);
    s3_ = reduce(s1_ + s2_ + s3_, 0x8003);
    const uint32_t a = (s3_ & 0x80u) != 0 ? (s3_ ^ 0x8000u) : s3_;
    const auto divisor = static_cast<uint32_t>(m);
    if (divisor < 256) return static_cast<int32_t>(a % divisor);
    return static_cast<int32_t>((((s3_ & 0xFFu) << 16) + a) % divisor);
  }

 private:
  static uint32_t reduce(uint32_t s, uint32_t m) {
    while (s >= m) s -= m;
    return s;
  }

  uint32_t s1_ = kSeed1, s2_ = kSeed2, s3_ = kSeed3;
};

}  // namespace rtio
