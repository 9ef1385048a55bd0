/*
 * Keeps frame times as exact fractions and turns them into whole microseconds without drift. Text
 * is parsed into a fraction, the clock divides it frame by frame and carries the remainder, and
 * the formatter writes a fraction back as text.
 */
#include "platform/host/frame_time.h"

#include "platform/host/numbers.h"

namespace pchost {

uint64_t FrameClock::next_frame_us(FrameTime time) {
  // Compares the fields and not the value: the carry counts in 1/denominator us, so it would be
  // misread under an equal fraction with another denominator.
  if (!(time.numerator_us == time_.numerator_us && time.denominator == time_.denominator)) {
    time_ = time;
    remainder_ = 0;
  }
  // With 50000/3 the frames get 16666, 16667 and 16667 us, with carries of 2, 1 and 0.
  remainder_ += time_.numerator_us;
  const uint64_t us = remainder_ / time_.denominator;
  remainder_ %= time_.denominator;
  return us;
}

std::optional<FrameTime> parse_frame_ms(std::string_view text) {
  constexpr uint64_t kMaxUs = 3600ull * 1000000ull;
  if (const size_t slash = text.find('/'); slash != std::string_view::npos) {
    const auto ms = parse_decimal(text.substr(0, slash));
    const auto parts = parse_decimal(text.substr(slash + 1));
    if (!ms || !parts || *ms == 0 || *parts == 0 || *ms > kMaxUs / 1000 || *parts > 1000000)
      return std::nullopt;
    if (*ms * 1000 / *parts > kMaxUs) return std::nullopt;
    return FrameTime{*ms * 1000, *parts};
  }
  const size_t point = text.find('.');
  const auto whole = parse_decimal(text.substr(0, point));
  if (!whole || *whole > kMaxUs / 1000) return std::nullopt;
  // Nanoseconds over 1000 are microseconds: "16.5" becomes 16000000 + 5 * 100000, that is
  // 16500000/1000 us.
  uint64_t numerator = *whole * 1000000;  // in nanoseconds
  if (point != std::string_view::npos) {
    const std::string_view fraction = text.substr(point + 1);
    if (fraction.empty() || fraction.size() > 6) return std::nullopt;
    uint64_t scale = 100000;
    for (char c : fraction) {
      if (c < '0' || c > '9') return std::nullopt;
      numerator += static_cast<uint64_t>(c - '0') * scale;
      scale /= 10;
    }
  }
  if (numerator == 0 || numerator > kMaxUs * 1000) return std::nullopt;
  return FrameTime{numerator, 1000};
}

std::string format_frame_ms(FrameTime time) {
  // Milliseconds with up to six decimals when the time is whole nanoseconds
  // (all decimal forms are), else the fraction it was written as.
  const uint64_t per_ms = 1000 * time.denominator;
  if ((time.numerator_us * 1000) % time.denominator == 0) {
    const uint64_t ns = time.numerator_us * 1000 / time.denominator;
    std::string text = std::to_string(ns / 1000000);
    // The added million keeps leading zeros: 50000 ns becomes "1050000", then "050000", and is
    // trimmed to "05".
    std::string fraction = std::to_string(1000000 + ns % 1000000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
  }
  // 50000/3 us ends here as "50/3", which parses back to the same fraction.
  if (time.numerator_us % 1000 == 0)
    return std::to_string(time.numerator_us / 1000) + "/" + std::to_string(time.denominator);
  return std::to_string(time.numerator_us) + "/" + std::to_string(per_ms);
}

}  // namespace pchost
