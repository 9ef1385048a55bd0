#include "platform/host/run_options.h"

#include "platform/host/numbers.h"

namespace pchost {

namespace {

constexpr uint64_t kMaxFrame = uint64_t{1} << 48;

}  // namespace

bool ShotList::contains(uint64_t frame) const {
  if (all) return true;
  for (const Range& r : ranges)
    if (frame >= r.first && frame <= r.last) return true;
  return false;
}

void ShotList::add(const ShotList& more) {
  all = all || more.all;
  ranges.insert(ranges.end(), more.ranges.begin(), more.ranges.end());
}

std::optional<ShotList> parse_shot_list(std::string_view text) {
  ShotList list;
  if (text == "all") {
    list.all = true;
    return list;
  }
  if (text.empty()) return std::nullopt;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    const size_t dash = item.find('-');
    const auto first = parse_decimal(item.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : parse_decimal(item.substr(dash + 1));
    if (!first || !last || *first < 1 || *last < *first || *last > kMaxFrame) return std::nullopt;
    list.ranges.push_back({*first, *last});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return list;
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

pc::MachineConfig RunOptions::machine_config() const {
  pc::MachineConfig config;
  if (memory_bytes) config.extended_memory_bytes = *memory_bytes;
  config.mouse = !no_mouse;
  config.fpu = !no_fpu;
  if (!texture_file.empty()) config.served_files.push_back({"TEXTURE.BMP", texture_file});
  return config;
}

}  // namespace pchost
