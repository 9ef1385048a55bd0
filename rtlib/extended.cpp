#include "rtlib/extended.h"

#if LDBL_MANT_DIG == 113

#include <cstring>
#include <limits>

namespace x87 {

namespace {

using Wide = long double;
constexpr int kMantissaBits = 64;
constexpr int kMinExponent = -16381;  // frexp's exponent of the smallest normal

unsigned __int128 bits_of(Wide v) {
  unsigned __int128 bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

Wide from_bits(unsigned __int128 bits) {
  Wide v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// v, exact value v + error (error much smaller than v's last place), rounded
// to odd at 113 bits: where error is not 0 and v's last bit is 0, the
// neighbour of v on error's side.
Wide round_to_odd(Wide v, Wide error) {
  if (error == 0 || v == 0 || !std::isfinite(v)) return v;
  const unsigned __int128 bits = bits_of(v);
  if ((bits & 1u) != 0) return v;
  const bool away = (error > 0) == (v > 0);
  return from_bits(away ? bits + 1u : bits - 1u);
}

// 1/ln 2, ln 2 and pi to 128 bits (more than the 113 the format keeps).
const Wide kInverseLn2 = 1.44269504088896340735992468100189213742664595L;
const Wide kLn2 = 0.693147180559945309417232121458176568075500134L;
const Wide kPi = 3.14159265358979323846264338327950288419716939938L;

// ln(m) for m in [sqrt(1/2), sqrt(2)]: 2 atanh(z), z = (m - 1) / (m + 1).
Wide log_near_one(Wide m) {
  const Wide z = (m - 1) / (m + 1);
  const Wide z2 = z * z;
  Wide term = z, sum = 0;
  for (int k = 1; k < 200; k += 2) {
    const Wide add = term / k;
    sum += add;
    if (std::fabs(add) < std::fabs(sum) * 1e-36L) break;
    term *= z2;
  }
  return 2 * sum;
}

// arctangent of |t| <= 1: the angle halved three times (atan t =
// 2 atan(t / (1 + sqrt(1 + t^2)))), then the series.
Wide atan_small(Wide t) {
  for (int i = 0; i < 3; ++i) t = t / (1 + std::sqrt(1 + t * t));
  const Wide t2 = t * t;
  Wide term = t, sum = 0;
  for (int k = 1; k < 400; k += 2) {
    const Wide add = term / k;
    sum = (k & 2) != 0 ? sum - add : sum + add;
    if (std::fabs(add) < std::fabs(sum) * 1e-36L) break;
    term *= t2;
  }
  return 8 * sum;
}

}  // namespace

Extended round_to_extended(Wide v) {
  if (v == 0 || !std::isfinite(v)) return Extended::exact(v);
  int e = 0;
  const Wide m = std::frexp(v, &e);  // |m| in [1/2, 1)
  // Below the normal range the mantissa loses a bit per step, as the
  // coprocessor's denormals do.
  int bits = kMantissaBits;
  if (e < kMinExponent) bits -= kMinExponent - e;
  if (bits < 0) return Extended::exact(std::copysign(Wide{0}, v));
  const Wide scaled = std::rint(std::ldexp(m, bits));  // ties to even
  return Extended::exact(std::ldexp(scaled, e - bits));
}

Extended operator+(Extended a, Extended b) {
  const Wide x = a.wide(), y = b.wide();
  const Wide s = x + y;
  const Wide t = s - x;
  const Wide error = (x - (s - t)) + (y - t);  // exact: s + error = x + y
  return round_to_extended(round_to_odd(s, std::isfinite(s) ? error : 0));
}

Extended operator-(Extended a, Extended b) {
  return a + (-b);
}

Extended operator*(Extended a, Extended b) {
  const Wide p = a.wide() * b.wide();
  const Wide error = std::isfinite(p) ? std::fma(a.wide(), b.wide(), -p) : 0;
  return round_to_extended(round_to_odd(p, error));
}

Extended operator/(Extended a, Extended b) {
  const Wide q = a.wide() / b.wide();
  Wide error = 0;
  if (std::isfinite(q) && q != 0 && std::isfinite(b.wide())) {
    const Wide remainder = std::fma(-q, b.wide(), a.wide());  // exact
    error = b.wide() > 0 ? remainder : -remainder;
  }
  return round_to_extended(round_to_odd(q, error));
}

Extended sqrt(Extended v) {
  const Wide x = v.wide();
  if (!(x > 0) || !std::isfinite(x)) return Extended::exact(std::sqrt(x));
  Wide s = std::sqrt(x);
  // The largest s with s * s <= x, then to odd if that is not exact.
  for (int i = 0; i < 4 && std::fma(s, s, -x) > 0; ++i) s = std::nextafter(s, Wide{0});
  for (int i = 0; i < 4; ++i) {
    const Wide up = std::nextafter(s, std::numeric_limits<Wide>::infinity());
    if (std::fma(up, up, -x) > 0) break;
    s = up;
  }
  return round_to_extended(round_to_odd(s, std::fma(-s, s, x)));
}

Extended log2(Extended v) {
  const Wide x = v.wide();
  if (!(x > 0) || !std::isfinite(x)) return Extended::exact(std::log2(x));
  int e = 0;
  Wide m = std::frexp(x, &e);  // [1/2, 1)
  if (m < 0.70710678118654752440084436210484903928L) {
    m *= 2;
    --e;
  }
  return round_to_extended(static_cast<Wide>(e) + log_near_one(m) * kInverseLn2);
}

Extended exp2(Extended v) {
  const Wide x = v.wide();
  if (!std::isfinite(x) || std::fabs(x) > 1) return round_to_extended(std::exp2(x));
  // e^t with t = x ln 2, |t| < 0.7: the series.
  const Wide t = x * kLn2;
  Wide term = 1, sum = 1;
  for (int k = 1; k < 200; ++k) {
    term = term * t / k;
    sum += term;
    if (std::fabs(term) < 1e-36L) break;
  }
  return round_to_extended(sum);
}

Extended atan2(Extended y_in, Extended x_in) {
  const Wide y = y_in.wide(), x = x_in.wide();
  if (std::isnan(x) || std::isnan(y) || std::isinf(x) || std::isinf(y) || x == 0 || y == 0)
    return round_to_extended(std::atan2(y, x));  // 0, pi/4, pi/2, pi and their signs
  // The angle of the point in the first octant, then turned to its place.
  const Wide ax = std::fabs(x), ay = std::fabs(y);
  Wide angle = ay <= ax ? atan_small(ay / ax) : kPi / 2 - atan_small(ax / ay);
  if (x < 0) angle = kPi - angle;
  return round_to_extended(y < 0 ? -angle : angle);
}

Extended floor(Extended v) {
  return Extended::exact(std::floor(v.wide()));
}

Extended fmod(Extended a, Extended b) {
  return Extended::exact(std::fmod(a.wide(), b.wide()));  // exact
}

Extended ldexp(Extended v, int e) {
  return round_to_extended(std::ldexp(v.wide(), e));
}

Extended frexp(Extended v, int* e) {
  return Extended::exact(std::frexp(v.wide(), e));
}

}  // namespace x87

#endif
