// Numbers as the runner's command line and its scripts write them.
//
//   kDigits        decimal digits only: option values, frame numbers,
//                  repeat counts, the parts of shot lists and frame times
//   kSignedOrHex   an optional sign, then decimal or 0x hex digits: key
//                  codes and mouse motion in scripts
//
// Nothing else is taken: no spaces, no other prefixes, no trailing bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pchost {

enum class NumberForm { kDigits, kSignedOrHex };

// The number `text` spells in `form`, when it lies within [min, max].
std::optional<int64_t> parse_number(std::string_view text, int64_t min, int64_t max,
                                    NumberForm form = NumberForm::kDigits);

// Decimal digits only, any value up to INT64_MAX.
inline std::optional<uint64_t> parse_decimal(std::string_view text) {
  const auto value = parse_number(text, 0, INT64_MAX);
  if (!value) return std::nullopt;
  return static_cast<uint64_t>(*value);
}

}  // namespace pchost
