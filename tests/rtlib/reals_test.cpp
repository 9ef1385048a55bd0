/*
 * Checks the run-time library's real arithmetic: conversion to integers, exception flags,
 * mathematical functions, writing and reading of reals, random numbers, the microsecond clock and
 * a few integer helpers. The tests make their calls in a main block and look at the results, at
 * rt_real_flags and at either the exit code or, with the trap set to 0, the number from
 * rt_take_error. Flags stay set for the rest of a run, so many cases get a run of their own, where
 * an earlier flag can neither hide nor cause a result. Text passes through the ring buffer on
 * channel 8.
 */
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "rtlib/rt.h"

namespace rt_test {
namespace {

using RealTest = ProgramTest;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(RealTest, RealToIntRoundsTiesToEvenInsideTheRange) {
  struct Case {
    double value;
    int32_t result;
  };
  // Ties pick the even neighbour, so -2147483648.5 still gives INT32_MIN. 0.49999999999999994 is
  // the double just below 0.5: adding 0.5 and cutting off the fraction would give 1. The nextafter
  // values lie one step off a tie and must go to the nearer side.
  const std::vector<Case> cases = {{2.5, 2},
                                   {3.5, 4},
                                   {-2.5, -2},
                                   {-0.5, 0},
                                   {0.5, 0},
                                   {1.5, 2},
                                   {-1.4999, -1},
                                   {2147483647.4, INT32_MAX},
                                   {-2147483648.5, INT32_MIN},
                                   {1e-300, 0},
                                   {-3.5, -4},
                                   {-1.5, -2},
                                   {-0.0, 0},
                                   {0.49999999999999994, 0},
                                   {std::nextafter(2.5, 3.0), 3},
                                   {std::nextafter(-2.5, -3.0), -3},
                                   {1073741825.5, 1073741826},
                                   {-1073741824.5, -1073741824},
                                   {std::nextafter(2147483647.5, 0.0), INT32_MAX}};
  // The same in every host rounding mode.
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    EXPECT_EQ(run([&] {
                // The rounding mode belongs to the host thread, so it is put back at the end of
                // the block; otherwise later tests would inherit a directed mode.
                ASSERT_EQ(std::fesetround(mode), 0);
                for (const Case& c : cases)
                  EXPECT_EQ(rt_real_to_int(c.value), c.result) << c.value << " rounding mode " << mode;
                std::fesetround(FE_TONEAREST);
              }),
              0);
  }
}

// The out-of-line conversion rounds ties to even too: it serves every call
// made while a sticky flag is set (the rounded value comes back beside
// error 9) and every call on a processor without a rounding instruction.
TEST_F(RealTest, RealToIntRoundsTiesToEvenOnItsCheckedPath) {
  struct Case {
    double value;
    int32_t result;
  };
  const Case ties[] = {{0.5, 0},
                       {-0.5, 0},
                       {1.5, 2},
                       {-1.5, -2},
                       {2.5, 2},
                       {-2.5, -2},
                       {3.5, 4},
                       {-3.5, -4},
                       {1073741825.5, 1073741826},
                       {-1073741824.5, -1073741824},
                       {2147483646.5, 2147483646},
                       {-2147483648.5, INT32_MIN}};
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    EXPECT_EQ(run([&] {
                ASSERT_EQ(std::fesetround(mode), 0);
                for (const Case& c : ties)
                  EXPECT_EQ(rt_detail::real_to_int_checked(c.value), c.result) << c.value << " mode " << mode;
                rt_real_div(1.0, 0.0);  // division by zero: flagged until the next start-up
                rt_set_error_trap(0);
                for (const Case& c : ties) {
                  EXPECT_EQ(rt_real_to_int(c.value), c.result) << c.value << " mode " << mode;
                  // Taking the error does not clear the flag, so each conversion raises 9 again,
                  // yet still returns the rounded value.
                  EXPECT_EQ(rt_take_error(), 9) << c.value;
                }
                std::fesetround(FE_TONEAREST);
              }),
              0);
  }
}

// Around every half and whole step over the range, against the host's
// nearest-even rounding.
TEST_F(RealTest, RealToIntMatchesNearestEvenAcrossTheRange) {
  EXPECT_EQ(
      run([&] {
        // n is 64 bits wide because the last step passes INT32_MAX. The step, a little over 2^24,
        // gives 256 starting points, and being odd it alternates between even and odd whole parts.
        for (int64_t n = -2147483648LL; n <= 2147483647LL; n += 16777259) {
          for (int64_t m : {n, n + 1, -n - 1, int64_t{INT32_MAX} - (n & 7), int64_t{INT32_MIN} + (n & 7)}) {
            if (m < INT32_MIN || m > INT32_MAX) continue;
            const double base = static_cast<double>(m);
            for (double f : {0.0, 0.25, 0.5, 0.75, -0.25, -0.5, -0.75}) {
              const double half = base + f;
              for (double v : {half, std::nextafter(half, -kInf), std::nextafter(half, kInf)}) {
                // A tie at -2147483648.5 still rounds into the range, while 2147483647.5 would go
                // to 2147483648, so the upper bound is exclusive.
                if (!(v >= -2147483648.5 && v < 2147483647.5)) continue;
                // nearbyint follows the host's current mode, so this comparison needs the default,
                // round to nearest.
                ASSERT_EQ(rt_real_to_int(v), static_cast<int32_t>(std::nearbyint(v)))
                    << std::setprecision(17) << v;
              }
            }
          }
        }
      }),
      0);
}

// The batch conversion against rt_real_to_int one by one: random reals,
// ties and the range's ends, every length's odd tail, in every host
// rounding mode. Any value it cannot convert quietly (NaN, infinities, just
// outside the range, at any place) or a flag already set makes it refuse,
// raising and flagging nothing itself.
TEST_F(RealTest, BatchConversionMatchesOneByOneOrRefuses) {
  std::vector<double> values;
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int k = 0; k < 200; ++k) {
    // One value in three is a whole 32-bit number plus some eighths; the rest are multiples of one
    // half from -500 to 500, many of them ties.
    const double wide = static_cast<double>(static_cast<int32_t>(next())) + (next() % 8) * 0.125;
    values.push_back(k % 3 == 0 ? wide : (static_cast<int32_t>(next() % 2001) - 1000) * 0.5);
  }
  for (double v : {-2147483648.5, std::nextafter(2147483647.5, 0.0), 2147483646.5, -0.0, 0.5, -0.5, 1e-300})
    values.push_back(v);
  const double outside[] = {kNaN, kInf, -kInf, 2147483647.5, std::nextafter(-2147483648.5, -kInf), 1e300};
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    EXPECT_EQ(run([&] {
                ASSERT_EQ(std::fesetround(mode), 0);
                for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{8}, size_t{9}, values.size()}) {
                  std::vector<int32_t> out(n + 1, 77);
                  // Success depends on the processor: where round_to_even is false the batch call
                  // refuses even good rows, and there is nothing to compare.
                  ASSERT_EQ(rt_reals_to_ints(values.data(), out.data(), static_cast<int32_t>(n)),
                            rt_detail::round_to_even)
                      << n;
                  if (!rt_detail::round_to_even) continue;
                  for (size_t k = 0; k < n; ++k)
                    ASSERT_EQ(out[k], rt_real_to_int(values[k])) << std::setprecision(17) << values[k] << " mode " << mode;
                  EXPECT_EQ(out[n], 77) << "written past the end, n " << n;
                }
                for (double bad : outside) {
                  for (size_t at : {size_t{0}, size_t{5}, size_t{8}}) {
                    std::vector<double> row(values.begin(), values.begin() + 9);
                    row[at] = bad;
                    std::vector<int32_t> out(9);
                    EXPECT_FALSE(rt_reals_to_ints(row.data(), out.data(), 9)) << bad << " at " << at;
                  }
                }
                // A refusal leaves no trace, so a caller can repeat the row with rt_real_to_int
                // and have the error raised at the element that causes it.
                EXPECT_EQ(rt_real_flags(), 0);
                EXPECT_EQ(rt_take_error(), 0);
                std::fesetround(FE_TONEAREST);
              }),
              0);
  }
  // A flag already set: every conversion must take the checked path.
  EXPECT_EQ(run([&] {
              rt_real_div(1.0, 0.0);
              std::vector<int32_t> out(values.size());
              EXPECT_FALSE(rt_reals_to_ints(values.data(), out.data(), static_cast<int32_t>(values.size())));
              EXPECT_EQ(rt_real_flags(), kRealZeroDivide);
            }),
            0);
}

TEST_F(RealTest, RealToIntOutsideTheRangeRaisesFixOverflow) {
  EXPECT_EQ(run_any([] { rt_real_to_int(1e10); }), 9);
  EXPECT_EQ(host_.console, report(9, ": FIX OVERFLOW"));
  for (double v : {2147483647.5, std::nextafter(-2147483648.5, -kInf), kNaN, kInf, -kInf}) {
    // A run for each value, since an invalid flag left by the one before would make the last check
    // pass by itself.
    EXPECT_EQ(run([&] {
                rt_set_error_trap(0);
                EXPECT_EQ(rt_real_to_int(v), INT32_MIN) << v;
                EXPECT_EQ(rt_take_error(), 9) << v;
                EXPECT_EQ(rt_real_flags() & kRealInvalid, kRealInvalid) << v;
              }),
              0);
  }
}

TEST_F(RealTest, FlagsAreStickyUntilTheNextStartUp) {
  EXPECT_EQ(run_any([] {
              EXPECT_EQ(rt_real_div(1.0, 0.0), kInf);
              EXPECT_EQ(rt_real_flags(), kRealZeroDivide);
              // 1.0 itself is in range; error 9 comes from the flag of the division, which
              // returned infinity without raising an error of its own.
              rt_real_to_int(1.0);
            }),
            9);
  EXPECT_EQ(run([] {
              EXPECT_EQ(rt_real_flags(), 0);
              rt_set_error_trap(0);
              EXPECT_TRUE(std::isnan(rt_sqrt(-1.0)));  // invalid, error 10
              EXPECT_EQ(rt_take_error(), 10);
              rt_set_error_trap(-1);
              EXPECT_EQ(rt_sin(1.0), std::sin(1.0));  // sine ignores invalid
              rt_set_error_trap(0);
              // The invalid flag from the square root is still set after its error 10 was taken,
              // so both conversions here raise 9 and still return their values.
              EXPECT_EQ(rt_real_to_int(1.0), 1);  // but the conversion does not
              EXPECT_EQ(rt_take_error(), 9);
              EXPECT_EQ(rt_real_to_int(2.0), 2);
              EXPECT_EQ(rt_take_error(), 9);
            }),
            0);
}

TEST_F(RealTest, ArithmeticFlagsFollowIeee) {
  struct Case {
    const char* what;
    std::function<double()> op;
    uint8_t flags;
  };
  // 2^-1000 scaled down by 2^40 is 2^-1040, below the normal range but exact, so underflow stays
  // clear; dividing by 3 as well loses bits and sets it.
  const double tiny = std::ldexp(1.0, -1000);
  // An infinite or NaN dividend over zero sets no flag, and a result that is merely inexact, as in
  // the plain case, is not reported either.
  const std::vector<Case> cases = {
      {"1/0", [] { return rt_real_div(1.0, 0.0); }, kRealZeroDivide},
      {"-1/0", [] { return rt_real_div(-1.0, 0.0); }, kRealZeroDivide},
      {"0/0", [] { return rt_real_div(0.0, 0.0); }, kRealInvalid},
      {"inf/inf", [] { return rt_real_div(kInf, kInf); }, kRealInvalid},
      {"inf/0", [] { return rt_real_div(kInf, 0.0); }, 0},
      {"nan/0", [] { return rt_real_div(kNaN, 0.0); }, 0},
      {"big/small", [] { return rt_real_div(1e300, 1e-300); }, kRealOverflow},
      {"small/big", [] { return rt_real_div(1e-300, 1e300); }, kRealUnderflow},
      {"exact subnormal quotient", [&] { return rt_real_div(tiny, std::ldexp(1.0, 40)); }, 0},
      {"inexact subnormal quotient", [&] { return rt_real_div(tiny, 3.0 * std::ldexp(1.0, 40)); },
       kRealUnderflow},
      {"0 x inf", [] { return rt_real_mul(0.0, kInf); }, kRealInvalid},
      {"big x big", [] { return rt_real_mul(1e200, 1e200); }, kRealOverflow},
      {"small x small", [] { return rt_real_mul(1e-200, 1e-200); }, kRealUnderflow},
      {"exact subnormal product", [&] { return rt_real_mul(tiny, std::ldexp(1.0, -40)); }, 0},
      {"inf - inf", [] { return rt_real_sub(kInf, kInf); }, kRealInvalid},
      {"max + max", [] { return rt_real_add(1.7e308, 1.7e308); }, kRealOverflow},
      {"subnormal sum", [] { return rt_real_sub(3e-308, 2.9e-308); }, 0},
      {"plain", [] { return rt_real_add(rt_real_mul(3.0, 0.1), rt_real_div(1.0, 3.0)); }, 0},
  };
  for (const Case& c : cases) {
    run([&] {
      c.op();
      EXPECT_EQ(rt_real_flags(), c.flags) << c.what;
    });
  }
}

TEST_F(RealTest, SquareRootOfNegativeZeroAndMinusOne) {
  EXPECT_EQ(run([] {
              const double r = rt_sqrt(-0.0);
              EXPECT_EQ(r, 0.0);
              // -0.0 == 0.0 holds, so only the sign bit shows that the negative zero came through.
              EXPECT_TRUE(std::signbit(r));
              EXPECT_EQ(rt_sqrt(2.0), std::sqrt(2.0));
              EXPECT_EQ(rt_real_flags(), 0);
            }),
            0);
  EXPECT_EQ(run_any([] { rt_sqrt(-1.0); }), 10);
  EXPECT_EQ(host_.console, report(10, ": SQRT < 0.0"));
  run([] {
    rt_set_error_trap(0);
    EXPECT_TRUE(std::isnan(rt_sqrt(-kInf)));
    EXPECT_EQ(rt_take_error(), 10);
  });
}

TEST_F(RealTest, TrigonometryStopsAtTwoToTheSixtyThree) {
  // Arguments of magnitude 2^63 or more come back unchanged with error 7. The largest double below
  // the limit, 2^63 - 1024, must still be accepted, which the cosine call checks.
  const double limit = std::ldexp(1.0, 63);
  run([&] {
    EXPECT_TRUE(std::isfinite(rt_sin(1e18)));
    EXPECT_TRUE(std::isfinite(rt_cos(std::nextafter(limit, 0.0))));
    EXPECT_EQ(rt_sin(0.5), std::sin(0.5));
    EXPECT_EQ(rt_cos(0.5), std::cos(0.5));
    EXPECT_EQ(rt_tan(0.5), std::tan(0.5));
  });
  EXPECT_EQ(run_any([] { rt_sin(1e20); }), 7);
  EXPECT_EQ(host_.console, report(7, ": OVERFLOW"));
  run([&] {
    rt_set_error_trap(0);
    for (double x : {limit, -limit, 1e20, kInf}) {
      EXPECT_EQ(rt_sin(x), x);
      EXPECT_EQ(rt_cos(x), x);
      EXPECT_EQ(rt_tan(x), x);
      EXPECT_EQ(rt_take_error(), 7) << x;
    }
    EXPECT_EQ(rt_real_flags(), 0);  // the limit itself sets no flag
    rt_sin(1e-310);                 // a tiny result underflows
    EXPECT_EQ(rt_take_error(), 7);
  });
}

TEST_F(RealTest, InverseAndExponentialFunctions) {
  run([] {
    // Computed with 64-bit mantissas, rounded once: within one step of a double.
    EXPECT_NEAR(rt_arcsin(0.5), M_PI / 6, 1.2e-16);
    EXPECT_NEAR(rt_arccos(0.0), M_PI / 2, 2.3e-16);
    EXPECT_NEAR(rt_arcsin(1.0), M_PI / 2, 2.3e-16);
    EXPECT_EQ(rt_arccos(1.0), 0.0);
    EXPECT_EQ(rt_arccos(-1.0), M_PI);
    EXPECT_NEAR(rt_atan2(1.0, -1.0), 3 * M_PI / 4, 1e-15);
    EXPECT_EQ(rt_atan2(0.0, 0.0), 0.0);  // finite: no error
    EXPECT_NEAR(rt_ln(M_E), 1.0, 1e-16);
    EXPECT_EQ(rt_log10(1000.0), 3.0);
    EXPECT_EQ(rt_ln(1.0), 0.0);
    EXPECT_EQ(rt_exp(0.0), 1.0);
    EXPECT_NEAR(rt_exp(1.0), M_E, 5e-16);
    // Near 0.082 doubles lie about 1.4e-17 apart, so this tolerance in fact asks for the same
    // double; the 2.3e-16 used for pi / 2 allows one step.
    EXPECT_NEAR(rt_exp(-2.5), std::exp(-2.5), 1e-17);
    EXPECT_EQ(rt_exp(-kInf), 0.0);
    EXPECT_EQ(rt_real_rem(7.5, 2.0), 1.5);
    // The remainder takes the sign of the dividend: -7.5 = -3 * 2 - 1.5.
    EXPECT_EQ(rt_real_rem(-7.5, 2.0), -1.5);
    EXPECT_EQ(rt_real_abs(-3.25), 3.25);
    EXPECT_EQ(rt_int_to_real(INT32_MIN), -2147483648.0);
    EXPECT_EQ(rt_real_flags(), 0);
  });
  struct Case {
    const char* what;
    std::function<double()> op;
    int32_t error;
  };
  // The exponential reports 12 at both ends, too large and too small alike, while the subnormal
  // result of arcsin reports 7, the number that also stands for OVERFLOW.
  const std::vector<Case> cases = {
      {"ln 0", [] { return rt_ln(0.0); }, 11},
      {"ln -1", [] { return rt_ln(-1.0); }, 11},
      {"log10 0", [] { return rt_log10(0.0); }, 11},
      {"exp 1000", [] { return rt_exp(1000.0); }, 12},
      {"exp -1000", [] { return rt_exp(-1000.0); }, 12},
      {"atan2 nan", [] { return rt_atan2(kNaN, 1.0); }, 14},
      {"arcsin tiny", [] { return rt_arcsin(1e-310); }, 7},
  };
  for (const Case& c : cases) {
    host_.console.clear();
    EXPECT_EQ(run_any([&] { c.op(); }), c.error) << c.what;
  }
  // arcsin beyond 1 is not a number, unchecked; the invalid flag stays.
  EXPECT_EQ(run_any([] {
              EXPECT_TRUE(std::isnan(rt_arcsin(2.0)));
              EXPECT_EQ(rt_real_flags(), kRealInvalid);
              // 0.0 is in range; this fails only because of the flag left by arcsin.
              rt_real_to_int(0.0);
            }),
            9);
}

TEST_F(RealTest, WritesFixedScientificAndEngineering) {
  struct Case {
    int32_t decimals, width;
    double value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {5, 5, M_PI, "    3.14159"},
      {3, 0, 0.0, " 0.000E+000"},
      {3, 0, 999.95, "10.000E+002"},  // rounded after scaling
      {0, 5, 2.5, "    3"},
      {0, 5, 9.5, "   10"},
      {5, 0, 1e-7, "10.00000E-008"},  // 1e-7 is a little below 10^-7
      {2, 6, -1.5, "    -1.50"},
      {2, 1, -0.25, "-0.25"},
      {0, 1, 12345.0, "12345"},
      {4, 3, 0.001, "  0.0010"},
      {1, 0, -0.00123, "-1.2E-003"},
      {2, -1, 12345.678, "  12.35E+003"},
      {2, -1, 0.5, " 500.00E-003"},
      {3, 0, 1e300, " 1.000E+300"},
      {20, 2, 1.0 / 3.0, " 0.33333333333333300000"},
      {2, 5, kNaN, "???"},
      {2, 5, -kInf, "???"},
      {2, 5, 1e-310, "???"},
  };
  run([&] {
    rt_write_real(M_PI, 8);
    EXPECT_EQ(ring_text(), "    3.14159");  // the start format
    for (const Case& c : cases) {
      rt_set_real_format(c.decimals, c.width);
      rt_reset_output(8);
      rt_write_real(c.value, 8);
      EXPECT_EQ(ring_text(), c.text) << c.value << " " << c.decimals << "/" << c.width;
    }
  });
}

TEST_F(RealTest, ReadsRealsAsTheDigitsSay) {
  struct Case {
    const char* text;
    double value;
  };
  // Blanks and the x ahead of a number are skipped, an underscore inside it is ignored, and so are
  // the characters between e and its exponent, which makes 5e x -2 equal 0.05. Input with no digit
  // yields 0, and an exponent too large yields infinity.
  const std::vector<Case> cases = {
      {"  3.25 ", 3.25},
      {"x-12.5e2,", -1250.0},
      {"--7;", 7.0},
      {"1_000.5 ", 1000.5},
      {"2E-3 ", 0.002},
      {"5e x -2 ", 0.05},
      {".5 ", 0.5},
      {"", 0.0},
      {"abc", 0.0},
      {"-", 0.0},
      {"1e400 ", kInf},
      {"0.1 ", 0.1},
      {"123456789012345678901234567890 ", 1.2345678901234568e29},
  };
  run([&] {
    for (const Case& c : cases) {
      ring_load(c.text);
      EXPECT_DOUBLE_EQ(rt_read_real(8), c.value) << c.text;
    }
    ring_load("12abc 1.5.3");
    EXPECT_EQ(rt_read_real(8), 12.0);
    EXPECT_EQ(rt_read_byte(8), 'b');  // the 'a' that ended it is consumed
    EXPECT_EQ(rt_read_real(8), 1.5);
    // The second point ended 1.5 and was consumed with it, so the digit left is read as 3, not
    // 0.3.
    EXPECT_EQ(rt_read_real(8), 3.0);
  });
}

TEST_F(RealTest, RandomNumbers) {
  run([] {
    for (int i = 0; i < 50; ++i) EXPECT_EQ(rt_random(1), 0);
    // An argument of 0 returns 0 and also restarts the sequence, which the two equal lists below
    // depend on.
    EXPECT_EQ(rt_random(0), 0);
    std::vector<int32_t> first, second;
    for (int i = 0; i < 20; ++i) first.push_back(rt_random(1000));
    rt_random(0);
    for (int i = 0; i < 20; ++i) second.push_back(rt_random(1000));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0], 934);  // states 13D2h, 283Ah, 577Eh
    rt_random(0);
    EXPECT_EQ(rt_random(100), 98);
    // A seed above the first modulus is brought back into range.
    rt_seed_random(0xFFFF);
    EXPECT_EQ(rt_random(100), 76);
    for (int32_t n : {2, 255, 256, 1000, 32767, -10, 65535}) {
      // A negative argument counts by its magnitude, so -10 gives 0 to 9. 65535 is -1 as a 16-bit
      // word and leaves only 0.
      const int32_t bound = n == 65535 ? 1 : (n < 0 ? -n : n);
      for (int i = 0; i < 200; ++i) {
        const int32_t r = rt_random(n);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, bound);
      }
    }
  });
}

TEST_F(RealTest, MicrosecondClockFollowsTheTimer) {
  run([&] {
    const uint32_t t0 = rt_microseconds();
    host_.advance_us(1000);
    const uint32_t t1 = rt_microseconds();
    EXPECT_GE(t1 - t0, 990u);
    EXPECT_LE(t1 - t0, 1040u);  // each timer read moves virtual time on a little
    // At about 54.9 ms a tick this crosses at least three of them, and the reading must not jump
    // where a tick falls.
    host_.advance_us(200000);   // across several ticks
    const uint32_t t2 = rt_microseconds();
    EXPECT_GE(t2 - t1, 199900u);
    EXPECT_LE(t2 - t1, 200100u);
  });
}

TEST_F(RealTest, SmallIntegerOperations) {
  struct Case {
    int32_t value, abs, swapped, extended;
  };
  // Swapping uses the low 16 bits only: -5 ends in FFFBh and gives FBFFh, with the upper half
  // zero. Sign extension looks at the low byte, so 1280h gives 80h, or -128. INT32_MIN has no
  // positive counterpart in 32 bits and is its own absolute value.
  const std::vector<Case> cases = {{0, 0, 0, 0},
                                   {-5, 5, 0xFBFF, -5},
                                   {0x1280, 0x1280, 0x8012, -128},
                                   {INT32_MIN, INT32_MIN, 0, 0},
                                   {INT32_MAX, INT32_MAX, 0xFFFF, -1},
                                   {0x7F, 0x7F, 0x7F00, 127}};
  run([&] {
    for (const Case& c : cases) {
      EXPECT_EQ(rt_abs_int(c.value), c.abs) << c.value;
      EXPECT_EQ(rt_swap_bytes(c.value), c.swapped) << c.value;
      EXPECT_EQ(rt_sign_extend_byte(c.value), c.extended) << c.value;
    }
  });
}

}  // namespace
}  // namespace rt_test
