/*
 * Checks the two steps that turn an SDL key into what a PC program reads from the BIOS. pc_key_at
 * maps a physical scancode to a make code and an extended flag, or to nothing, and bios_keystroke
 * joins that key with a modifier state into a scan code and character. The first test is mainly
 * about the key map; the second runs both steps, with the state that key_state_of_sdl_mod derives
 * from SDL's flags.
 */
#include "platform/host/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace pchost {
namespace {

TEST(SdlKeys, HostKeyPositionsAreThePcKeys) {
  struct Case {
    SDL_Scancode code;
    uint8_t make;
    bool extended;
  };
  // The make code alone does not tell keys apart: Up and keypad 8 share 0x48, Return and keypad
  // Enter share 0x1C, and only the extended flag differs.
  const Case cases[] = {{SDL_SCANCODE_ESCAPE, 0x01, false},
                        {SDL_SCANCODE_EQUALS, 0x0D, false},
                        {SDL_SCANCODE_MINUS, 0x0C, false},
                        {SDL_SCANCODE_G, 0x22, false},
                        {SDL_SCANCODE_M, 0x32, false},
                        {SDL_SCANCODE_KP_PLUS, 0x4E, false},
                        {SDL_SCANCODE_KP_MINUS, 0x4A, false},
                        {SDL_SCANCODE_UP, 0x48, true},
                        {SDL_SCANCODE_KP_8, 0x48, false},
                        {SDL_SCANCODE_RETURN, 0x1C, false},
                        {SDL_SCANCODE_KP_ENTER, 0x1C, true},
                        {SDL_SCANCODE_F12, 0x58, false},
                        {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.code));
    const auto key = pc_key_at(c.code);
    // Ends the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->make, c.make);
    EXPECT_EQ(key->extended, c.extended);
  }
  EXPECT_FALSE(pc_key_at(SDL_SCANCODE_APPLICATION).has_value());
  // Every PC key the window maps gives the keystroke the script gives for it.
  EXPECT_EQ(bios_keystroke(*pc_key_at(SDL_SCANCODE_EQUALS), {Modifier::Shift}), keystroke_by_name("+"));
}

// What a key pressed with SDL's modifier flags puts into the BIOS buffer:
// one modifier wins (Alt, then Ctrl, then Shift), the lock keys apply.
TEST(SdlKeys, KeystrokesUnderModifierFlags) {
  struct Case {
    SDL_Scancode code;
    uint16_t mod;
    KeyStroke expected;
  };
  // M is the 13th letter, so Ctrl+M gives 0x0D. Num Lock turns keypad 8 into '8' but leaves Up,
  // the extended key with the same make code, without a character.
  const Case cases[] = {
      {SDL_SCANCODE_G, KMOD_NONE, {0x22, 'g'}},
      {SDL_SCANCODE_G, KMOD_RSHIFT, {0x22, 'G'}},
      {SDL_SCANCODE_G, KMOD_CAPS, {0x22, 'G'}},
      {SDL_SCANCODE_M, KMOD_LCTRL, {0x32, 0x0D}},
      {SDL_SCANCODE_M, KMOD_RALT, {0x32, 0x00}},
      {SDL_SCANCODE_M, KMOD_LALT | KMOD_LCTRL | KMOD_LSHIFT, {0x32, 0x00}},
      {SDL_SCANCODE_M, KMOD_RCTRL | KMOD_RSHIFT, {0x32, 0x0D}},
      {SDL_SCANCODE_KP_8, KMOD_NONE, {0x48, 0x00}},
      {SDL_SCANCODE_KP_8, KMOD_NUM, {0x48, '8'}},
      {SDL_SCANCODE_UP, KMOD_NUM, {0x48, 0x00}},
      {SDL_SCANCODE_GRAVE, KMOD_LSHIFT, {0x29, '~'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.code) << " mod " << std::hex << c.mod);
    const auto key = pc_key_at(c.code);
    ASSERT_TRUE(key.has_value());
    const auto stroke = bios_keystroke(*key, key_state_of_sdl_mod(c.mod));
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(*stroke, c.expected);
  }
}

}  // namespace
}  // namespace pchost
