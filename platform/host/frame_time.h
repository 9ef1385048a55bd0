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

// Virtual time by frames: each frame moves it on by the frame time in whole
// microseconds, the part of one left over carried to the next frame, so
// that 1000/60 ms makes 50000 us in three frames. A new frame time starts
// the carry again (a frame-ms event holds from the frame after it).
class FrameClock {
 public:
  explicit FrameClock(FrameTime time) : time_(time) {}
  // The microseconds a frame of `time` adds.
  uint64_t next_frame_us(FrameTime time);
  FrameTime time() const { return time_; }

 private:
  FrameTime time_;
  uint64_t remainder_ = 0;  // in 1/denominator us
};

// nullopt when malformed, zero or above an hour.
std::optional<FrameTime> parse_frame_ms(std::string_view text);

// The text parse_frame_ms reads back as the same time: "16.667" for 16667 us.
std::string format_frame_ms(FrameTime time);

}  // namespace pchost
