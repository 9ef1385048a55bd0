// Real arithmetic: conversions, elementary functions, real writing and
// reading.
//
//   operation            flags it tests afterwards      error
//   rt_real_to_int       invalid, /0, overflow, under   9  FIX OVERFLOW
//   rt_sqrt              invalid, /0, overflow, under   10 SQRT < 0.0
//   sin, cos, tan        /0, overflow, under; |x|>=2^63 7  OVERFLOW
//   arcsin, arccos       /0, overflow, under            7  OVERFLOW
//   atan2                result not finite              14 ATAN2(0.0,0.0)
//   ln, log10            invalid, /0, overflow, under   11 LOG <= 0.0
//   exp                  /0, overflow, under            12 EXP OVERFLOW
//
// real_exception_flags are the coprocessor's sticky flags. Here they are
// set only by these operations and by rt_real_add/sub/mul/div, each
// deriving its IEEE exceptions from its operands and result (never from the
// host's floating-point environment), and cleared only at start-up.
// Digit generation and scaling run in the coprocessor's extended format
// (x87::Extended), on every host.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <smmintrin.h>
#endif

#include "platform/bit_cast.h"
#include "platform/machine.h"
#include "rtlib/core_internal.h"
#include "rtlib/extended.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"
#include "rtlib/state.h"

namespace rt_detail {

namespace {
const uint8_t kNoFlags = 0;  // outside rt_run no flag is ever set
}  // namespace

const uint8_t* real_flags = &kNoFlags;

namespace {
bool has_round_instruction() {
#if defined(__GNUC__) && defined(__x86_64__)
  __builtin_cpu_init();  // may run before the library's own constructors
  return __builtin_cpu_supports("sse4.1");
#else
  return false;
#endif
}
}  // namespace

// Until it is set (static initialisation) every conversion takes the checked path.
const bool round_to_even = has_round_instruction();

}  // namespace rt_detail

namespace rt_internal {
namespace {

constexpr int32_t kErrorOverflow = 7;
constexpr int32_t kErrorFix = 9;
constexpr int32_t kErrorSqrt = 10;
constexpr int32_t kErrorLog = 11;
constexpr int32_t kErrorExp = 12;
constexpr int32_t kErrorAtan2 = 14;

constexpr uint8_t kAllFlags = kRealInvalid | kRealZeroDivide | kRealOverflow | kRealUnderflow;
constexpr uint8_t kRangeFlags = kRealZeroDivide | kRealOverflow | kRealUnderflow;

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTrigLimit = 9223372036854775808.0;  // 2^63
using x87::Extended;

// ln 2, log10 2 and log2 e in the extended format, written with exactly its
// 64 mantissa bits so that every host reads the same values.
const Extended kLn2 = x87::constant(0xb.17217f7d1cf79acp-4L);
const Extended kLog10Of2 = x87::constant(0x9.a209a84fbcff799p-5L);
const Extended kLog2OfE = x87::constant(0xb.8aa3b295c17f0bcp-3L);
// 0.5 x 10^-k: the rounding added before the digits are taken.
constexpr double kRounding[16] = {0.5,    0.5e-1, 0.5e-2,  0.5e-3,  0.5e-4,  0.5e-5,  0.5e-6,  0.5e-7,
                                  0.5e-8, 0.5e-9, 0.5e-10, 0.5e-11, 0.5e-12, 0.5e-13, 0.5e-14, 0.5e-15};
constexpr uint32_t kSignificantDigits = 15;
constexpr int32_t kEndOfFileByte = 0x1A;

// The coprocessor's answer to an invalid operation: the negative quiet NaN.
const double kIndefinite = pc::bit_cast<double>(uint64_t{0xFFF8000000000000});

// The run's flags as the inline conversion of rt.h reads them.
uint8_t real_exception_flags() {
  return *rt_detail::real_flags;
}

void flag(uint8_t f) {
  state().real_flags = static_cast<uint8_t>(state().real_flags | f);
}

void check(uint8_t tested, int32_t error) {
  if ((real_exception_flags() & tested) != 0) rt_raise_error(error);
}

RealFormat& format() {
  return state().format;
}

bool is_signalling(double x) {
  const auto bits = pc::bit_cast<uint64_t>(x);
  return std::isnan(x) && (bits & (uint64_t{1} << 51)) == 0;
}

bool is_tiny(double r) {
  return r != 0.0 && std::fabs(r) < DBL_MIN;
}

// Rounds to a double as storing from the coprocessor does: a value beyond
// the double range becomes an infinity (a plain cast would be undefined).
double to_double(Extended v) {
  const Extended kMax = DBL_MAX;
  const Extended kOverflowAt = kMax + Extended(0x1p970);  // DBL_MAX plus half an ulp (exact)
  if (x87::isnan(v)) return static_cast<double>(v);
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (x87::fabs(v) >= kOverflowAt) return v < 0.0 ? -kInfinity : kInfinity;
  if (x87::fabs(v) > kMax) return v < 0.0 ? -DBL_MAX : DBL_MAX;
  return static_cast<double>(v);
}

// Nearest integer, ties to even, whatever the host's rounding mode.
Extended round_even(Extended v) {
  const Extended down = x87::floor(v);
  const Extended diff = v - down;
  if (diff > 0.5) return down + 1.0;
  if (diff < 0.5) return down;
  return x87::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

// round_even for a double inside the 32-bit range, in integer steps: the
// fraction v - trunc(v) is exact in any rounding mode. Without branches:
// which way a fraction goes is as good as random.
int32_t round_even_int32(double v) {
  const auto whole = static_cast<int64_t>(v);  // toward zero
  const double fraction = v - static_cast<double>(whole);
  const int64_t odd = whole & 1;
  const int64_t up = int64_t{fraction > 0.5} | (int64_t{fraction == 0.5} & odd);
  const int64_t down = int64_t{fraction < -0.5} | (int64_t{fraction == -0.5} & odd);
  return static_cast<int32_t>(whole + up - down);
}

// Operand checks shared by the two-operand operations.
bool invalid_operands(double a, double b) {
  return is_signalling(a) || is_signalling(b);
}

double sine_like(double x, double (*function)(double)) {
  if (std::fabs(x) >= kTrigLimit) {  // the coprocessor cannot reduce it
    rt_raise_error(kErrorOverflow);
    return x;
  }
  if (is_signalling(x)) flag(kRealInvalid);
  const double r = function(x);
  if (is_tiny(r)) flag(kRealUnderflow);
  check(kRangeFlags, kErrorOverflow);
  return r;
}

// arctan(x / sqrt(1 - x^2)) in the coprocessor's format; |x| > 1 leaves
// the invalid flag from the square root.
Extended arcsine_extended(double x) {
  if (is_signalling(x)) flag(kRealInvalid);
  const Extended lx = x;
  const Extended t = Extended(1.0) - lx * lx;
  Extended root;
  if (t < 0.0) {
    flag(kRealInvalid);
    root = kIndefinite;
  } else {
    root = x87::sqrt(t);
  }
  return x87::atan2(lx, root);
}

double logarithm(double x, Extended factor) {
  double r;
  if (is_signalling(x) || x < 0.0) {
    flag(kRealInvalid);
    r = kIndefinite;
  } else if (x == 0.0) {
    flag(kRealZeroDivide);
    r = -std::numeric_limits<double>::infinity();
  } else {
    r = to_double(x87::log2(Extended(x)) * factor);
  }
  check(kAllFlags, kErrorLog);
  return r;
}

// --- writing reals ---

void put(char c, Channel channel) {
  rt_write_char(static_cast<uint8_t>(c), channel);
}

// Fixed format of a magnitude v with width w and d decimals.
void write_fixed(Extended v, bool negative, int32_t w, uint32_t d, Channel channel) {
  int32_t n = 0;
  while (v >= 1.0) {
    v /= 10.0;
    ++n;
  }
  const uint64_t k = std::min<uint64_t>(static_cast<uint64_t>(n) + d, kSignificantDigits);
  v += Extended(kRounding[k]);
  if (v >= 1.0) {
    v /= 10.0;
    ++n;
  }
  const bool below_one = n == 0;
  const int64_t blanks = int64_t{w} - n - (negative ? 1 : 0) - (below_one ? 1 : 0);
  for (int64_t i = 0; i < blanks; ++i) put(' ', channel);
  if (negative) put('-', channel);
  if (below_one) put('0', channel);
  uint64_t produced = 0;
  auto next_digit = [&]() {
    if (produced++ >= kSignificantDigits) return '0';
    const Extended t = v * 10.0;
    Extended digit = round_even(t - 0.5);
    if (digit > 9.0) digit = 9.0;
    if (digit < 0.0) digit = 0.0;
    v = t - digit;
    return static_cast<char>('0' + static_cast<int>(digit));
  };
  for (int32_t i = 0; i < n; ++i) put(next_digit(), channel);
  if (d > 0) {
    put('.', channel);
    for (uint32_t i = 0; i < d; ++i) put(next_digit(), channel);
  }
}

void write_exponent(int32_t e, Channel channel) {
  put('E', channel);
  put(e < 0 ? '-' : '+', channel);
  const int32_t magnitude = e < 0 ? -e : e;
  if (magnitude < 100) put('0', channel);
  if (magnitude < 10) put('0', channel);
  rt_write_int(magnitude, channel);
}

// Scales v into [1, step) by factors of step, counting the exponent.
int32_t scale(Extended& v, Extended step, int32_t exponent_step) {
  int32_t e = 0;
  if (v == 0.0) return 0;
  while (v >= step) {
    v /= step;
    e += exponent_step;
  }
  while (v < 1.0) {
    v *= step;
    e -= exponent_step;
  }
  return e;
}

// --- reading reals ---

bool is_digit(int32_t c) {
  return c >= '0' && c <= '9';
}

// Saturating decimal accumulation of an exponent.
void add_exponent_digit(int64_t& e, int32_t c) {
  if (e < 100000000) e = e * 10 + (c - '0');
}

}  // namespace

void reset_reals() {
  format() = RealFormat{};
}

void clear_real_flags() {
  state().real_flags = 0;
}

RealFlagsView::RealFlagsView(const uint8_t& flags) : previous_(rt_detail::real_flags) {
  rt_detail::real_flags = &flags;
}

RealFlagsView::~RealFlagsView() {
  rt_detail::real_flags = previous_;
}

}  // namespace rt_internal

uint8_t rt_real_flags() {
  return rt_internal::real_exception_flags();
}

#if defined(__GNUC__) && defined(__x86_64__)
namespace {
// Rounds in[0..n) to even two at a time, as rt_real_to_int's common path
// does one at a time; false when any lies outside its range (NaN too).
__attribute__((target("sse4.1"))) bool round_all_to_even(const double* in, int32_t* out, int32_t n) {
  const __m128d least = _mm_set1_pd(-2147483648.5), bound = _mm_set1_pd(2147483647.5);
  __m128d inside = _mm_castsi128_pd(_mm_set1_epi32(-1));
  int32_t k = 0;
  for (; k + 2 <= n; k += 2) {
    const __m128d v = _mm_loadu_pd(in + k);
    inside = _mm_and_pd(inside, _mm_and_pd(_mm_cmpge_pd(v, least), _mm_cmplt_pd(v, bound)));
    const __m128d rounded = _mm_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_cvttpd_epi32(rounded));
  }
  bool ok = _mm_movemask_pd(inside) == 3;
  if (k < n) {
    const double v = in[k];
    ok = ok && v >= -2147483648.5 && v < 2147483647.5;
    const __m128d rounded = _mm_round_sd(_mm_setzero_pd(), _mm_set_sd(v), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    out[k] = _mm_cvttsd_si32(rounded);
  }
  return ok;
}
}  // namespace
#endif

bool rt_reals_to_ints(const double* in, int32_t* out, int32_t n) {
#if defined(__GNUC__) && defined(__x86_64__)
  constexpr uint8_t kTested = kRealInvalid | kRealZeroDivide | kRealOverflow | kRealUnderflow;
  if (!rt_detail::round_to_even || (*rt_detail::real_flags & kTested) != 0) return false;
  return round_all_to_even(in, out, n);
#else
  (void)in, (void)out, (void)n;
  return false;
#endif
}

double rt_int_to_real(int32_t value) {
  return static_cast<double>(value);
}

// The checked conversion of rt_real_to_int (rt.h), for all that its inline
// common path leaves: flags set, values outside the 32-bit range or NaN,
// processors without a rounding instruction.
int32_t rt_detail::real_to_int_checked(double value) {
  using namespace rt_internal;
  int32_t result = INT32_MIN;
  if (value >= -2147483648.5 && value < 2147483647.5) {
    result = round_even_int32(value);
  } else {
    flag(kRealInvalid);  // NaN and everything outside the 32-bit range
  }
  check(kAllFlags, kErrorFix);
  return result;
}

double rt_real_add(double a, double b) {
  using namespace rt_internal;
  const double r = a + b;
  if (invalid_operands(a, b) || (std::isnan(r) && !std::isnan(a) && !std::isnan(b)))
    flag(kRealInvalid);
  else if (std::isinf(r) && std::isfinite(a) && std::isfinite(b))
    flag(kRealOverflow);
  // A tiny sum of two doubles is always exact: no underflow.
  return r;
}

double rt_real_sub(double a, double b) {
  return rt_real_add(a, -b);
}

double rt_real_mul(double a, double b) {
  using namespace rt_internal;
  const double r = a * b;
  const bool finite = std::isfinite(a) && std::isfinite(b);
  if (invalid_operands(a, b) || (std::isnan(r) && !std::isnan(a) && !std::isnan(b))) {
    flag(kRealInvalid);
  } else if (finite && std::isinf(r)) {
    flag(kRealOverflow);
  } else if (finite && a != 0.0 && b != 0.0) {
    const bool exact = std::fma(static_cast<long double>(a), static_cast<long double>(b),
                                -static_cast<long double>(r)) == 0.0L;
    if (r == 0.0 || (is_tiny(r) && !exact)) flag(kRealUnderflow);
  }
  return r;
}

double rt_real_div(double a, double b) {
  using namespace rt_internal;
  const double r = a / b;
  const bool finite = std::isfinite(a) && std::isfinite(b);
  if (invalid_operands(a, b) || (a == 0.0 && b == 0.0) || (std::isinf(a) && std::isinf(b))) {
    flag(kRealInvalid);
  } else if (b == 0.0 && std::isfinite(a)) {
    flag(kRealZeroDivide);
  } else if (finite && std::isinf(r)) {
    flag(kRealOverflow);
  } else if (finite && a != 0.0) {
    const bool exact = std::fma(static_cast<long double>(r), static_cast<long double>(b),
                                -static_cast<long double>(a)) == 0.0L;
    if (r == 0.0 || (is_tiny(r) && !exact)) flag(kRealUnderflow);
  }
  return r;
}

double rt_sqrt(double x) {
  using namespace rt_internal;
  double r;
  if (is_signalling(x) || x < 0.0) {
    flag(kRealInvalid);
    r = kIndefinite;
  } else {
    r = std::sqrt(x);  // -0.0 stays -0.0
  }
  check(kAllFlags, kErrorSqrt);
  return r;
}

double rt_sin(double x) {
  return rt_internal::sine_like(x, [](double v) { return std::sin(v); });
}
double rt_cos(double x) {
  return rt_internal::sine_like(x, [](double v) { return std::cos(v); });
}
double rt_tan(double x) {
  return rt_internal::sine_like(x, [](double v) { return std::tan(v); });
}

double rt_arcsin(double x) {
  using namespace rt_internal;
  const double r = to_double(arcsine_extended(x));
  if (is_tiny(r)) flag(kRealUnderflow);
  check(kRangeFlags, kErrorOverflow);
  return r;
}

double rt_arccos(double x) {
  using namespace rt_internal;
  // The arcsine is rounded first: against the 64-bit arcsine the double
  // constant would leave arccos(1) at -6.1e-17, outside [0, pi].
  const double r = kHalfPi - to_double(arcsine_extended(x));
  if (is_tiny(r)) flag(kRealUnderflow);
  check(kRangeFlags, kErrorOverflow);
  return r;
}

double rt_atan2(double y, double x) {
  using namespace rt_internal;
  if (invalid_operands(y, x)) flag(kRealInvalid);
  const double r = std::atan2(y, x);
  if (is_tiny(r)) flag(kRealUnderflow);
  if (!std::isfinite(r)) rt_raise_error(kErrorAtan2);
  return r;
}

double rt_ln(double x) {
  return rt_internal::logarithm(x, rt_internal::kLn2);
}
double rt_log10(double x) {
  return rt_internal::logarithm(x, rt_internal::kLog10Of2);
}

double rt_exp(double x) {
  using namespace rt_internal;
  double r;
  if (std::isnan(x)) {
    if (is_signalling(x)) flag(kRealInvalid);
    r = std::numeric_limits<double>::quiet_NaN();
  } else if (std::isinf(x)) {
    r = x > 0 ? x : 0.0;
  } else {
    // t = x log2 e = i + f with |f| <= 0.5; e^x = 2^f x 2^i.
    const Extended t = Extended(x) * kLog2OfE;
    if (t > 20000.0) {
      r = std::numeric_limits<double>::infinity();
    } else if (t < -20000.0) {
      r = 0.0;
    } else {
      const Extended i = round_even(t);
      const Extended f = t - i;
      const Extended p = (x87::exp2(f) - 1.0) + 1.0;
      r = to_double(x87::ldexp(p, static_cast<int>(i)));
    }
    if (std::isinf(r))
      flag(kRealOverflow);
    else if (r == 0.0 || is_tiny(r))
      flag(kRealUnderflow);
  }
  check(kRangeFlags, kErrorExp);
  return r;
}

double rt_real_rem(double a, double b) {
  using namespace rt_internal;
  if (invalid_operands(a, b) || (!std::isnan(a) && !std::isnan(b) && (b == 0.0 || std::isinf(a))))
    flag(kRealInvalid);
  return std::fmod(a, b);  // exact, sign of a
}

double rt_real_abs(double x) {
  return std::fabs(x);
}

void rt_write_real(double value, Channel channel) {
  using namespace rt_internal;
  if (!std::isfinite(value) || is_tiny(value)) {
    put('?', channel);
    put('?', channel);
    put('?', channel);
    return;
  }
  const bool negative = value < 0.0;
  Extended v = x87::fabs(Extended(value));
  const uint32_t d = format().decimals;
  if (format().width == 0) {
    const int32_t e = scale(v, 10.0, 1);
    write_fixed(v, negative, 2, d, channel);
    write_exponent(e, channel);
  } else if (format().width < 0) {
    const int32_t e = scale(v, 1000.0, 3);
    write_fixed(v, negative, 4, d, channel);
    write_exponent(e, channel);
  } else {
    write_fixed(v, negative, format().width, d, channel);
  }
}

void rt_set_real_format(int32_t decimals, int32_t width) {
  using namespace rt_internal;
  format().decimals = static_cast<uint16_t>(static_cast<uint32_t>(decimals));
  format().width = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(width)));
}

double rt_read_real(Channel channel) {
  using namespace rt_internal;
  bool negative = false;
  int32_t c = rt_read_byte(channel);
  // Before the number: skip, each minus inverting the sign.
  while (!is_digit(c) && c != '.') {
    if (c == kEndOfFileByte) return 0.0;
    if (c == '-') negative = !negative;
    c = rt_read_byte(channel);
  }
  Extended value = 0.0;
  int64_t steps = 0;  // exponent steps; fraction digits count as -1 each
  bool fraction = false;
  for (;; c = rt_read_byte(channel)) {
    if (is_digit(c)) {
      value = value * 10.0 + Extended(c - '0');
      if (fraction && steps > -100000000) --steps;
    } else if (c == '_') {
    } else if (c == '.' && !fraction) {
      fraction = true;
    } else {
      break;
    }
  }
  if (c == 'E' || c == 'e') {
    bool exponent_negative = false;
    c = rt_read_byte(channel);
    while (!is_digit(c) && c != kEndOfFileByte) {
      if (c == '-') exponent_negative = !exponent_negative;
      c = rt_read_byte(channel);
    }
    int64_t e = 0;
    while (is_digit(c) || c == '_') {
      if (c != '_') add_exponent_digit(e, c);
      c = rt_read_byte(channel);
    }
    steps += exponent_negative ? -e : e;
  }
  // Once the value is 0 or infinite, further steps change nothing.
  for (; steps > 0 && value != 0.0 && x87::isfinite(value); --steps) value *= 10.0;
  for (; steps < 0 && value != 0.0 && x87::isfinite(value); ++steps) value /= 10.0;
  const double result = to_double(value);
  return negative ? -result : result;
}
