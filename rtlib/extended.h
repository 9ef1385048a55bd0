// The coprocessor's extended format: a 64-bit mantissa and a 15-bit
// exponent, round to nearest even. Where the host's long double is that
// format (x86), Extended is long double. Elsewhere (WebAssembly, where long
// double is 128-bit software float) Extended computes each operation in
// 128 bits and rounds the result to a 64-bit mantissa with the same
// exponent range, so that real writing, reading and the maths functions
// give the same digits and bits on every host.
//
// The four operations and sqrt are rounded exactly as the coprocessor
// rounds them: the 128-bit result is first rounded to odd (its last bit
// set when it is inexact), which leaves no double rounding. Functions
// (log2, exp2, atan2) are computed to about 110 bits and then rounded.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace x87 {

#if LDBL_MANT_DIG == 64

using Extended = long double;

inline Extended floor(Extended v) {
  return std::floor(v);
}
inline Extended fmod(Extended a, Extended b) {
  return std::fmod(a, b);
}
inline Extended sqrt(Extended v) {
  return std::sqrt(v);
}
inline Extended atan2(Extended y, Extended x) {
  return std::atan2(y, x);
}
inline Extended log2(Extended v) {
  return std::log2(v);
}
inline Extended exp2(Extended v) {
  return std::exp2(v);
}
inline Extended ldexp(Extended v, int e) {
  return std::ldexp(v, e);
}
inline Extended frexp(Extended v, int* e) {
  return std::frexp(v, e);
}
inline Extended fabs(Extended v) {
  return std::fabs(v);
}
inline bool isnan(Extended v) {
  return std::isnan(v);
}
inline bool isfinite(Extended v) {
  return std::isfinite(v);
}
inline uint64_t to_uint64(Extended v) {
  return static_cast<uint64_t>(v);
}
// A constant written with at most 64 mantissa bits.
constexpr Extended constant(long double v) {
  return v;
}

#else

class Extended;
Extended round_to_extended(long double wide);

class Extended {
 public:
  Extended() = default;
  Extended(double v) : v_(v) {}   // NOLINT: exact, as the coprocessor loads a double
  Extended(int32_t v) : v_(v) {}  // NOLINT: exact
  // A wider value rounded to the extended format.
  static Extended from(long double wide) { return round_to_extended(wide); }

  explicit operator double() const { return static_cast<double>(v_); }
  explicit operator int() const { return static_cast<int>(v_); }
  long double wide() const { return v_; }

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  friend Extended operator-(Extended a) { return exact(-a.v_); }
  Extended& operator+=(Extended b) { return *this = *this + b; }
  Extended& operator-=(Extended b) { return *this = *this - b; }
  Extended& operator*=(Extended b) { return *this = *this * b; }
  Extended& operator/=(Extended b) { return *this = *this / b; }

  friend bool operator==(Extended a, Extended b) { return a.v_ == b.v_; }
  friend bool operator<(Extended a, Extended b) { return a.v_ < b.v_; }
  friend bool operator>(Extended a, Extended b) { return a.v_ > b.v_; }
  friend bool operator<=(Extended a, Extended b) { return a.v_ <= b.v_; }
  friend bool operator>=(Extended a, Extended b) { return a.v_ >= b.v_; }

  // A value already in the extended format.
  static Extended exact(long double v) {
    Extended e;
    e.v_ = v;
    return e;
  }

 private:
  long double v_ = 0.0L;
};

Extended floor(Extended v);
Extended fmod(Extended a, Extended b);
Extended sqrt(Extended v);
Extended atan2(Extended y, Extended x);
Extended log2(Extended v);
Extended exp2(Extended v);
Extended ldexp(Extended v, int e);
Extended frexp(Extended v, int* e);
inline Extended fabs(Extended v) {
  return Extended::exact(std::fabs(v.wide()));
}
inline bool isnan(Extended v) {
  return std::isnan(v.wide());
}
inline bool isfinite(Extended v) {
  return std::isfinite(v.wide());
}
inline uint64_t to_uint64(Extended v) {
  return static_cast<uint64_t>(v.wide());
}
inline Extended constant(long double v) {
  return Extended::exact(v);
}

#endif

}  // namespace x87
