/*
 * Turns a physical key with its modifier and lock state into the scan/character pair reported for
 * it, and maps names and characters to such pairs and back. One constant table holds a row per key
 * with ready results for no modifier, Shift, Ctrl and Alt. bios_keystroke finds the row and picks
 * the result; keystroke_by_name goes through it for named keys but searches the rows directly for
 * single characters. key_name_of inverts both by trying candidates until one gives the same pair.
 * No state is kept between calls.
 */
#include "platform/host/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace pchost {

namespace {

// Says which lock key swaps the `normal` and `shift` results of a row: Caps Lock for Letter, Num
// Lock for Keypad, neither for Plain.
enum class Kind : uint8_t { Plain, Letter, Keypad };

// One physical key: what each modifier state gives. scan 0 = no keystroke.
// For keypad keys `normal` is the cursor function and `shift` the digit.
struct KeyRow {
  // Unique only together with `extended`: 0x47 is both keypad 7 and Home, and 0x1C both Enter
  // keys.
  uint8_t make;
  bool extended;
  Kind kind;
  KeyStroke normal, shift, ctrl, alt;
};

constexpr KeyStroke none{0, 0};
constexpr KeyStroke ks(uint8_t scan, uint8_t character) {
  return {scan, character};
}

// `lower` must be a lower-case ASCII letter, since the other characters are computed from it: 'q'
// (0x71) less 0x20 is 'Q' (0x51), and less 0x60 is the control code 0x11. Alt keeps the scan code
// and gives character 0.
constexpr KeyRow letter(uint8_t make, char lower) {
  const auto c = static_cast<uint8_t>(lower);
  return {make,
          false,
          Kind::Letter,
          ks(make, c),
          ks(make, static_cast<uint8_t>(c - 0x20)),
          ks(make, static_cast<uint8_t>(c - 0x60)),
          ks(make, 0)};
}

// Ctrl and Alt are passed in whole because they follow no common rule: Ctrl+2 gives 03h/00h while
// Ctrl+1 gives nothing, and Alt+1 reports scan 78h instead of its make code 02h.
constexpr KeyRow plain(uint8_t make, char normal, char shifted, KeyStroke ctrl, KeyStroke alt) {
  return {make,
          false,
          Kind::Plain,
          ks(make, static_cast<uint8_t>(normal)),
          ks(make, static_cast<uint8_t>(shifted)),
          ctrl,
          alt};
}

// For keys whose character Shift doesn't change.
constexpr KeyRow same(uint8_t make, bool extended, uint8_t character, KeyStroke ctrl, KeyStroke alt) {
  return {make, extended, Kind::Plain, ks(make, character), ks(make, character), ctrl, alt};
}

// The character is 0 throughout, so the scan code alone tells the modifiers apart: F1 gives 3Bh,
// 54h, 5Eh or 68h. The make code is separate from `normal` because they differ for F11, which
// sends 57h and reports 85h.
constexpr KeyRow function_key(uint8_t make, uint8_t normal, uint8_t shift, uint8_t ctrl, uint8_t alt) {
  return {make, false, Kind::Plain, ks(normal, 0), ks(shift, 0), ks(ctrl, 0), ks(alt, 0)};
}

// Without a cursor function, as on the 5 key, the unshifted result is no keystroke, while the
// digit still works. Alt gives nothing for the whole keypad.
constexpr KeyRow keypad(uint8_t make, bool has_cursor_function, char digit, uint8_t ctrl_scan) {
  return {make,
          false,
          Kind::Keypad,
          has_cursor_function ? ks(make, 0) : none,
          ks(make, static_cast<uint8_t>(digit)),
          ks(ctrl_scan, 0),
          none};
}

// Shift changes nothing here, and Kind::Plain keeps Num Lock from affecting these keys, unlike the
// keypad keys with the same make codes.
constexpr KeyRow grey(uint8_t make, uint8_t ctrl_scan, uint8_t alt_scan) {
  return {make, true, Kind::Plain, ks(make, 0), ks(make, 0), ks(ctrl_scan, 0), ks(alt_scan, 0)};
}

// The PC/AT keyboard in set-1 make codes with the BIOS's scan/character pairs.
// Modifier and lock keys (1Dh, 2Ah, 36h, 38h, 3Ah, 45h, 46h) have no row.
constexpr std::array kKeys = {
    same(0x01, false, 0x1B, ks(0x01, 0x1B), ks(0x01, 0x00)),  // Esc
    plain(0x02, '1', '!', none, ks(0x78, 0)),
    plain(0x03, '2', '@', ks(0x03, 0x00), ks(0x79, 0)),
    plain(0x04, '3', '#', none, ks(0x7A, 0)),
    plain(0x05, '4', '$', none, ks(0x7B, 0)),
    plain(0x06, '5', '%', none, ks(0x7C, 0)),
    plain(0x07, '6', '^', ks(0x07, 0x1E), ks(0x7D, 0)),
    plain(0x08, '7', '&', none, ks(0x7E, 0)),
    plain(0x09, '8', '*', none, ks(0x7F, 0)),
    plain(0x0A, '9', '(', none, ks(0x80, 0)),
    plain(0x0B, '0', ')', none, ks(0x81, 0)),
    plain(0x0C, '-', '_', ks(0x0C, 0x1F), ks(0x82, 0)),
    plain(0x0D, '=', '+', none, ks(0x83, 0)),
    same(0x0E, false, 0x08, ks(0x0E, 0x7F), ks(0x0E, 0x00)),                       // Backspace
    KeyRow{0x0F, false, Kind::Plain, ks(0x0F, 0x09), ks(0x0F, 0x00), none, none},  // Tab
    letter(0x10, 'q'),
    letter(0x11, 'w'),
    letter(0x12, 'e'),
    letter(0x13, 'r'),
    letter(0x14, 't'),
    letter(0x15, 'y'),
    letter(0x16, 'u'),
    letter(0x17, 'i'),
    letter(0x18, 'o'),
    letter(0x19, 'p'),
    plain(0x1A, '[', '{', ks(0x1A, 0x1B), ks(0x1A, 0)),
    plain(0x1B, ']', '}', ks(0x1B, 0x1D), ks(0x1B, 0)),
    same(0x1C, false, 0x0D, ks(0x1C, 0x0A), ks(0x1C, 0x00)),  // Enter
    letter(0x1E, 'a'),
    letter(0x1F, 's'),
    letter(0x20, 'd'),
    letter(0x21, 'f'),
    letter(0x22, 'g'),
    letter(0x23, 'h'),
    letter(0x24, 'j'),
    letter(0x25, 'k'),
    letter(0x26, 'l'),
    plain(0x27, ';', ':', none, ks(0x27, 0)),
    plain(0x28, '\'', '"', none, ks(0x28, 0)),
    plain(0x29, '`', '~', none, ks(0x29, 0)),
    plain(0x2B, '\\', '|', ks(0x2B, 0x1C), ks(0x2B, 0)),
    letter(0x2C, 'z'),
    letter(0x2D, 'x'),
    letter(0x2E, 'c'),
    letter(0x2F, 'v'),
    letter(0x30, 'b'),
    letter(0x31, 'n'),
    letter(0x32, 'm'),
    plain(0x33, ',', '<', none, ks(0x33, 0)),
    plain(0x34, '.', '>', none, ks(0x34, 0)),
    plain(0x35, '/', '?', none, ks(0x35, 0)),
    same(0x37, false, '*', none, none),                    // keypad *
    same(0x39, false, ' ', ks(0x39, ' '), ks(0x39, ' ')),  // Space
    function_key(0x3B, 0x3B, 0x54, 0x5E, 0x68),
    function_key(0x3C, 0x3C, 0x55, 0x5F, 0x69),
    function_key(0x3D, 0x3D, 0x56, 0x60, 0x6A),
    function_key(0x3E, 0x3E, 0x57, 0x61, 0x6B),
    function_key(0x3F, 0x3F, 0x58, 0x62, 0x6C),
    function_key(0x40, 0x40, 0x59, 0x63, 0x6D),
    function_key(0x41, 0x41, 0x5A, 0x64, 0x6E),
    function_key(0x42, 0x42, 0x5B, 0x65, 0x6F),
    function_key(0x43, 0x43, 0x5C, 0x66, 0x70),
    function_key(0x44, 0x44, 0x5D, 0x67, 0x71),
    keypad(0x47, true, '7', 0x77),
    keypad(0x48, true, '8', 0x8D),
    keypad(0x49, true, '9', 0x84),
    same(0x4A, false, '-', none, none),  // keypad -
    keypad(0x4B, true, '4', 0x73),
    keypad(0x4C, false, '5', 0x8F),
    keypad(0x4D, true, '6', 0x74),
    same(0x4E, false, '+', none, none),  // keypad +
    keypad(0x4F, true, '1', 0x75),
    keypad(0x50, true, '2', 0x91),
    keypad(0x51, true, '3', 0x76),
    keypad(0x52, true, '0', 0x92),
    keypad(0x53, true, '.', 0x93),
    plain(0x56, '\\', '|', none, none),            // the extra key of 102-key keyboards
    function_key(0x57, 0x85, 0x87, 0x89, 0x8B),    // F11
    function_key(0x58, 0x86, 0x88, 0x8A, 0x8C),    // F12
    same(0x1C, true, 0x0D, ks(0x1C, 0x0A), none),  // keypad Enter
    same(0x35, true, '/', none, none),             // keypad /
    grey(0x47, 0x77, 0x97),                        // Home
    grey(0x48, 0x8D, 0x98),                        // Up
    grey(0x49, 0x84, 0x99),                        // PgUp
    grey(0x4B, 0x73, 0x9B),                        // Left
    grey(0x4D, 0x74, 0x9D),                        // Right
    grey(0x4F, 0x75, 0x9F),                        // End
    grey(0x50, 0x91, 0xA0),                        // Down
    grey(0x51, 0x76, 0xA1),                        // PgDn
    grey(0x52, 0x92, 0xA2),                        // Ins
    grey(0x53, 0x93, 0xA3),                        // Del
};

// The result points into the constant table, so it stays valid; null means that the key has no
// row, as for modifier and lock keys.
const KeyRow* find_row(PhysicalKey key) {
  for (const KeyRow& row : kKeys)
    if (row.make == key.make && row.extended == key.extended) return &row;
  return nullptr;
}

// Only the scan code decides. Character 0 is a real result, as for F1 (3Bh/00h), and must not be
// dropped.
std::optional<KeyStroke> present(KeyStroke s) {
  if (s.scan == 0) return std::nullopt;
  return s;
}

struct NamedKey {
  const char* name;
  PhysicalKey key;
};

// The count must equal the number of entries: surplus elements would hold a null name, which the
// searches would turn into a string_view.
constexpr std::array<NamedKey, 27> kNames = {{
    {"Esc", {0x01, false}},       {"Enter", {0x1C, false}}, {"Space", {0x39, false}}, {"Tab", {0x0F, false}},
    {"Backspace", {0x0E, false}}, {"Left", {0x4B, true}},   {"Right", {0x4D, true}},  {"Up", {0x48, true}},
    {"Down", {0x50, true}},       {"Home", {0x47, true}},   {"End", {0x4F, true}},    {"PgUp", {0x49, true}},
    {"PgDn", {0x51, true}},       {"Ins", {0x52, true}},    {"Del", {0x53, true}},    {"F1", {0x3B, false}},
    {"F2", {0x3C, false}},        {"F3", {0x3D, false}},    {"F4", {0x3E, false}},    {"F5", {0x3F, false}},
    {"F6", {0x40, false}},        {"F7", {0x41, false}},    {"F8", {0x42, false}},    {"F9", {0x43, false}},
    {"F10", {0x44, false}},       {"F11", {0x57, false}},   {"F12", {0x58, false}},
}};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts to unsigned char matter because tolower is undefined for negative values other than
  // EOF, which a plain char above 7Fh can become.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The main-block key (not the keypad) that types this character, and
// whether Shift is needed.
std::optional<KeyStroke> typed_character(uint8_t c) {
  // Rows are tried in table order and `normal` before `shift`, so a backslash comes from 2Bh and
  // not from the later 56h row. 'G' matches the `shift` result of row 22h and gives 22h/47h.
  // Callers pass printable characters only; 0 would match Shift+Tab.
  for (const KeyRow& row : kKeys) {
    if (row.extended || row.kind == Kind::Keypad) continue;
    // These rows are Kind::Plain and not extended, so the test above lets them through.
    if (row.make == 0x37 || row.make == 0x4A || row.make == 0x4E) continue;  // keypad signs
    if (row.normal.scan != 0 && row.normal.character == c) return row.normal;
    if (row.shift.scan != 0 && row.shift.character == c) return row.shift;
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyStroke> bios_keystroke(PhysicalKey key, KeyState state) {
  // The row is looked up by make code and prefix together; the modifier then chooses among its
  // four results.
  const KeyRow* row = find_row(key);
  if (row == nullptr) return std::nullopt;
  // Alt and Ctrl return at once, so the lock keys have no influence on them.
  switch (state.modifier) {
    case Modifier::Alt:
      return present(row->alt);
    case Modifier::Ctrl:
      return present(row->ctrl);
    case Modifier::Shift:
    case Modifier::None:
      break;
  }
  // Shift and the matching lock cancel each other out. With Caps Lock on, Q alone gives 'Q' and
  // Shift+Q gives 'q'. With Num Lock on, make code 47h gives 47h/37h ('7'), and with Shift
  // 47h/00h, the same pair as Home.
  bool shifted = state.modifier == Modifier::Shift;
  if (row->kind == Kind::Letter && state.caps_lock) shifted = !shifted;
  if (row->kind == Kind::Keypad && state.num_lock) shifted = !shifted;
  return present(shifted ? row->shift : row->normal);
}

std::optional<KeyStroke> keystroke_by_name(std::string_view name) {
  // A single byte is taken as a character and never compared with the names, so a one-letter entry
  // in kNames would not be found. Case counts here: "g" and "G" give different keystrokes. An
  // empty name goes on to the loop and matches nothing.
  if (name.size() == 1) {
    const auto c = static_cast<uint8_t>(name[0]);
    // Control codes and bytes above 7Eh are refused here, which keeps Esc, Enter or Tab reachable
    // by name only.
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    return typed_character(c);
  }
  for (const NamedKey& named : kNames)
    if (equal_ignoring_case(name, named.name)) return bios_keystroke(named.key, KeyState{});
  return std::nullopt;
}

std::optional<std::string> key_name_of(KeyStroke stroke) {
  // Names come before characters, and the first match wins. A pair two keys share gets one name:
  // 1Ch/0Dh is "Enter" for either Enter key. Scan and character must both agree, so Ctrl+Enter
  // (1Ch/0Ah) finds no name. A lookup that gives nothing compares unequal to any stroke.
  for (const NamedKey& named : kNames)
    if (bios_keystroke(named.key, KeyState{}) == stroke) return std::string(named.name);
  // '#' would start a comment and a space end the word.
  for (char c = '!'; c <= '~'; ++c)
    if (c != '#' && typed_character(static_cast<uint8_t>(c)) == stroke) return std::string(1, c);
  return std::nullopt;
}

}  // namespace pchost
