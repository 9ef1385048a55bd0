/*
 * Checks the path from a key pressed on a web page to the BIOS. A position code is first looked up
 * as a PC key, then joined with the modifier state to give a scan code and character, and either
 * step may yield nothing. Separate cases cover how the text of the page's pacing setting is read
 * or refused.
 */
#include "platform/host/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/browser.h"

namespace pchost {
namespace {

struct CodeCase {
  const char* code;
  BrowserModifiers modifiers;
  KeyStroke expected;
};

// What a keystroke on the page puts into the BIOS buffer: the viewers'
// keys, Shift and the lock keys, the grey E0 keys and the keypad.
TEST(BrowserKeys, KeystrokesOfPagePositions) {
  const BrowserModifiers none, shift{.shift = true}, ctrl{.ctrl = true}, alt{.alt = true};
  // Ctrl turns a letter into its control character, so Ctrl+M gives 0x0D like Enter but keeps M's
  // own scan code 0x32. Alt leaves the character 0. Num Lock changes Numpad8 to '8' and leaves
  // ArrowUp alone, though both share scan code 0x48.
  const CodeCase cases[] = {
      {"Escape", none, {0x01, 0x1B}},
      {"Enter", none, {0x1C, 0x0D}},
      {"NumpadEnter", none, {0x1C, 0x0D}},
      {"Minus", none, {0x0C, '-'}},
      {"Equal", shift, {0x0D, '+'}},
      {"NumpadAdd", none, {0x4E, '+'}},
      {"KeyG", none, {0x22, 'g'}},
      {"KeyG", shift, {0x22, 'G'}},
      {"KeyG", {.caps_lock = true}, {0x22, 'G'}},
      {"KeyM", ctrl, {0x32, 0x0D}},
      {"KeyM", alt, {0x32, 0x00}},
      {"ArrowLeft", none, {0x4B, 0x00}},
      {"ArrowUp", none, {0x48, 0x00}},
      {"Numpad8", none, {0x48, 0x00}},
      {"Numpad8", {.num_lock = true}, {0x48, '8'}},
      {"ArrowUp", {.num_lock = true}, {0x48, 0x00}},
      {"F10", none, {0x44, 0x00}},
      {"Space", none, {0x39, ' '}},
      {"Backquote", shift, {0x29, '~'}},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.code);
    const auto key = pc_key_for_code(c.code);
    ASSERT_TRUE(key.has_value());
    const auto stroke = bios_keystroke(*key, key_state_of(c.modifiers));
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(*stroke, c.expected);
  }
}

TEST(BrowserKeys, KeysAPcDoesNotHaveAndModifiersAlone) {
  // Codes match whole and by case: "keyg" and the bare "Digit" find no key.
  for (const char* code : {"MetaLeft", "ContextMenu", "AudioVolumeUp", "", "keyg", "Digit"})
    EXPECT_FALSE(pc_key_for_code(code).has_value()) << code;
  // Modifiers are PC keys, so the lookup succeeds; only the second step yields nothing.
  for (const char* code : {"ShiftLeft", "ControlRight", "AltLeft", "CapsLock"}) {
    const auto key = pc_key_for_code(code);
    ASSERT_TRUE(key.has_value()) << code;
    EXPECT_FALSE(bios_keystroke(*key, {}).has_value()) << code;
  }
}

TEST(PagePacing, AddressSettings) {
  EXPECT_EQ(parse_page_pacing("")->pacing, Pacing::Display);
  EXPECT_EQ(parse_page_pacing("display")->pacing, Pacing::Display);
  EXPECT_EQ(parse_page_pacing("none")->pacing, Pacing::None);
  const auto rate = parse_page_pacing("30");
  ASSERT_TRUE(rate.has_value());
  EXPECT_EQ(rate->pacing, Pacing::Fixed);
  EXPECT_EQ(rate->hz, 30.0);
  EXPECT_EQ(parse_page_pacing("12.5")->hz, 12.5);
  // The whole text must be a number in range, so a unit or a leading space is refused too.
  for (const char* bad : {"0", "-5", "1001", "fast", "30hz", "nan", "inf", " 30"})
    EXPECT_FALSE(parse_page_pacing(bad).has_value()) << bad;
}

}  // namespace
}  // namespace pchost
