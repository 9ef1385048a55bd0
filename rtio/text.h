// What both run-time builds and their programs share about texts and
// channels: the channel number, the marked program text and the screen
// window record.
#pragma once

#include <cstddef>
#include <cstdint>

// I/O channel: device type in the low byte (0..8), unit in the high byte.
using Channel = uint16_t;
constexpr Channel rt_channel(uint8_t device, uint8_t unit = 0) {
  return static_cast<Channel>(device | (unit << 8));
}

// A program text: its last character carries bit 7 as the end mark. Built
// only from string literals with the _rt suffix, so the mark is always there.
struct RtText {
  const uint8_t* bytes;
  uint32_t length;  // including the marked last character
};

namespace rt_detail {
template <size_t N>
struct MarkedText {
  static_assert(N >= 2, "a program text has at least one character");
  uint8_t bytes[N - 1]{};
  constexpr MarkedText(const char (&s)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) bytes[i] = static_cast<uint8_t>(s[i]);
    bytes[N - 2] = static_cast<uint8_t>(bytes[N - 2] | 0x80);
  }
};
template <MarkedText T>
inline constexpr auto marked_storage = T;
}  // namespace rt_detail

template <rt_detail::MarkedText T>
constexpr RtText operator""_rt() {
  return RtText{rt_detail::marked_storage<T>.bytes, static_cast<uint32_t>(sizeof(T.bytes))};
}

// Screen window device (device 6 outside VESA modes).
struct TextWindow {
  uint8_t left, top, right, bottom;
  uint8_t wrap_mode;       // 0 scroll, 1 wrap to top, 2 clip
  uint8_t cursor_by_data;  // non-zero: cursor written into the BIOS data area
};
