/*
 * Parses and queries the list of frames to capture, and translates run options into the machine's
 * configuration.
 */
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
  // Ranges are neither sorted nor merged; overlaps are harmless because contains stops at the
  // first hit.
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
    // Without a dash, substr takes the whole item and `last` copies `first`, so "5" becomes 5-5
    // and "10-20" keeps both ends. An empty item, as after a trailing comma, fails to parse and
    // rejects the whole list.
    const auto first = parse_decimal(item.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : parse_decimal(item.substr(dash + 1));
    if (!first || !last || *first < 1 || *last < *first || *last > kMaxFrame) return std::nullopt;
    list.ranges.push_back({*first, *last});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return list;
}

pc::MachineConfig RunOptions::machine_config() const {
  pc::MachineConfig config;
  // Left alone when unset, so the configuration's own default stands.
  if (memory_bytes) config.extended_memory_bytes = *memory_bytes;
  config.mouse = !no_mouse;
  config.fpu = !no_fpu;
  if (!texture_file.empty()) config.served_files.push_back({"TEXTURE.BMP", texture_file});
  return config;
}

}  // namespace pchost
