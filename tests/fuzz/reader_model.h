// A model of the integer and hexadecimal readers, the same in both builds
// but for the width: the bytes the ring holds, read one at a time, and the
// numbers the readers should make of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace torus::fuzzing {

constexpr uint8_t kEnd = 0x1A;  // what an exhausted channel reads

// The bytes the ring holds, read one at a time; 1Ah once they are used up.
struct ReaderModel {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  uint8_t next() { return at < bytes.size() ? bytes[at++] : kEnd; }
  bool used_up() const { return at >= bytes.size(); }
};

inline bool digit(uint8_t c) {
  return c >= '0' && c <= '9';
}
inline int hex_value(uint8_t c) {
  if (digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decimal: a sign only counts right before the digits (underscores between
// them skipped); the ending character is consumed; the value wraps at the
// width of Int.
template <class Int>
Int model_int(ReaderModel& m) {
  using UInt = std::make_unsigned_t<Int>;
  bool negative = false;
  uint8_t c;
  for (;;) {
    c = m.next();
    if (digit(c)) break;
    if (c == kEnd) return 0;
    if (c == '-')
      negative = true;
    else if (c != '_')
      negative = false;
  }
  uint64_t value = 0;  // reduced to the width below
  while (c != kEnd) {
    if (digit(c))
      value = static_cast<UInt>(value * 10u + static_cast<uint64_t>(c - '0'));
    else if (c != '_')
      break;
    c = m.next();
  }
  return static_cast<Int>(static_cast<UInt>(negative ? 0u - value : value));
}

// Hexadecimal: up to one digit per four bits of Int, underscores skipped;
// the first other character after a digit ends it and is consumed.
template <class Int>
std::make_unsigned_t<Int> model_hex(ReaderModel& m) {
  using UInt = std::make_unsigned_t<Int>;
  int d;
  for (;;) {
    const uint8_t c = m.next();
    if (c == kEnd) return 0;
    if ((d = hex_value(c)) >= 0) break;
  }
  uint64_t value = static_cast<uint64_t>(d);
  for (size_t count = 1; count < 2 * sizeof(Int);) {
    const uint8_t c = m.next();
    if (c == '_') continue;
    if ((d = hex_value(c)) < 0) break;
    value = value << 4 | static_cast<uint64_t>(d);
    ++count;
  }
  return static_cast<UInt>(value);
}

}  // namespace torus::fuzzing
