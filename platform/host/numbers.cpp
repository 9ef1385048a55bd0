/*
 * Reads a whole string as one integer: the prefix is stripped, the digits are read as an unsigned
 * magnitude, and the sign and limits are applied last.
 */
#include "platform/host/numbers.h"

#include <charconv>

namespace pchost {

std::optional<int64_t> parse_number(std::string_view text, int64_t min, int64_t max, NumberForm form) {
  bool negative = false;
  int base = 10;
  if (form == NumberForm::kSignedOrHex) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
      negative = text[0] == '-';
      text.remove_prefix(1);
    }
    // A bare "0x" is too short for this, stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      base = 16;
      text.remove_prefix(2);
    }
  }
  // from_chars takes no sign for an unsigned number; a second one fails here.
  if (text.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Must come before the conversion below, so that negating cannot overflow.
  if (magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace pchost
