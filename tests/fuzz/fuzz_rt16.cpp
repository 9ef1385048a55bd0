// The 16-bit run-time library's software reals and number readers. The
// first byte chooses what the rest is:
//   even  the readers: the second byte's bits choose decimal or hexadecimal
//         for each read, the rest is written to the ring channel; each
//         16-bit result and the characters consumed are held to the model
//   odd   operations on reals: records of an operation byte and two
//         doubles' bit patterns. Each result is held to the library's own
//         promises: a - b is a + (-b) and + and * do not care about order,
//         the comparisons agree with each other and with the operands'
//         order, conversions to and from integers are exact (halves away
//         from zero), arithmetic and the square root are within one unit in
//         the last place of the exact result, the functions within a small
//         margin, and a result out of range raises its error (trapped here).
//         Zeros and infinities follow their own table, so the laws are
//         held for finite operands and the accuracy for normal ones.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"
#include "rtlib16/rt16.h"
#include "tests/fuzz/reader_model.h"
#include "tests/support/rig.h"

namespace {

using namespace rt16;
using torus::fuzzing::ReaderModel;

constexpr Channel kRing = rt_channel(8);
constexpr size_t kRingKeeps = 255;
constexpr Int kDivideByZero = 6, kOverflow = 7, kToInteger = 9, kNegativeRoot = 10, kLogarithm = 11, kExp = 12,
              kAngle = 14;

[[noreturn]] void fail(const char* what, int op, double a, double b, double got, double want) {
  std::fprintf(stderr, "fuzz_rt16: %s (operation %d of %.17g, %.17g: got %.17g, want %.17g)\n", what, op, a, b, got,
               want);
  std::abort();
}

double value(Real r) {
  return std::bit_cast<double>(r.bits);
}
Real real(double d) {
  return Real{std::bit_cast<uint64_t>(d)};
}
Real negated(Real r) {
  return Real{r.bits ^ (uint64_t{1} << 63)};
}
bool plain(double d) {  // zero or normal: no NaN, infinity or denormal
  return d == 0.0 || std::isnormal(d);
}
// A result the library must meet closely: zero or normal, and not one that
// the host rounded up to the smallest normal number (the library calls a
// result below it an underflow before rounding) or down to the largest.
bool ordinary_result(double want) {
  return std::isfinite(want) && (want == 0.0 || std::fabs(want) > DBL_MIN) && std::fabs(want) < DBL_MAX;
}
double ulp(double want) {
  const double m = std::fabs(want);
  return std::nextafter(m, INFINITY) - m;
}

struct Check {
  int op;
  double a, b;
  [[noreturn]] void failed(const char* what, double got, double want) const { fail(what, op, a, b, got, want); }
  void within_ulp(Real r, double want) const {
    const double got = value(r);
    if (want == 0.0 ? got != 0.0 : !(std::fabs(got - want) <= ulp(want))) failed("more than an ulp off", got, want);
  }
  void near(Real r, double want, double margin) const {
    const double got = value(r);
    if (!(std::fabs(got - want) <= margin)) failed("off by more than the margin", got, want);
  }
  void error(Int want) const {
    const Int number = rt_take_error();
    if (number != want) failed("another error", number, want);
  }
};

// One binary arithmetic operation: the library's result against the host's.
// A zero from the host is the exact result only where `zero_is_exact`
// says so; else it is an underflow.
void arithmetic(const Check& c, Real r, double want, bool zero_is_exact) {
  const double got = value(r);
  const Int number = rt_take_error();
  if (!plain(c.a) || !plain(c.b)) return;
  if (ordinary_result(want) && (want != 0.0 || zero_is_exact)) {
    if (number != 0) c.failed("an error for an ordinary result", number, want);
    c.within_ulp(r, want);
  } else if (std::isinf(want) && std::fabs(got) != DBL_MAX) {
    if (number != kOverflow) c.failed("no error for a result out of range", number, kOverflow);
  }
}

void compare(const Check& c, Real a, Real b) {
  const bool eq = rt_real_compare(a, b, Relation::Equal) != 0, ne = rt_real_compare(a, b, Relation::NotEqual) != 0,
             ge = rt_real_compare(a, b, Relation::GreaterEqual) != 0,
             gt = rt_real_compare(a, b, Relation::Greater) != 0,
             le = rt_real_compare(a, b, Relation::LessEqual) != 0, lt = rt_real_compare(a, b, Relation::Less) != 0;
  if (eq == ne || ge != (gt || eq) || le != (lt || eq) || (gt && lt) || (eq == (gt || lt)))
    c.failed("the relations disagree", gt - lt, eq);
  if (std::isnan(c.a) || std::isnan(c.b) || (c.a == 0.0 && c.b == 0.0)) return;
  const int want = c.a < c.b ? -1 : (c.a > c.b ? 1 : 0);
  if (want != (gt ? 1 : (lt ? -1 : 0))) c.failed("the order differs", gt - lt, want);
}

void to_integer(const Check& c, Real a) {
  const Int got = rt_real_to_int(a);
  const Int number = rt_take_error();
  const double rounded = std::round(c.a);  // halves away from zero
  if (std::isfinite(c.a) && rounded >= -32768.0 && rounded <= 32767.0) {
    if (number != 0 || got != static_cast<Int>(rounded)) c.failed("to integer", got, rounded);
  } else if (number != kToInteger || got != 32767) {
    c.failed("no error for an integer out of range", got, number);
  }
}

void from_integer(const Check& c, Int i) {
  const Real r = rt_int_to_real(i);
  if (value(r) != static_cast<double>(i)) c.failed("from integer", value(r), i);
  if (rt_real_to_int(r) != i) c.failed("integer round trip", rt_real_to_int(r), i);
  c.error(0);
}

// A function of one real: near the host's where the argument is ordinary.
void function(const Check& c, Real a) {
  const double x = c.a;
  // The functions leave the status byte as they find it and raise what an
  // earlier operation left in it: a two-operand operation clears it first.
  rt_real_add(real(0.0), real(0.0));
  switch (c.op % 8) {
    case 0: {  // sine and cosine
      const Real s = rt_sin(a), k = rt_cos(a);
      const Int number = rt_take_error();
      if (plain(x) && std::fabs(x) <= 1e4) {
        if (number != 0) c.failed("an error for a sine or cosine", number, 0);
        c.near(s, std::sin(x), 1e-12);
        c.near(k, std::cos(x), 1e-11);  // 1 below 2^-18
      }
      break;
    }
    case 1: {
      const Real r = rt_sqrt(a);
      const Int number = rt_take_error();
      if (std::isnan(x)) break;
      if (x < 0.0) {
        if (number != kNegativeRoot) c.failed("no error for a negative root", number, kNegativeRoot);
      } else if (plain(x)) {
        if (number != 0) c.failed("an error for a root", number, 0);
        c.within_ulp(r, std::sqrt(x));
      }
      break;
    }
    case 2:
    case 3: {
      const bool decimal = c.op % 8 == 3;
      const Real r = decimal ? rt_log10(a) : rt_ln(a);
      const Int number = rt_take_error();
      if (std::isnan(x)) break;
      if (x <= 0.0) {
        if (number != kLogarithm) c.failed("no error for a logarithm of a number not above 0", number, kLogarithm);
      } else if (plain(x)) {
        const double want = decimal ? std::log10(x) : std::log(x);
        c.near(r, want, 1e-13 * std::fmax(1.0, std::fabs(want)));
      }
      break;
    }
    case 4: {
      const Real r = rt_exp(a);
      const Int number = rt_take_error();
      if (!plain(x)) break;
      if (x > 709.8) {
        if (number != kExp) c.failed("no error for an exponential out of range", number, kExp);
      } else if (x >= -700.0 && x <= 709.0) {
        if (number != 0) c.failed("an error for an exponential", number, 0);
        const double want = std::exp(x);
        c.near(r, want, 1e-12 * want);
      }
      break;
    }
    case 5: {
      const Real r = rt_real_abs(a);
      if (r.bits != (a.bits & ~(uint64_t{1} << 63))) c.failed("abs", value(r), std::fabs(x));
      break;
    }
    case 6: {
      const Real r = rt_arcsin(a);
      rt_take_error();
      if (plain(x) && std::fabs(x) <= 1.0) c.near(r, std::asin(x), 1e-12);
      break;
    }
    default: {
      const Real r = rt_atan2(a, real(c.b));
      const Int number = rt_take_error();
      if (x == 0.0 && c.b == 0.0) {
        if (number != kAngle) c.failed("no error for the angle of 0, 0", number, kAngle);
      } else if (plain(x) && plain(c.b) && ordinary_result(x / c.b)) {
        c.near(r, std::atan2(x, c.b), 1e-12);
      }
      break;
    }
  }
}

void operation(uint8_t op, Real a, Real b) {
  const Check c{op, value(a), value(b)};
  // Order matters for two infinities (the second one wins) and two zeros
  // (the first one's sign): the laws hold for finite numbers not both zero.
  const bool numbers = std::isfinite(c.a) && std::isfinite(c.b) && (c.a != 0.0 || c.b != 0.0);
  switch (op >> 4) {
    case 0:
    case 1: {
      const Real sum = rt_real_add(a, b);
      arithmetic(c, sum, c.a + c.b, true);
      if (numbers && rt_real_add(b, a) != sum) c.failed("a + b is not b + a", value(rt_real_add(b, a)), value(sum));
      if (numbers && rt_real_sub(a, negated(b)) != sum)
        c.failed("a - (-b) is not a + b", value(rt_real_sub(a, negated(b))), value(sum));
      rt_take_error();
      break;
    }
    case 2: arithmetic(c, rt_real_sub(a, b), c.a - c.b, true); break;
    case 3:
    case 4: {
      const Real product = rt_real_mul(a, b);
      arithmetic(c, product, c.a * c.b, c.a == 0.0 || c.b == 0.0);
      if (numbers && rt_real_mul(b, a) != product)
        c.failed("a * b is not b * a", value(rt_real_mul(b, a)), value(product));
      rt_take_error();
      break;
    }
    case 5: {
      const Real quotient = rt_real_div(a, b);
      if (c.b == 0.0 && plain(c.a) && c.a != 0.0) {
        if (rt_take_error() != kDivideByZero) c.failed("no error for a division by zero", value(quotient), 0);
      } else {
        arithmetic(c, quotient, c.a / c.b, c.a == 0.0);
      }
      break;
    }
    case 6: {
      const Real r = rt_real_rem(a, b);
      rt_take_error();
      if (plain(c.a) && plain(c.b) && c.b != 0.0 && std::fabs(c.a / c.b) < 0x1p40) {
        const double got = value(r);
        if (!(std::fabs(got) <= std::fabs(c.b)) || (got != 0.0 && std::signbit(got) != std::signbit(c.a)))
          c.failed("a remainder past the divisor or of the other sign", got, std::fmod(c.a, c.b));
      }
      break;
    }
    case 7:
    case 8: compare(c, a, b); break;
    case 9: to_integer(c, a); break;
    case 10: from_integer(c, static_cast<Int>(a.bits)); break;
    default: function(c, a); break;
  }
}

void readers(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const uint8_t order = data[1];  // a bit per read: 0 decimal, 1 hexadecimal
  ReaderModel model;
  const size_t first = size - 2 > kRingKeeps ? size - kRingKeeps : 2;  // the ring keeps the last 255
  model.bytes.assign(data + first, data + size);
  rt_reset_output(kRing);
  for (size_t i = 2; i < size; ++i) rt_write_char(data[i], kRing);
  rt_reset_input(kRing);
  for (int read = 0; !model.used_up() || read < 8; ++read) {
    if ((order >> (read % 8)) & 1) {
      const uint16_t want = torus::fuzzing::model_hex<Int>(model), got = rt_read_hex(kRing);
      if (got != want) fail("hex differs", read, 0, 0, got, want);
    } else {
      const Int want = torus::fuzzing::model_int<Int>(model), got = rt_read_int(kRing);
      if (got != want) fail("integer differs", read, 0, 0, got, want);
    }
  }
  if (rt_read_byte(kRing) != torus::fuzzing::kEnd) fail("the readers left characters unread", -1, 0, 0, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 + 2 * kRingKeeps) return -1;
  // One machine for every input: the library's start-up sets all it uses.
  static test_support::Rig pc(test_support::with_extended_memory(4u << 20));
  const int code = pc.run(rt_run, [&] {
    rt_set_error_trap(0);  // every error comes back to the caller
    if ((data[0] & 1) == 0) {
      readers(data, size);
      return;
    }
    constexpr size_t kRecord = 17;
    for (size_t at = 1; at + kRecord <= size; at += kRecord) {
      uint64_t a, b;
      std::memcpy(&a, data + at + 1, 8);
      std::memcpy(&b, data + at + 9, 8);
      operation(data[at], Real{a}, Real{b});
    }
  });
  if (code != 0) fail("the operations ended the program", -1, 0, 0, code, 0);
  return 0;
}
