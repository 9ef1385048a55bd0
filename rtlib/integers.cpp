// Integer arithmetic as program code does it: division that raises error 1
// where the processor faults, and the small helpers on 32-bit words.
#include <climits>
#include <cstdint>

#include "rtlib/rt.h"

namespace {

constexpr int32_t kErrorDivide = 1;

// The processor faults on both: a zero divisor and a quotient that does not fit.
bool division_faults(int32_t dividend, int32_t divisor) {
  return divisor == 0 || (dividend == INT32_MIN && divisor == -1);
}

}  // namespace

int32_t rt_div(int32_t dividend, int32_t divisor) {
  if (division_faults(dividend, divisor)) {
    rt_raise_error(kErrorDivide);
    return 0x7FFFFFFF;
  }
  return dividend / divisor;
}

int32_t rt_mod(int32_t dividend, int32_t divisor) {
  if (division_faults(dividend, divisor)) {
    rt_raise_error(kErrorDivide);
    return 0;
  }
  return dividend % divisor;
}

int32_t rt_abs_int(int32_t value) {
  // The magnitude of -2147483648 does not fit: it stays as it is.
  return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

int32_t rt_swap_bytes(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return static_cast<int32_t>(((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu));
}

int32_t rt_sign_extend_byte(int32_t value) {
  return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(value)));
}
