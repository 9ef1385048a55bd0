// Time per frame as an exact fraction of microseconds, so that a headless
// run repeats exactly (1000/60 ms = 50000/3 us). Written as milliseconds:
// "16.5", "20", "1000/60" (--frame-ms and the scripts' frame-ms events).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pchost {

struct FrameTime {
  uint64_t numerator_us = 50000;
  uint64_t denominator = 3;

  bool operator==(const FrameTime& other) const {
    return numerator_us * other.denominator == other.numerator_us * denominator;
  }
};

// nullopt when malformed, zero or above an hour.
std::optional<FrameTime> parse_frame_ms(std::string_view text);

// The text parse_frame_ms reads back as the same time: "16.667" for 16667 us.
std::string format_frame_ms(FrameTime time);

}  // namespace pchost
