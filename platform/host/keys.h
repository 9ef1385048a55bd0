// The PC keyboard as the BIOS reports it: which scan code and character a
// keystroke puts into the keyboard buffer (interrupt 16h function 00h).
//
//   physical key   set-1 make code (E0-prefixed keys marked `extended`)
//   modifiers      none, Shift, Ctrl, Alt (one wins: Alt > Ctrl > Shift)
//   caps_lock      swaps the case of letters
//   num_lock       keypad gives digits (Shift gives the cursor keys back)
//
// Both backends share it: the window maps host key positions to physical
// keys, the script maps key names and US-keyboard characters to them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pchost {

struct KeyStroke {
  uint8_t scan = 0;
  uint8_t character = 0;
  bool operator==(const KeyStroke&) const = default;
};

struct PhysicalKey {
  uint8_t make = 0;       // set-1 make code
  bool extended = false;  // the grey keys that send E0h first
};

enum class Modifier { None, Shift, Ctrl, Alt };

struct KeyState {
  Modifier modifier = Modifier::None;
  bool caps_lock = false;
  bool num_lock = false;
};

// The keystroke for a key pressed in a state; nothing for modifier and lock
// keys and for combinations the BIOS does not report.
std::optional<KeyStroke> bios_keystroke(PhysicalKey key, KeyState state);

// A script key name (Esc, Enter, Space, Tab, Backspace, Left, Right, Up,
// Down, Home, End, PgUp, PgDn, Ins, Del, F1..F12, case-insensitive) or one
// printable ASCII character typed on a US keyboard.
std::optional<KeyStroke> keystroke_by_name(std::string_view name);

// The script name that gives exactly this keystroke ("Esc", "G"), for the
// keystrokes a name gives; nothing for the others (they are keycodes).
std::optional<std::string> key_name_of(KeyStroke stroke);

}  // namespace pchost
