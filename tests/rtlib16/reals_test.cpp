// Software reals. The coprocessor's extended format (64-bit mantissa, round
// to nearest even, x87::Extended) serves as the reference for the working
// form; it takes no part in the library.
#include <cmath>
#include <cstdint>
#include <ios>
#include <limits>
#include <random>

#include "program16_fixture.h"
#include "rtlib/extended.h"
#include "rtlib16/rt16.h"

namespace rt16_test {
namespace {

using namespace rt16;
using Reals16Test = Program16Test;

// All exponent bits set and a zero fraction mean infinity; the top bit is the sign.
constexpr Real kInf{0x7FF0000000000000};
constexpr Real kMinusInf{0xFFF0000000000000};

// The fraction has to be tested too, because infinity has the same exponent bits and differs from
// a NaN just in its zero fraction.
bool is_nan(Real r) {
  return (r.bits & 0x7FF0000000000000) == 0x7FF0000000000000 && (r.bits & 0x000FFFFFFFFFFFFF) != 0;
}

// What the library stores for an exact value: the working form (extended)
// packed by keeping 53 bits and rounding away from zero on a dropped bit.
uint64_t packed(x87::Extended w) {
  // For 1/3 the mantissa is AAAAAAAAAAAAAAAB and e is -1. The shift by 11 keeps 15555555555555,
  // the dropped bits 2AB are not zero, so kept becomes 15555555555556, and scaling by 2^-54 gives
  // the double 3FD5555555555556.
  int e;
  const x87::Extended m = x87::frexp(w, &e);  // |m| in [0.5, 1)
  const uint64_t mantissa = x87::to_uint64(x87::ldexp(x87::fabs(m), 64));
  uint64_t kept = mantissa >> 11;
  if ((mantissa & 0x7FF) != 0) ++kept;
  // The increment can carry kept up to 2^53, which a double still holds exactly; ldexp then simply
  // yields the next power of two.
  const double magnitude = std::ldexp(static_cast<double>(kept), e - 53);
  // The rounding was done on the magnitude, so putting the sign back last makes it go away from
  // zero on both sides.
  return pc::bit_cast<uint64_t>(m < 0 ? -magnitude : magnitude);
}

TEST_F(Reals16Test, OneThirdRoundsAwayFromZeroWhenPacked) {
  run([] {
    // Rounding to nearest would end in 5 here; the 6 comes from the dropped bits.
    EXPECT_EQ(rt_real_div(rt_real(1.0), rt_real(3.0)).bits, 0x3FD5555555555556u);
    EXPECT_EQ(rt_real_status() & kRealInexact, kRealInexact);
    EXPECT_EQ(rt_real_add(rt_real(1.0), rt_real(2.0)), rt_real(3.0));
    EXPECT_EQ(rt_real_status(), 0);  // cleared by the next two-operand operation
  });
}

TEST_F(Reals16Test, BasicOperationsMatchTheWorkingFormReference) {
  run([] {
    // The fixed seed gives the same operands in every run, so a failure can be repeated.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
    // Exponents within 60 of zero keep products and quotients far from overflow and underflow,
    // whose errors would end the block.
    std::uniform_int_distribution<int> exponent(-60, 60);
    for (int i = 0; i < 4000; ++i) {
      const double a = std::ldexp(mantissa(random), exponent(random));
      const double b = std::ldexp(mantissa(random), exponent(random));
      // A zero divisor would raise error 6, which is not trapped here.
      if (a == 0 || b == 0) continue;
      const x87::Extended la = a, lb = b;
      // Both sides round twice: first to a 64-bit mantissa, to nearest even, then to 53 bits, away
      // from zero. Comparing bits rather than values also tells -0.0 from 0.0.
      ASSERT_EQ(rt_real_add(rt_real(a), rt_real(b)).bits, packed(la + lb)) << a << " + " << b;
      ASSERT_EQ(rt_real_sub(rt_real(a), rt_real(b)).bits, packed(la - lb)) << a << " - " << b;
      ASSERT_EQ(rt_real_mul(rt_real(a), rt_real(b)).bits, packed(la * lb)) << a << " * " << b;
      ASSERT_EQ(rt_real_div(rt_real(a), rt_real(b)).bits, packed(la / lb)) << a << " / " << b;
    }
    // Cancellation to an exact zero gives +0.0.
    EXPECT_EQ(rt_real_sub(rt_real(1.5), rt_real(1.5)).bits, 0u);
    EXPECT_EQ(rt_real_add(rt_real(-2.25), rt_real(2.25)).bits, 0u);
  });
}

// A result exactly half way between two 64-bit mantissas keeps the even
// one, so that packing finds no dropped bit and adds nothing: rounding the
// tie away from zero would leave bit 0 set and the double one unit higher.
TEST_F(Reals16Test, WorkingFormTiesGoToTheEvenMantissa) {
  const int code = run([] {
    struct Case {
      Real (*operation)(Real, Real);
      double a, b, result;
    };
    // Next to 1.0 the 64-bit mantissas are 2^-63 apart, so adding 2^-64 is exactly half a step.
    // The mantissa 8000000000000000 is even and stays. For 1 + 2^-52 it is 8000000000000800, even
    // as well, with its low 11 bits zero, so packing has nothing to round up.
    const Case cases[] = {
        {rt_real_add, 1.0, 0x1p-64, 1.0},
        {rt_real_add, -1.0, -0x1p-64, -1.0},
        {rt_real_sub, 1.0, -0x1p-64, 1.0},
        {rt_real_add, 1.0 + 0x1p-52, 0x1p-64, 1.0 + 0x1p-52},
        {rt_real_mul, 1.0 + 0x1p-32, 1.0 + 0x1p-32, 1.0 + 0x1p-31},  // 1 + 2^-31 + 2^-64
        {rt_real_mul, -(1.0 + 0x1p-32), 1.0 + 0x1p-32, -(1.0 + 0x1p-31)},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(c.operation(rt_real(c.a), rt_real(c.b)).bits, rt_real(c.result).bits)
          << std::hexfloat << c.a << ", " << c.b;
      // The tie did drop a half step, so inexact must be set although the packed result looks
      // exact.
      EXPECT_EQ(rt_real_status() & kRealInexact, kRealInexact) << std::hexfloat << c.a << ", " << c.b;
    }
  });
  EXPECT_EQ(code, 0);
}

TEST_F(Reals16Test, IntegerConversions) {
  // Error 9 trapped, so that a conversion that raises it names its value
  // instead of ending the block.
  const int code = run([] {
    rt_set_error_trap(0);
    EXPECT_EQ(rt_int_to_real(-32768), rt_real(-32768.0));
    EXPECT_EQ(rt_int_to_real(0).bits, 0u);
    EXPECT_EQ(rt_int_to_real(32767), rt_real(32767.0));
    EXPECT_EQ(rt_int_to_real(-13), rt_real(-13.0));
    struct Case {
      double x;
      Int n;
    };
    // Halves go away from zero, 2.5 to 3 and -2.5 to -3. The range is tested after rounding:
    // 32767.49 and -32768.49 lie outside the 16-bit range as reals but round to its two ends and
    // are accepted.
    for (const Case c :
         {Case{2.5, 3}, Case{-2.5, -3}, Case{3.49, 3}, Case{0.5, 1}, Case{-0.5, -1}, Case{0.49, 0},
          Case{-0.49, 0}, Case{0.0, 0}, Case{-0.0, 0}, Case{1e-300, 0}, Case{32767.49, 32767},
          Case{-32768.49, -32768}, Case{-32768.0, -32768}, Case{-32767.5, -32768}, Case{16000.4, 16000},
          Case{-123.5, -124}, Case{0.75, 1}, Case{1.5, 2}}) {
      EXPECT_EQ(rt_real_to_int(rt_real(c.x)), c.n) << c.x;
      // Taking the error after each value keeps one failure from being counted against the next
      // value.
      EXPECT_EQ(rt_take_error(), 0) << c.x;
    }
  });
  EXPECT_EQ(code, 0);
}

TEST_F(Reals16Test, RealToIntOutOfRangeIsErrorNine) {
  // 32767.5 would round to 32768 and -32768.5 to -32769, the nearest halves that no longer fit.
  // The last value is a NaN.
  for (const Real x : {rt_real(32767.5), rt_real(-32768.5), rt_real(1e10), rt_real(-1e300), kInf, kMinusInf,
                       Real{0x7FF8000000000000}}) {
    EXPECT_EQ(run_any([&] {
                rt_real_to_int(x);
                // Reached just when the conversion comes back; the untrapped error should have
                // ended the block before this line.
                ADD_FAILURE() << "returned";
              }),
              9);
    run([&] {
      rt_set_error_trap(0);
      // The trapped result is 32767 whatever the sign of x, so a caller has to look at the error
      // and not at the number.
      EXPECT_EQ(rt_real_to_int(x), 32767);
      EXPECT_EQ(rt_take_error(), 9);
    });
  }
}

TEST_F(Reals16Test, DivisionByZeroOverflowAndUnderflowErrors) {
  struct Case {
    Real (*operation)(Real, Real);
    double a, b;
    Int error;
    uint64_t trapped;  // the result that stands; 1: a NaN
  };
  // 1e300 squared is 1e600, beyond the largest double of about 1.8e308, and 1e-300 squared is far
  // below the smallest denormal. The trapped column is not compared in the rows with error 8: the
  // last quotient, 3e-318, is a denormal and not 0.
  const Case cases[] = {
      {rt_real_div, 1.0, 0.0, 6, 0x7FF0000000000000},
      {rt_real_div, -1.0, 0.0, 6, 0xFFF0000000000000},
      {rt_real_div, 0.0, 0.0, 6, 1},
      {rt_real_mul, 1e300, 1e300, 7, 0x7FF0000000000000},
      {rt_real_mul, -1e300, 1e300, 7, 0xFFF0000000000000},
      {rt_real_mul, 1e-300, 1e-300, 8, 0},
      {rt_real_div, 3e-308, 1e10, 8, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_any([&] {
                c.operation(rt_real(c.a), rt_real(c.b));
                ADD_FAILURE() << "returned";
              }),
              c.error)
        << c.a << ", " << c.b;
    run([&] {
      rt_set_error_trap(0);
      const Real r = c.operation(rt_real(c.a), rt_real(c.b));
      // Many bit patterns are NaNs, so the marker 1 asks for the class and not for exact bits.
      if (c.trapped == 1)
        EXPECT_TRUE(is_nan(r));
      else if (c.error == 8)
        EXPECT_EQ(r.bits & 0x7FF0000000000000, 0u);  // denormalised or zero
      else
        EXPECT_EQ(r.bits, c.trapped);
      EXPECT_EQ(rt_take_error(), c.error);
    });
  }
  // 3e-308 / 1e10 keeps its denormalised bits, dropping the excess.
  run([] {
    rt_set_error_trap(0);
    const Real r = rt_real_div(rt_real(3e-308), rt_real(1e10));
    EXPECT_NE(r.bits, 0u);
    // The two bounds together allow the nearest double to 3e-318 or the one just below it, since
    // the excess bits are cut off and not rounded.
    EXPECT_LE(r.bits, pc::bit_cast<uint64_t>(3e-318));
    EXPECT_GE(r.bits + 1, pc::bit_cast<uint64_t>(3e-318));
    EXPECT_EQ(rt_take_error(), 8);  // underflow, taken: not reported at the end
  });
}

// Packing a denormal sets underflow only: inexact comes from the rounding
// to 64 bits alone, even when the packing drops bits.
TEST_F(Reals16Test, PackingADenormalSetsUnderflowButNotInexact) {
  struct Case {
    Real (*operation)(Real, Real);
    Real a, b;
    uint64_t result;
    uint8_t status;
  };
  // In units of the last place, 1.5 x 8000000000001 is C000000000001.8 and the half is cut off;
  // unlike in a normal result it does not round up. Likewise 10000000000003 / 2 is
  // 8000000000001.8. In the status, 10 is underflow, 02 the denormal operand and 20 inexact, so
  // the second case, whose operand is normal, shows 10 alone.
  const Case cases[] = {
      // exact in 64 bits; the packing drops the last half unit
      {rt_real_mul, rt_real(1.5), Real{0x0008000000000001}, 0x000C000000000001, 0x12},
      {rt_real_div, Real{0x0010000000000003}, rt_real(2.0), 0x0008000000000001, 0x10},
      // a third is inexact in 64 bits already
      {rt_real_div, Real{0x0008000000000000}, rt_real(3.0), 0x0002AAAAAAAAAAAA, 0x32},
  };
  for (const Case& c : cases) {
    run([&] {
      rt_set_error_trap(0);
      EXPECT_EQ(c.operation(c.a, c.b).bits, c.result) << std::hex << c.a.bits;
      EXPECT_EQ(rt_real_status(), c.status) << std::hex << c.a.bits;
      EXPECT_EQ(rt_take_error(), 8);
    });
  }
}

TEST_F(Reals16Test, SpecialClasses) {
  run([] {
    rt_set_error_trap(0);
    // The sign of a product comes from both operands, even when the result is zero.
    EXPECT_EQ(rt_real_mul(rt_real(-1.0), rt_real(0.0)).bits, 0x8000000000000000u);
    EXPECT_EQ(rt_real_sub(rt_real(0.0), rt_real(2.0)), rt_real(-2.0));
    EXPECT_EQ(rt_real_add(rt_real(5.0), kMinusInf), kMinusInf);
    // Subtracting flips the sign of an infinite second operand when the first is finite; with two
    // infinities, below, it is not flipped.
    EXPECT_EQ(rt_real_sub(rt_real(5.0), kMinusInf), kInf);
    EXPECT_EQ(rt_real_sub(kInf, rt_real(5.0)), kInf);
    // Two infinities: the second operand unchanged, invalid flagged.
    EXPECT_EQ(rt_real_add(kInf, kMinusInf), kMinusInf);
    EXPECT_EQ(rt_real_sub(kInf, kInf), kInf);
    EXPECT_EQ(rt_real_status() & kRealInvalid, kRealInvalid);
    // Zero times infinity and infinity over infinity do give a NaN, unlike the sum and difference
    // of two infinities above.
    EXPECT_TRUE(is_nan(rt_real_mul(rt_real(0.0), kInf)));
    EXPECT_TRUE(is_nan(rt_real_div(kInf, kMinusInf)));
    EXPECT_EQ(rt_real_div(rt_real(-3.0), kInf).bits, 0x8000000000000000u);
    EXPECT_EQ(rt_real_div(kMinusInf, rt_real(2.0)), kMinusInf);
    EXPECT_TRUE(is_nan(rt_real_add(Real{0x7FF8000000000001}, rt_real(1.0))));
    // One check covers every operation above it, as an untaken error would still be waiting here.
    EXPECT_EQ(rt_take_error(), 0);  // invalid is never reported
    // A denormal operand is flagged and computed exactly.
    const double tiny = std::numeric_limits<double>::denorm_min() * 3;
    // The operand is 3 x 2^-1074 and the product 3 x 2^-974, a normal number, so no bit is lost.
    EXPECT_EQ(rt_real_mul(rt_real(tiny), rt_real(0x1p100)), rt_real(tiny * 0x1p100));
    EXPECT_EQ(rt_real_status() & kRealDenormal, kRealDenormal);
  });
}

TEST_F(Reals16Test, Compare) {
  run([] {
    struct Case {
      double a, b;
      int order;
    };
    // The pair -0.0 and 0.0 has order -1: the comparison ranks minus zero below zero, where the
    // C++ operators would call them equal.
    for (const Case c : {Case{1, 2, -1}, Case{2, 1, 1}, Case{-1, -2, 1}, Case{-2, -1, -1}, Case{-0.0, 0.0, -1},
                         Case{3.5, 3.5, 0}, Case{-1e300, 1e-300, -1}, Case{-0.5, -0.5, 0}}) {
      const Real a = rt_real(c.a), b = rt_real(c.b);
      // True is -1 and false is 0. All six relations are derived from the one order, so they
      // cannot contradict each other unnoticed.
      EXPECT_EQ(rt_real_compare(a, b, Relation::Equal), c.order == 0 ? -1 : 0) << c.a << " " << c.b;
      EXPECT_EQ(rt_real_compare(a, b, Relation::NotEqual), c.order != 0 ? -1 : 0);
      EXPECT_EQ(rt_real_compare(a, b, Relation::Less), c.order < 0 ? -1 : 0);
      EXPECT_EQ(rt_real_compare(a, b, Relation::LessEqual), c.order <= 0 ? -1 : 0);
      EXPECT_EQ(rt_real_compare(a, b, Relation::Greater), c.order > 0 ? -1 : 0);
      EXPECT_EQ(rt_real_compare(a, b, Relation::GreaterEqual), c.order >= 0 ? -1 : 0);
    }
  });
}

TEST_F(Reals16Test, CosineAndSineNearZero) {
  run([] {
    EXPECT_EQ(rt_cos(rt_real(0.0)), rt_real(1.0));
    // The true cosine is about 1 - 5e-13, which a double can tell from 1. The exact 1.0 therefore
    // pins down a shortcut for tiny arguments and not a rounding.
    EXPECT_EQ(rt_cos(rt_real(1e-6)), rt_real(1.0));
    EXPECT_EQ(rt_cos(rt_real(-1e-6)), rt_real(1.0));
    // The true sine is about 1.7e-16 smaller, many units in the last place at this size, so the
    // argument itself has to come back.
    EXPECT_EQ(rt_sin(rt_real(1e-5)), rt_real(1e-5));
    EXPECT_EQ(rt_sin(rt_real(-1e-5)), rt_real(-1e-5));
    EXPECT_EQ(rt_sin(rt_real(0.0)), rt_real(0.0));
    // This is the double just above 2 pi, by about 6.4e-16. Its sine is that same small excess, so
    // the reduction must leave a positive remainder, neither zero nor a negative value.
    const Real above_two_pi{0x401921FB54442D19};
    const double s = rt_real_value(rt_sin(above_two_pi));
    EXPECT_GT(s, 0.0);
    EXPECT_LT(s, 1e-15);
  });
}

TEST_F(Reals16Test, SineAndCosineAccuracy) {
  run([] {
    const long double two_pi = 6.283185307179586476925286766559L;
    for (int k = 0; k <= 2000; ++k) {
      // Steps of about 0.00314 run from 2^-15, which is above the tiny arguments of the test
      // before, up to 2 pi.
      const double x = std::ldexp(1.0, -15) + static_cast<double>(two_pi - 0x1p-15L) * k / 2000;
      const double s = rt_real_value(rt_sin(rt_real(x)));
      const double c = rt_real_value(rt_cos(rt_real(x)));
      // The reference is computed in long double so that, where that type is wider than double,
      // its own rounding takes little of the bound.
      ASSERT_LT(std::fabs(s - std::sin(static_cast<long double>(x))), 3e-16L) << x;
      ASSERT_LT(std::fabs(c - std::cos(static_cast<long double>(x))), 3e-16L) << x;
      // Evenness is asked for exactly, without a tolerance.
      ASSERT_EQ(rt_real_value(rt_cos(rt_real(-x))), c);  // even
    }
    // Beyond 2 pi the argument is reduced first.
    EXPECT_NEAR(rt_real_value(rt_cos(rt_real(100.0))), std::cos(100.0), 1e-13);
    EXPECT_NEAR(rt_real_value(rt_sin(rt_real(-20.0))), std::sin(-20.0), 1e-14);
  });
}

TEST_F(Reals16Test, SquareRoot) {
  // No error 10 on the way: -0.0 is a zero, not a negative number.
  const int code = run([] {
    EXPECT_EQ(rt_sqrt(rt_real(2.0)).bits, 0x3FF6A09E667F3BCDu);
    EXPECT_EQ(rt_sqrt(rt_real(4.0)), rt_real(2.0));
    EXPECT_EQ(rt_sqrt(rt_real(0.0)), rt_real(0.0));
    EXPECT_EQ(rt_sqrt(rt_real(-0.0)).bits, 0x8000000000000000u);
    EXPECT_EQ(rt_sqrt(kInf), kInf);
    // The roots run from 1e-150 to 1e150, so the quotient is compared with 1 to get a relative
    // error.
    for (double x : {1e-300, 3.0, 12345.678, 1e300, 0.01})
      EXPECT_NEAR(rt_real_value(rt_sqrt(rt_real(x))) / std::sqrt(x), 1.0, 3e-16) << x;
  });
  EXPECT_EQ(code, 0);
  for (const Real x : {rt_real(-1.0), kMinusInf}) {
    // Minus infinity is refused like any negative number, while plus infinity above is its own
    // root.
    EXPECT_EQ(run_any([&] { rt_sqrt(x); }), 10);
    run([&] {
      rt_set_error_trap(0);
      EXPECT_TRUE(is_nan(rt_sqrt(x)));
      EXPECT_EQ(rt_take_error(), 10);
    });
  }
}

TEST_F(Reals16Test, AFlagLeftByATrappedErrorRaisesItAgainInAOneArgumentFunction) {
  run([] {
    rt_set_error_trap(0);
    rt_real_div(rt_real(1.0), rt_real(0.0));
    EXPECT_EQ(rt_take_error(), 6);
    // A one-argument function does not clear the flags before it works, so the division's flag
    // raises error 6 although the sine of 1 is harmless. Two-operand operations do clear them,
    // which is why the addition below has to come before the second sine.
    rt_sin(rt_real(1.0));
    EXPECT_EQ(rt_take_error(), 6);  // the flag is still set
    rt_real_add(rt_real(1.0), rt_real(1.0));
    rt_sin(rt_real(1.0));
    EXPECT_EQ(rt_take_error(), 0);  // cleared by the addition
  });
}

TEST_F(Reals16Test, OtherFunctions) {
  run([] {
    const auto value = [](Real r) { return rt_real_value(r); };
    // The bound grows with the tangent: at 1.5 the value is about 14.1 and the bound about
    // 1.4e-14.
    for (double x : {0.1, 1.0, -0.7, 1.5, 3.0}) EXPECT_NEAR(value(rt_tan(rt_real(x))), std::tan(x), 1e-15 * std::fabs(std::tan(x))) << x;
    for (double x : {0.0, 0.2, -0.5, 0.99, 1.0, -1.0}) {
      // pi/2 as the library holds it is 2e-17 below the true value.
      EXPECT_NEAR(value(rt_arcsin(rt_real(x))), std::asin(x), 5e-16) << x;
      EXPECT_NEAR(value(rt_arccos(rt_real(x))), std::acos(x), 5e-16) << x;
    }
    for (double x : {1.0, 2.0, 0.5, 10.0, 1e-300, 1e300, 1.4142, 7.389}) {
      // At x = 1 the relative part of the bound is 0 and just 1e-300 remains, so the result must
      // be practically zero there.
      EXPECT_NEAR(value(rt_ln(rt_real(x))), std::log(x), 4e-16 * std::fabs(std::log(x)) + 1e-300) << x;
      EXPECT_NEAR(value(rt_log10(rt_real(x))), std::log10(x), 4e-16 * std::fabs(std::log10(x)) + 1e-300) << x;
    }
    EXPECT_EQ(rt_ln(rt_real(1.0)).bits, 0u);
    // e^700 is about 1e304 and e^-700 about 1e-304; no absolute bound would suit both, hence the
    // quotient.
    for (double x : {0.0, 1.0, -1.0, 0.5, 10.0, -10.0, 700.0, -700.0, 1e-10})
      EXPECT_NEAR(value(rt_exp(rt_real(x))) / std::exp(x), 1.0, 5e-16) << x;
    struct Angle {
      double y, x;
    };
    // The angles cover the four quadrants, the negative x axis, both halves of the y axis and two
    // points close to an axis.
    for (const Angle a : {Angle{1, 1}, Angle{1, -1}, Angle{-1, -1}, Angle{-1, 1}, Angle{0, -2}, Angle{3, 0},
                          Angle{-3, 0}, Angle{1e-5, 7}, Angle{5, 1e-5}})
      EXPECT_NEAR(value(rt_atan2(rt_real(a.y), rt_real(a.x))), std::atan2(a.y, a.x), 5e-16) << a.y << "," << a.x;
    // The quotient is cut towards zero and the remainder keeps the sign of the first operand: -7.5
    // is -3 x 2 - 1.5, and 7.5 is -3 x -2 + 1.5.
    EXPECT_EQ(rt_real_rem(rt_real(7.5), rt_real(2.0)), rt_real(1.5));
    EXPECT_EQ(rt_real_rem(rt_real(-7.5), rt_real(2.0)), rt_real(-1.5));
    EXPECT_EQ(rt_real_rem(rt_real(7.5), rt_real(-2.0)), rt_real(1.5));
    EXPECT_EQ(rt_real_abs(rt_real(-3.25)), rt_real(3.25));
    EXPECT_EQ(rt_real_abs(rt_real(-0.0)).bits, 0u);
  });
  struct Failing {
    Real (*operation)(Real);
    double x;
    int error;
  };
  // e^710 is about 2.2e308, just past the largest double, while 700 above still fits. Zero is
  // refused by the logarithm along with the negative numbers.
  for (const Failing f : {Failing{rt_ln, 0.0, 11}, Failing{rt_ln, -1.0, 11}, Failing{rt_log10, -5.0, 11},
                          Failing{rt_exp, 710.0, 12}, Failing{rt_exp, 1e6, 12}}) {
    EXPECT_EQ(run_any([&] { f.operation(rt_real(f.x)); }), f.error) << f.x;
  }
  // With both operands zero there is no angle, and the sign of the zero does not help.
  EXPECT_EQ(run_any([] { rt_atan2(rt_real(0.0), rt_real(-0.0)); }), 14);
  run([] {
    rt_set_error_trap(0);
    EXPECT_EQ(rt_exp(rt_real(-1e6)).bits, 0u);  // no error: the result is just small
    EXPECT_EQ(rt_take_error(), 0);
    EXPECT_EQ(rt_exp(rt_real(800.0)), kInf);
    EXPECT_EQ(rt_take_error(), 12);
  });
}

}  // namespace
}  // namespace rt16_test
