// The script a session target's bytes spell: every three bytes are one
// scripted event (a key of the viewers' controls or any raw keystroke, mouse
// motion small or huge, a button mask) some frames after the one before,
// ending before frame `frames`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace torus::fuzzing {

inline const char* const kKeys[] = {"-", "+", "Left", "Right", "Up", "Down", "Enter", "-", "+", "g", "m", "Space"};

inline std::string motion(uint8_t kind, uint8_t value) {
  const auto small = static_cast<int8_t>(value);
  switch (kind % 8) {
    case 0: return std::to_string(small * 4096);
    case 1: return value & 1 ? "2147483647" : "-2147483648";
    case 2: return std::to_string(small * 64);
    default: return std::to_string(small);
  }
}

inline std::string script_from(const uint8_t* data, size_t size, uint64_t frames) {
  std::string script;
  uint64_t frame = 0;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const uint8_t what = data[i], a = data[i + 1], b = data[i + 2];
    frame += what & 0x0F;
    if (frame >= frames) break;
    std::string event = "@" + std::to_string(frame) + " ";
    switch (what >> 4) {
      case 0:
      case 1:
      case 2:
      case 3: event += std::string("key ") + kKeys[a % std::size(kKeys)]; break;
      case 4: event += "key " + std::string(kKeys[a % std::size(kKeys)]) + " x" + std::to_string(1 + b % 40); break;
      case 5: event += "keycode " + std::to_string(a) + " " + std::to_string(b); break;
      case 6: event += a == b ? "key Esc" : "key Enter"; break;
      case 7:
      case 8: event += "buttons " + std::to_string(a % 4); break;
      default: event += "move " + motion(what, a) + " " + motion(what >> 1, b); break;
    }
    script += event + "\n";
  }
  return script;
}

}  // namespace torus::fuzzing
