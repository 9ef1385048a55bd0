// 16.16 fixed point of the polygon fillers: a value a is held as a * 65536.
// The scale is that of the 32-bit program; the values are held in 64 bits so
// that corners far off the picture, and their differences, stay exact.
// Fast path: steps divided through reciprocals (step_divide, StepDivisor,
// short_divide); reference: the truncating division a / d (fixed_test.cpp
// holds them equal).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace torus {

using Fixed = int64_t;

constexpr int kFixedShift = 16;
constexpr Fixed kFixedOne = Fixed{1} << kFixedShift;

// a is an integer well inside +-2^46 (the fillers clamp corner coordinates).
constexpr Fixed to_fixed(int64_t a) {
  return a * kFixedOne;
}

// Pixel column of a position: division truncated toward zero (-1.5 gives -1).
constexpr int64_t fixed_position(Fixed x) {
  return x / kFixedOne;
}

// Integer part for table lookups: a logical shift, so a negative value gives
// a huge index that the lookup's clamp catches.
constexpr uint64_t fixed_index(Fixed x) {
  return static_cast<uint64_t>(x) >> kFixedShift;
}

// a / b truncated toward zero (b != 0). Ordinary values fit 32 bits, whose
// division is several times faster than the 64-bit one; the quotient is the same.
constexpr int64_t truncating_divide(int64_t a, int64_t b) {
  if (a >= INT32_MIN + 1 && a <= INT32_MAX && b >= INT32_MIN && b <= INT32_MAX)
    return static_cast<int32_t>(a) / static_cast<int32_t>(b);
  return a / b;
}

// Division by a span width through one multiply: for 1 <= d <= 2^31 and
// |a| < 2^31, with 2^(l-1) < d <= 2^l and m = floor(2^(31 + l) / d) + 1,
// a * m / 2^(31 + l) exceeds a / d by less than 1/d for a > 0 (so its floor
// is a div d), and lies just below a / d for a < 0 (so its floor plus one
// is the quotient truncated toward zero). The floor is an arithmetic shift;
// |a * m| stays below 2^63.
struct Reciprocal {
  int64_t multiplier;
  int shift;
};

constexpr Reciprocal reciprocal(uint32_t d) {
  int l = 0;
  while ((uint64_t{1} << l) < d) ++l;
  const int shift = 31 + l;
  return {static_cast<int64_t>((uint64_t{1} << shift) / d + 1), shift};
}

constexpr bool fits_reciprocal(int64_t a) {
  return a > -(int64_t{1} << 31) && a < (int64_t{1} << 31);
}

// a / d truncated toward zero, for fits_reciprocal(a).
constexpr int64_t reciprocal_divide(int64_t a, Reciprocal r) {
  return ((a * r.multiplier) >> r.shift) - (a >> 63);
}

// Divisors up to this come from a table of reciprocals. Entry 0 is {0, 0}:
// "dividing" by it gives 0 or 1 without a fault, a step for the walks that
// compute one without a branch where it is never taken (a one-pixel span,
// a horizontal edge).
constexpr int32_t kReciprocalDivisors = 1024;

constexpr std::array<Reciprocal, kReciprocalDivisors + 1> make_reciprocals() {
  std::array<Reciprocal, kReciprocalDivisors + 1> table{};
  for (uint32_t d = 1; d <= kReciprocalDivisors; ++d) table[d] = reciprocal(d);
  return table;
}
inline constexpr std::array<Reciprocal, kReciprocalDivisors + 1> kReciprocals = make_reciprocals();

// The inside walk's division: its values and their differences are 16.16
// values of at most 640, inside +-2^26. For those, a fixed shift of 37
// serves every table divisor: with m = floor(2^37 / d) + 1, a * m / 2^37
// lies within |a| / 2^37 < 2^-11 < 1/d of a / d, on the side reciprocal's
// does, so the same rounding gives the quotient, and |a * m| < 2^63.
constexpr int kShortShift = 37;
constexpr int64_t kShortLimit = int64_t{1} << 26;  // |a| below this

// m for each divisor 0..1024; entry 0 is 0, as kReciprocals' (the step
// of a one-pixel span or a horizontal edge, never taken).
constexpr std::array<int64_t, kReciprocalDivisors + 1> make_short_reciprocals() {
  std::array<int64_t, kReciprocalDivisors + 1> table{};
  for (uint32_t d = 1; d <= kReciprocalDivisors; ++d)
    table[d] = static_cast<int64_t>((uint64_t{1} << kShortShift) / d + 1);
  return table;
}
inline constexpr std::array<int64_t, kReciprocalDivisors + 1> kShortReciprocals = make_short_reciprocals();

// a / d truncated toward zero for |a| < kShortLimit, m = kShortReciprocals[d].
constexpr int64_t short_divide(int64_t a, int64_t m) {
  return ((a * m) >> kShortShift) - (a >> 63);
}

// a / d truncated toward zero for d >= 1: a span's or an edge's step.
constexpr int64_t step_divide(int64_t a, int64_t d) {
  if (d <= kReciprocalDivisors && fits_reciprocal(a))
    return reciprocal_divide(a, kReciprocals[static_cast<std::size_t>(d)]);
  return truncating_divide(a, d);
}

// step_divide of several values by one d >= 1: the reciprocal is looked up once.
class StepDivisor {
 public:
  explicit constexpr StepDivisor(int64_t d)
      : d_(d), reciprocal_(d <= kReciprocalDivisors ? kReciprocals[static_cast<std::size_t>(d)] : Reciprocal{0, 0}) {}
  constexpr int64_t operator()(int64_t a) const {
    if (d_ <= kReciprocalDivisors && fits_reciprocal(a)) return reciprocal_divide(a, reciprocal_);
    return truncating_divide(a, d_);
  }

 private:
  int64_t d_;
  Reciprocal reciprocal_;
};

static_assert(StepDivisor(3)(-5 * kFixedOne) == step_divide(-5 * kFixedOne, 3));
static_assert(StepDivisor(5000)(int64_t{1} << 40) == (int64_t{1} << 40) / 5000);
static_assert(step_divide(-5 * kFixedOne, 3) == -5 * kFixedOne / 3);
static_assert(step_divide(int64_t{1} << 40, 7) == (int64_t{1} << 40) / 7);
static_assert(reciprocal_divide(2147483647, reciprocal(1)) == 2147483647);
static_assert(reciprocal_divide(-2147483647, reciprocal(479)) == -2147483647 / 479);
static_assert(reciprocal_divide(2147483646, reciprocal(3)) == 2147483646 / 3);
static_assert(reciprocal_divide(-7, reciprocal(2)) == -3);
static_assert(reciprocal_divide(-8, reciprocal(2)) == -4 && reciprocal_divide(-1024, reciprocal(1024)) == -1);
static_assert(reciprocal_divide(-2147483647, reciprocal(1)) == -2147483647);
static_assert(reciprocal_divide(-1023, reciprocal(1024)) == 0 && reciprocal_divide(-1, reciprocal(1)) == -1);
static_assert(reciprocal_divide(-5, kReciprocals[0]) == 1 && reciprocal_divide(5, kReciprocals[0]) == 0);
static_assert(short_divide(kShortLimit - 1, kShortReciprocals[1]) == kShortLimit - 1);
static_assert(short_divide(-5, kShortReciprocals[0]) == 1 && short_divide(5, kShortReciprocals[0]) == 0);
static_assert(short_divide(-(kShortLimit - 1), kShortReciprocals[1024]) == -(kShortLimit - 1) / 1024);
static_assert(short_divide(-1024, kShortReciprocals[1024]) == -1 && short_divide(-1023, kShortReciprocals[1024]) == 0);
static_assert(truncating_divide(-7, 2) == -3 && truncating_divide(7, -2) == -3);
static_assert(truncating_divide(int64_t{1} << 40, 3) == (int64_t{1} << 40) / 3);
static_assert(fixed_position(-3 * kFixedOne / 2) == -1);
static_assert(fixed_position(3 * kFixedOne / 2) == 1);
static_assert(fixed_index(to_fixed(5) + kFixedOne - 1) == 5);
static_assert(fixed_index(-1) > 0xFFFFFFFFu);

}  // namespace torus
