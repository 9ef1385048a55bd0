/*
 * Parses pacing text into a cadence: the default one, none, or a fixed rate from 1 to 1000 Hz.
 */
#include <cstdlib>
#include <string>

#include "platform/host/browser.h"

namespace pchost {

std::optional<PageCadence> parse_page_pacing(std::string_view text) {
  if (text.empty() || text == "display") return PageCadence{};
  if (text == "none") return PageCadence{Pacing::None, 0.0};
  // Digits and one point only: no signs, blanks, exponents or names.
  int points = 0;
  for (const char c : text) {
    if (c == '.')
      ++points;
    else if (c < '0' || c > '9')
      return std::nullopt;
  }
  if (points > 1) return std::nullopt;
  const std::string copy(text);
  const double hz = std::strtod(copy.c_str(), nullptr);
  // A lone "." gets this far, but strtod makes it 0, which is refused here.
  if (!(hz >= 1.0 && hz <= 1000.0)) return std::nullopt;
  return PageCadence{Pacing::Fixed, hz};
}

}  // namespace pchost
