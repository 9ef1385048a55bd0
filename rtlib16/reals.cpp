// Software reals of the 16-bit build: no coprocessor and no host floating
// point. Every operation unpacks its doubles into the working form (64-bit
// mantissa with the integer bit at bit 63, unbiased exponent, sign, class),
// computes the exact result in 128-bit integers and rounds it once to 64
// bits, to nearest, ties to even; packing into a double keeps 53 bits and
// rounds away from zero when a dropped bit is set.
//
//   real_status (x87 layout)   cleared by add, sub, mul, div and remainder;
//                              every step ORs in its flags
//   error check                6 division by zero, else 7 overflow, else 8
//                              underflow, only when no error waits
//
// The cosine is an even polynomial of degree 16 (kCosine, evaluated in x^2
// by Horner's rule) after reduction into [0, pi/2]; the sine is the cosine
// of pi/2 - x, the difference kept in working form.
// Arctangent, logarithm and exponential are argument reduction and series
// in the working form.
#include <bit>
#include <cstdint>

#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"
#include "rtlib16/state.h"

namespace rt16::internal {
namespace {

__extension__ typedef unsigned __int128 U128;

enum RealClass : uint8_t { kNormal = 0, kZero = 1, kNaN = 2, kInfinity = 3 };

struct Unpacked {
  uint64_t mantissa;  // bit 63 is the integer bit of a normal number
  int32_t exponent;   // value = mantissa / 2^63 * 2^exponent
  uint8_t sign;       // 80h negative
  uint8_t cls;
};

constexpr int32_t kZeroExponent = -16383;
constexpr int32_t kTopExponent = 16384;
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr uint64_t kFractionMask = (uint64_t{1} << 52) - 1;

constexpr Unpacked normal(uint64_t mantissa, int32_t exponent, uint8_t sign = 0) {
  return {mantissa, exponent, sign, kNormal};
}

// Constants in working form. pi and its multiples exactly as the library
// holds them; the others the 64-bit values nearest to them.
constexpr Unpacked kOne = normal(kIntegerBit, 0);
constexpr Unpacked kPi = normal(0xC90FDAA22168C182, 1);
constexpr Unpacked kHalfPi = normal(0xC90FDAA22168C182, 0);
constexpr Unpacked kTwoPi = normal(0xC90FDAA22168C182, 2);
constexpr Unpacked kThreeHalfPi = normal(0x96CBE3F9990E9121, 2);
constexpr Unpacked kQuarterPi = normal(0xC90FDAA22168C182, -1);
constexpr Unpacked kLn2 = normal(0xB17217F7D1CF79AC, -1);
constexpr Unpacked kLn10 = normal(0x935D8DDDAAA8AC17, 1);
constexpr Unpacked kSqrt2 = normal(0xB504F333F9DE6484, 0);
constexpr Unpacked kCosine[9] = {
    normal(0xFFFFFFFFFFFFFFB8, -1),       normal(0xFFFFFFFFFFFFDAF8, -2, 0x80),
    normal(0xAAAAAAAAAA9E1CA8, -5),       normal(0xB60B60B604DD0E80, -10, 0x80),
    normal(0xD00D00CCA725980A, -16),      normal(0x93F27CBCD3379C72, -22, 0x80),
    normal(0x8F766FAA9B68D7BE, -29),      normal(0xC9A855904F0634A5, -37, 0x80),
    normal(0xCF923CB8F497BD5A, -45),
};

uint8_t& real_status() {
  return state().real_status;
}

void flag(uint8_t f) {
  real_status() = static_cast<uint8_t>(real_status() | f);
}

constexpr Unpacked zero(uint8_t sign = 0) {
  return {0, kZeroExponent, sign, kZero};
}
constexpr Unpacked infinity(uint8_t sign) {
  return {kIntegerBit, kTopExponent, sign, kInfinity};
}
constexpr Unpacked not_a_number(uint8_t sign = 0) {
  return {kIntegerBit | (kIntegerBit >> 1), kTopExponent, sign, kNaN};
}
Unpacked invalid() {
  flag(kRealInvalid);
  return not_a_number();
}

Unpacked negated(Unpacked u) {
  u.sign ^= 0x80;
  return u;
}
Unpacked magnitude(Unpacked u) {
  u.sign = 0;
  return u;
}

int leading_zeros(U128 v) {
  const auto high = static_cast<uint64_t>(v >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(v));
}

// --- unpack and pack ---

Unpacked unpack(Real r) {
  const uint64_t bits = r.bits;
  const uint8_t sign = (bits & kSignBit) ? 0x80 : 0;
  const auto biased = static_cast<int32_t>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & kFractionMask;
  if (biased == 0x7FF) {
    if (fraction == 0) return infinity(sign);
    return {kIntegerBit | (fraction << 11), kTopExponent, sign, kNaN};
  }
  if (biased == 0) {
    if (fraction == 0) return zero(sign);
    // Denormal: integer bit 0, exponent -1022, then normalised.
    flag(kRealDenormal);
    const uint64_t m = fraction << 11;
    const int shift = std::countl_zero(m);
    return normal(m << shift, -1022 - shift, sign);
  }
  return normal(kIntegerBit | (fraction << 11), biased - 1023, sign);
}

Real pack(Unpacked u) {
  const uint64_t sign = u.sign ? kSignBit : 0;
  switch (u.cls) {
    case kZero:
      return Real{sign};
    case kInfinity:
      return Real{sign | (uint64_t{0x7FF} << 52)};
    case kNaN: {
      uint64_t fraction = (u.mantissa >> 11) & kFractionMask;
      if (fraction == 0) fraction = uint64_t{1} << 51;
      return Real{sign | (uint64_t{0x7FF} << 52) | fraction};
    }
    default:
      break;
  }
  int32_t e = u.exponent;
  if (e >= 1024) {
    flag(kRealOverflow | kRealInexact);
    return Real{sign | (uint64_t{0x7FF} << 52)};
  }
  if (e <= -1023) {
    // Denormalised: excess bits dropped. Underflow is the only flag here;
    // inexact comes from the rounding to 64 bits and the normal packing.
    flag(kRealUnderflow);
    const int32_t shift = -e - 1011;
    const uint64_t fraction = shift >= 64 ? 0 : u.mantissa >> shift;
    return Real{sign | fraction};
  }
  uint64_t kept = u.mantissa >> 11;
  if ((u.mantissa & 0x7FF) != 0) {
    flag(kRealInexact);
    ++kept;  // away from zero
    if (kept == (uint64_t{1} << 53)) {
      kept >>= 1;
      if (++e >= 1024) {
        flag(kRealOverflow);
        return Real{sign | (uint64_t{0x7FF} << 52)};
      }
    }
  }
  return Real{sign | (static_cast<uint64_t>(e + 1023) << 52) | (kept & kFractionMask)};
}

// The exact value r / 2^126 * 2^e rounded to the working form.
Unpacked round_working(uint8_t sign, U128 r, int32_t e) {
  if (r == 0) return zero();
  const int top = 127 - leading_zeros(r);
  int32_t exponent = e + top - 126;
  uint64_t kept;
  if (top > 63) {
    const int shift = top - 63;
    const U128 dropped = r & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    U128 k = r >> shift;
    if (dropped != 0) flag(kRealInexact);
    if (dropped > half || (dropped == half && (k & 1) != 0)) ++k;
    if (k >> 64) {
      k >>= 1;
      ++exponent;
    }
    kept = static_cast<uint64_t>(k);
  } else {
    kept = static_cast<uint64_t>(r) << (63 - top);
  }
  if (exponent >= kTopExponent) {
    flag(kRealOverflow | kRealInexact);
    return infinity(sign);
  }
  if (exponent <= kZeroExponent) {
    flag(kRealUnderflow | kRealInexact);
    return zero(sign);
  }
  return normal(kept, exponent, sign);
}

// --- the two-operand operations in working form ---

bool magnitude_below(const Unpacked& a, const Unpacked& b) {
  if (a.cls == kZero) return b.cls != kZero;
  if (b.cls == kZero) return false;
  if (a.exponent != b.exponent) return a.exponent < b.exponent;
  return a.mantissa < b.mantissa;
}

Unpacked add_normals(Unpacked a, Unpacked b) {
  if (magnitude_below(a, b)) std::swap(a, b);
  const int64_t d = int64_t{a.exponent} - b.exponent;
  const U128 x = U128{a.mantissa} << 63;
  U128 y = U128{b.mantissa} << 63;
  if (d >= 127) {
    y = 1;  // only its sticky bit is left
  } else if (d > 0) {
    const bool sticky = (y & ((U128{1} << d) - 1)) != 0;
    y = (y >> d) | (sticky ? 1 : 0);
  }
  const U128 r = a.sign == b.sign ? x + y : x - y;
  return round_working(a.sign, r, a.exponent);
}

Unpacked w_add(Unpacked a, Unpacked b, bool subtract = false) {
  const Unpacked b_given = b;
  if (subtract) b = negated(b);
  if (a.cls == kNaN || b.cls == kNaN) {
    flag(kRealInvalid);
    return a.cls == kNaN ? a : b_given;
  }
  if (b.cls == kZero) return a;
  if (a.cls == kZero) return b;
  if (a.cls == kInfinity && b.cls == kInfinity) {
    flag(kRealInvalid);
    return b_given;
  }
  if (b.cls == kInfinity) return b;
  if (a.cls == kInfinity) return a;
  return add_normals(a, b);
}

Unpacked w_sub(Unpacked a, Unpacked b) {
  return w_add(a, b, true);
}

Unpacked w_mul(Unpacked a, Unpacked b) {
  const uint8_t sign = a.sign ^ b.sign;
  if (a.cls == kNaN || b.cls == kNaN) {
    flag(kRealInvalid);
    return a.cls == kNaN ? a : b;
  }
  if ((a.cls == kZero && b.cls == kInfinity) || (a.cls == kInfinity && b.cls == kZero)) return invalid();
  if (a.cls == kZero || b.cls == kZero) return zero(sign);
  if (a.cls == kInfinity || b.cls == kInfinity) return infinity(sign);
  return round_working(sign, U128{a.mantissa} * b.mantissa, a.exponent + b.exponent);
}

Unpacked w_div(Unpacked a, Unpacked b) {
  const uint8_t sign = a.sign ^ b.sign;
  if (a.cls == kNaN || b.cls == kNaN) {
    flag(kRealInvalid);
    if (b.cls == kZero) flag(kRealZeroDivide);
    return a.cls == kNaN ? a : b;
  }
  if (b.cls == kZero) {
    flag(kRealZeroDivide);
    if (a.cls == kZero) return invalid();
    return infinity(sign);
  }
  if (a.cls == kInfinity && b.cls == kInfinity) return invalid();
  if (a.cls == kZero || b.cls == kInfinity) return zero(sign);
  if (a.cls == kInfinity) return infinity(sign);
  // Two long-division steps give 127 quotient bits; the rest is sticky.
  const U128 first = U128{a.mantissa} << 63;
  const U128 q1 = first / b.mantissa, r1 = first % b.mantissa;
  const U128 second = r1 << 63;
  const U128 q2 = second / b.mantissa, r2 = second % b.mantissa;
  const U128 q = (q1 << 63) | q2 | (r2 != 0 ? 1 : 0);
  return round_working(sign, q, a.exponent - b.exponent);
}

Unpacked scaled(Unpacked u, int32_t by) {  // u * 2^by, for normal u
  if (u.cls != kNormal) return u;
  const int64_t e = int64_t{u.exponent} + by;
  if (e >= kTopExponent) {
    flag(kRealOverflow);
    return infinity(u.sign);
  }
  if (e <= kZeroExponent) {
    flag(kRealUnderflow);
    return zero(u.sign);
  }
  u.exponent = static_cast<int32_t>(e);
  return u;
}

Unpacked from_integer(int32_t v) {
  if (v == 0) return zero();
  const uint8_t sign = v < 0 ? 0x80 : 0;
  const uint64_t m = v < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
  const int lz = std::countl_zero(m);
  return normal(m << lz, 63 - lz, sign);
}

// The fractional part with its sign; none is left from 2^63 on.
Unpacked fraction_part(Unpacked u) {
  if (u.cls == kZero) return u;
  if (u.cls != kNormal) return invalid();
  if (u.exponent < 0) return u;
  if (u.exponent >= 63) return zero(u.sign);
  const uint64_t m = u.mantissa & ((uint64_t{1} << (63 - u.exponent)) - 1);
  if (m == 0) return zero(u.sign);
  const int shift = std::countl_zero(m);
  return normal(m << shift, u.exponent - shift, u.sign);
}

// Magnitude below 2^power (zero included).
bool below_power_of_two(const Unpacked& u, int32_t power) {
  return u.cls == kZero || (u.cls == kNormal && u.exponent < power);
}

// --- cosine and sine ---

Unpacked cosine_polynomial(Unpacked t) {
  const Unpacked s = w_mul(t, t);
  Unpacked acc = kCosine[8];
  for (int k = 7; k >= 0; --k) acc = w_add(w_mul(acc, s), kCosine[k]);
  return acc;
}

Unpacked cosine(Unpacked x) {
  x = magnitude(x);
  if (x.cls == kNaN || x.cls == kInfinity) return invalid();
  if (magnitude_below(kTwoPi, x)) x = w_mul(fraction_part(w_div(x, kTwoPi)), kTwoPi);
  if (magnitude_below(x, kHalfPi)) return below_power_of_two(x, -18) ? kOne : cosine_polynomial(x);
  if (magnitude_below(x, kThreeHalfPi)) return negated(cosine_polynomial(w_sub(kPi, x)));
  return cosine_polynomial(w_sub(kTwoPi, x));
}

Unpacked sine(Unpacked x) {
  if (below_power_of_two(x, -15)) return x;
  return cosine(w_sub(kHalfPi, x));
}

// --- square root ---

Unpacked square_root(Unpacked x) {
  if (x.cls == kZero || x.cls == kNaN) return x;
  if (x.cls == kInfinity && x.sign == 0) return x;
  Unpacked y = x;
  y.exponent = x.exponent >> 1;  // arithmetic shift
  for (int step = 0; step < 6; ++step) y = scaled(w_add(y, w_div(x, y)), -1);
  return y;
}

// --- arctangent, logarithm, exponential (series in working form) ---

// Sum of term_k / (2k + 1) with term_k = t^(2k+1) * (sign)^k.
Unpacked odd_series(Unpacked t, bool alternate) {
  const Unpacked t2 = w_mul(t, t);
  Unpacked sum = t, power = t;
  for (int32_t k = 1; k < 64; ++k) {
    power = w_mul(power, t2);
    if (power.cls != kNormal) break;
    Unpacked term = w_div(power, from_integer(2 * k + 1));
    if (alternate && (k & 1)) term = negated(term);
    if (sum.cls == kNormal && term.exponent < sum.exponent - 66) break;
    sum = w_add(sum, term);
  }
  return sum;
}

// Arctangent of t >= 0 (normal or zero or infinity).
Unpacked arctangent(Unpacked t) {
  if (t.cls == kZero) return t;
  if (t.cls == kInfinity) return kHalfPi;
  if (magnitude_below(kOne, t)) return w_sub(kHalfPi, arctangent(w_div(kOne, t)));
  // Two halvings of the angle: atan t = 2 atan(t / (1 + sqrt(1 + t^2))).
  for (int i = 0; i < 2; ++i) t = w_div(t, w_add(kOne, square_root(w_add(kOne, w_mul(t, t)))));
  return scaled(odd_series(t, true), 2);
}

Unpacked arcsine(Unpacked x) {
  if (x.cls == kZero || x.cls == kNaN) return x;
  const Unpacked m = magnitude(x);
  if (magnitude_below(kOne, m)) return invalid();
  Unpacked r;
  if (!magnitude_below(m, kOne)) {
    r = kHalfPi;
  } else {
    const Unpacked rest = w_mul(w_sub(kOne, m), w_add(kOne, m));  // 1 - x^2 without cancellation
    r = arctangent(w_div(m, square_root(rest)));
  }
  r.sign = x.sign;
  return r;
}

// ln x for a normal x > 0: e ln 2 + 2 atanh((m - 1) / (m + 1)), m in [sqrt(1/2), sqrt(2)).
Unpacked logarithm(Unpacked x) {
  int32_t e = x.exponent;
  Unpacked m = x;
  m.exponent = 0;
  if (magnitude_below(kSqrt2, m)) {
    m.exponent = -1;
    ++e;
  }
  const Unpacked s = w_div(w_sub(m, kOne), w_add(m, kOne));
  const Unpacked series = s.cls == kZero ? s : scaled(odd_series(s, false), 1);
  return w_add(w_mul(from_integer(e), kLn2), series);
}

// e^x for 0 <= x < 11000: 2^k e^r with r = x - k ln 2.
Unpacked exponential_of(Unpacked x) {
  const Unpacked q = w_add(w_div(x, kLn2), normal(kIntegerBit, -1));  // x / ln 2 + 1/2
  int32_t k = 0;
  if (q.cls == kNormal && q.exponent >= 0) k = static_cast<int32_t>(q.mantissa >> (63 - q.exponent));
  const Unpacked r = w_sub(x, w_mul(from_integer(k), kLn2));
  Unpacked sum = kOne, term = kOne;
  for (int32_t n = 1; n < 40; ++n) {
    term = w_div(w_mul(term, r), from_integer(n));
    if (term.cls != kNormal || term.exponent < -70) break;
    sum = w_add(sum, term);
  }
  return scaled(sum, k);
}

// ln x or log10 x; zero and negative numbers raise error 11.
Unpacked checked_logarithm(Unpacked u, bool decimal) {
  if (u.cls == kNaN) return u;
  if (u.sign || u.cls == kZero) {
    rt_raise_error(11);
    return u.cls == kZero ? infinity(0x80) : not_a_number();
  }
  if (u.cls == kInfinity) return u;
  return decimal ? w_div(logarithm(u), kLn10) : logarithm(u);
}

// --- the error check after an operation ---

void check_status() {
  if (error_pending()) return;
  if (real_status() & kRealZeroDivide)
    rt_raise_error(6);
  else if (real_status() & kRealOverflow)
    rt_raise_error(7);
  else if (real_status() & kRealUnderflow)
    rt_raise_error(8);
}

Real finish(Unpacked u) {
  const Real r = pack(u);
  check_status();
  return r;
}

Real two_operand(Real a, Real b, Unpacked (*operation)(Unpacked, Unpacked)) {
  real_status() = 0;
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  return finish(operation(x, y));
}

}  // namespace

void reset_reals() {
  real_status() = 0;
}

}  // namespace rt16::internal

namespace rt16 {

using namespace internal;

uint8_t rt_real_status() {
  return real_status();
}

Real rt_int_to_real(Int value) {
  return pack(from_integer(value));
}

Int rt_real_to_int(Real x) {
  const Unpacked u = unpack(x);
  if (u.cls == kZero) return 0;
  int32_t result = 32767;
  bool fits = false;
  if (u.cls == kNormal && u.exponent < 16) {
    int32_t n;
    if (u.exponent <= -2) {
      n = 0;
    } else if (u.exponent == -1) {
      n = 1;
    } else {
      const auto whole = static_cast<int32_t>(u.mantissa >> (63 - u.exponent));
      const auto half = static_cast<int32_t>((u.mantissa >> (62 - u.exponent)) & 1);
      n = whole + half;
    }
    if (u.sign) n = -n;
    fits = n >= -32768 && n <= 32767;
    if (fits) result = n;
  }
  if (!fits) {
    rt_raise_error(9);
    return 32767;
  }
  return static_cast<Int>(result);
}

Real rt_real_add(Real a, Real b) {
  return two_operand(a, b, [](Unpacked x, Unpacked y) { return w_add(x, y); });
}

Real rt_real_sub(Real a, Real b) {
  return two_operand(a, b, [](Unpacked x, Unpacked y) { return w_sub(x, y); });
}

Real rt_real_mul(Real a, Real b) {
  return two_operand(a, b, w_mul);
}

Real rt_real_div(Real a, Real b) {
  return two_operand(a, b, w_div);
}

Real rt_real_rem(Real a, Real b) {
  return two_operand(a, b, [](Unpacked x, Unpacked y) {
    Unpacked r = w_mul(fraction_part(w_div(x, y)), y);
    if (r.cls != kNaN) r.sign = x.sign;
    return r;
  });
}

Int rt_real_compare(Real a, Real b, Relation relation) {
  const bool a_negative = (a.bits & kSignBit) != 0, b_negative = (b.bits & kSignBit) != 0;
  int order;
  if (a_negative != b_negative) {
    order = a_negative ? -1 : 1;
  } else {
    const uint64_t x = a_negative ? b.bits : a.bits, y = a_negative ? a.bits : b.bits;
    order = x < y ? -1 : (x > y ? 1 : 0);
  }
  bool holds = false;
  switch (relation) {
    case Relation::Equal: holds = order == 0; break;
    case Relation::NotEqual: holds = order != 0; break;
    case Relation::GreaterEqual: holds = order >= 0; break;
    case Relation::Greater: holds = order > 0; break;
    case Relation::LessEqual: holds = order <= 0; break;
    case Relation::Less: holds = order < 0; break;
  }
  return holds ? -1 : 0;
}

Real rt_cos(Real x) {
  return finish(cosine(unpack(x)));
}

Real rt_sin(Real x) {
  return finish(sine(unpack(x)));
}

Real rt_tan(Real x) {
  const Unpacked u = unpack(x);
  return finish(w_div(sine(u), cosine(u)));
}

Real rt_sqrt(Real x) {
  const Unpacked u = unpack(x);
  if (u.sign && u.cls != kZero && u.cls != kNaN) {
    rt_raise_error(10);
    return pack(not_a_number());
  }
  return pack(square_root(u));
}

Real rt_arcsin(Real x) {
  return finish(arcsine(unpack(x)));
}

Real rt_arccos(Real x) {
  const Unpacked s = arcsine(unpack(x));
  return finish(s.cls == kNaN ? s : w_sub(kHalfPi, s));
}

Real rt_atan2(Real y, Real x) {
  const Unpacked a = unpack(y), b = unpack(x);
  if (a.cls == kZero && b.cls == kZero) {
    rt_raise_error(14);
    return Real{0};
  }
  if (a.cls == kNaN || b.cls == kNaN) return pack(invalid());
  Unpacked angle;
  if (b.cls == kZero || (a.cls == kInfinity && b.cls != kInfinity)) {
    angle = kHalfPi;
  } else if (a.cls == kInfinity) {
    angle = kQuarterPi;
  } else if (a.cls == kZero || b.cls == kInfinity) {
    angle = zero();
  } else {
    angle = arctangent(w_div(magnitude(a), magnitude(b)));
  }
  if (b.sign) angle = w_sub(kPi, angle);
  if (angle.cls != kNaN) angle.sign = a.sign;
  return pack(angle);
}

Real rt_ln(Real x) {
  return pack(checked_logarithm(unpack(x), false));
}

Real rt_log10(Real x) {
  return pack(checked_logarithm(unpack(x), true));
}

Real rt_exp(Real x) {
  const Unpacked u = unpack(x);
  if (u.cls == kNaN) return pack(u);
  if (u.cls == kZero) return pack(kOne);
  const bool huge = u.cls == kInfinity || magnitude_below(from_integer(11000), magnitude(u));
  if (u.sign) return pack(huge ? zero() : w_div(kOne, exponential_of(magnitude(u))));
  const uint8_t before = real_status();
  const Real r = huge ? pack(infinity(0)) : pack(exponential_of(u));
  if (huge || ((real_status() & kRealOverflow) && !(before & kRealOverflow))) {
    rt_raise_error(12);
    return Real{uint64_t{0x7FF} << 52};
  }
  return r;
}

Real rt_real_abs(Real x) {
  return Real{x.bits & ~kSignBit};
}

}  // namespace rt16
