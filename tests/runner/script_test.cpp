// Key names, PC keystrokes and the input-script format.
#include "platform/host/script.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/host/keys.h"
#include "platform/host/numbers.h"
#include "platform/host/run_options.h"

using pchost::KeyStroke;
using pchost::Modifier;
using pchost::ScriptEvent;

// A named key gives a scan code and a character, and the character is 0 for keys that type
// nothing, such as the arrows. Case does not matter in "esc", but it does in a single letter: g
// and G share scan code 0x22 and differ in the character. F11 and F12 do not carry on from F10's
// 0x44.
TEST(KeyNames, GiveThePcScanCodeAndCharacter) {
  struct Case {
    const char* name;
    uint8_t scan, character;
  };
  const Case cases[] = {
      {"Esc", 0x01, 0x1B},       {"Enter", 0x1C, 0x0D}, {"Space", 0x39, 0x20}, {"Tab", 0x0F, 0x09},
      {"Backspace", 0x0E, 0x08}, {"Left", 0x4B, 0},     {"Right", 0x4D, 0},    {"Up", 0x48, 0},
      {"Down", 0x50, 0},         {"Home", 0x47, 0},     {"End", 0x4F, 0},      {"PgUp", 0x49, 0},
      {"PgDn", 0x51, 0},         {"Ins", 0x52, 0},      {"Del", 0x53, 0},      {"F1", 0x3B, 0},
      {"F10", 0x44, 0},          {"F11", 0x85, 0},      {"F12", 0x86, 0},      {"esc", 0x01, 0x1B},
      {"+", 0x0D, 0x2B},         {"=", 0x0D, 0x3D},     {"-", 0x0C, 0x2D},     {"_", 0x0C, 0x5F},
      {"g", 0x22, 0x67},         {"G", 0x22, 0x47},     {"m", 0x32, 0x6D},     {"M", 0x32, 0x4D},
      {"1", 0x02, 0x31},         {"!", 0x02, 0x21},     {"*", 0x09, 0x2A},     {"/", 0x35, 0x2F},
      {"\\", 0x2B, 0x5C},        {"~", 0x29, 0x7E},     {".", 0x34, 0x2E},     {"\"", 0x28, 0x22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto stroke = pchost::keystroke_by_name(c.name);
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(stroke->scan, c.scan);
    EXPECT_EQ(stroke->character, c.character);
  }
}

// A character is its own key name, the blank included, which can thus be given as " " as well as
// Space. Only the character is compared here; scan codes are left to the table above.
TEST(KeyNames, EveryPrintableCharacterHasAKeyThatTypesIt) {
  for (int c = 0x20; c <= 0x7E; ++c) {
    const auto stroke = pchost::keystroke_by_name(std::string(1, static_cast<char>(c)));
    ASSERT_TRUE(stroke.has_value()) << "character " << c;
    EXPECT_EQ(stroke->character, c);
  }
}

// Esc has no long form, the function keys neither start at F0 nor reach F13, and a single byte
// counts as a name only if it is printable ASCII.
TEST(KeyNames, RejectsWhatIsNoKey) {
  for (const char* name : {"", "F13", "F0", "Escape", "xx", "\x7F", "\t", "\xE9"})
    EXPECT_FALSE(pchost::keystroke_by_name(name).has_value()) << name;
}

// Feeds bios_keystroke a key's make code with the state of the keyboard and expects the scan code
// and character a PC program would read.
TEST(PcKeyboard, ModifiersAndLocksChangeTheKeystroke) {
  struct Case {
    uint8_t make;
    bool extended;
    // The table fills this in as modifier, caps lock, num lock.
    pchost::KeyState state;
    // Empty where the press gives no keystroke at all, which is not the same as a keystroke with
    // character 0.
    std::optional<KeyStroke> expected;
  };
  // The scan code read may differ from the make code: Alt turns 0x02 into 0x78, Shift turns F1's
  // 0x3B into 0x54, and Ctrl turns F12's 0x58 into 0x8A. The extended flag tells the grey keys
  // from the keypad keys with the same code, so 0x48 types 8 under num lock only without it.
  const Case cases[] = {
      {0x1E, false, {Modifier::None, false, false}, KeyStroke{0x1E, 'a'}},
      {0x1E, false, {Modifier::Shift, false, false}, KeyStroke{0x1E, 'A'}},
      {0x1E, false, {Modifier::None, true, false}, KeyStroke{0x1E, 'A'}},   // caps lock
      {0x1E, false, {Modifier::Shift, true, false}, KeyStroke{0x1E, 'a'}},  // shift undoes it
      {0x1E, false, {Modifier::Ctrl, false, false}, KeyStroke{0x1E, 0x01}},
      {0x1E, false, {Modifier::Alt, false, false}, KeyStroke{0x1E, 0x00}},
      {0x02, false, {Modifier::None, true, false}, KeyStroke{0x02, '1'}},  // caps: digits stay
      {0x02, false, {Modifier::Alt, false, false}, KeyStroke{0x78, 0x00}},
      {0x3B, false, {Modifier::Shift, false, false}, KeyStroke{0x54, 0x00}},
      {0x58, false, {Modifier::Ctrl, false, false}, KeyStroke{0x8A, 0x00}},
      {0x4E, false, {Modifier::None, false, false}, KeyStroke{0x4E, '+'}},   // keypad +
      {0x4A, false, {Modifier::None, false, true}, KeyStroke{0x4A, '-'}},    // keypad -
      {0x48, false, {Modifier::None, false, false}, KeyStroke{0x48, 0x00}},  // keypad 8: Up
      {0x48, false, {Modifier::None, false, true}, KeyStroke{0x48, '8'}},    // with num lock
      {0x48, false, {Modifier::Shift, false, true}, KeyStroke{0x48, 0x00}},  // shift undoes it
      {0x48, true, {Modifier::None, false, true}, KeyStroke{0x48, 0x00}},    // grey Up ignores num lock
      {0x4B, true, {Modifier::Ctrl, false, false}, KeyStroke{0x73, 0x00}},
      {0x1C, true, {Modifier::None, false, false}, KeyStroke{0x1C, 0x0D}},  // keypad Enter
      {0x0F, false, {Modifier::Shift, false, false}, KeyStroke{0x0F, 0x00}},
      {0x2A, false, {Modifier::None, false, false}, std::nullopt},  // Shift itself
      {0x4C, false, {Modifier::None, false, false}, std::nullopt},  // keypad 5 without num lock
      {0x02, false, {Modifier::Ctrl, false, false}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Without the cast to int the make code, a uint8_t, would be printed as a character.
    SCOPED_TRACE(testing::Message() << std::hex << "make " << int(c.make) << (c.extended ? " E0" : ""));
    EXPECT_EQ(pchost::bios_keystroke({c.make, c.extended}, c.state), c.expected);
  }
}

TEST(Script, ParsesEveryCommand) {
  // The text also holds what the parser has to step over: a comment line, a blank line, a comment
  // after a command, a leading tab and a carriage return before the line end. None of these makes
  // an event.
  const auto script = pchost::parse_script(
      "# a comment line\n"
      "\n"
      "@0 key Enter\n"
      "@3 key + x4   # four pluses\n"
      "@3 keycode 0x22 71\n"
      "\t@12 move -5 0x10\r\n"
      "@12 buttons 3\n"
      "@12 frame-ms 1000/30\n");
  ASSERT_EQ(script.size(), 6u);
  EXPECT_EQ(script[0].frame, 0u);
  EXPECT_EQ(script[0].key, (KeyStroke{0x1C, 0x0D}));
  EXPECT_EQ(script[0].line, 3);
  EXPECT_EQ(script[1].key, (KeyStroke{0x0D, 0x2B}));
  EXPECT_EQ(script[1].repeat, 4u);
  EXPECT_EQ(script[2].key, (KeyStroke{0x22, 71}));
  // A command without a count happens once.
  EXPECT_EQ(script[2].repeat, 1u);
  EXPECT_EQ(script[3].type, ScriptEvent::Type::Move);
  EXPECT_EQ(script[3].dx, -5);
  // Motions may be written in hex: 0x10 is 16.
  EXPECT_EQ(script[3].dy, 16);
  EXPECT_EQ(script[4].type, ScriptEvent::Type::Buttons);
  EXPECT_EQ(script[4].buttons, 3u);
  EXPECT_EQ(script[5].type, ScriptEvent::Type::FrameMs);
  // 1000/30 ms is 1000000/30 us, which equals 100000/3; a decimal could not hold it exactly.
  EXPECT_EQ(script[5].frame_time, (pchost::FrameTime{100000, 3}));
}

// The order has to be stable: frame 2 holds b and then d, frame 5 holds a and then c, which makes
// "bdac".
TEST(Script, OrdersByFrameKeepingFileOrderWithinAFrame) {
  const auto script = pchost::parse_script("@5 key a\n@2 key b\n@5 key c\n@2 key d\n");
  std::string order;
  for (const ScriptEvent& e : script) order += static_cast<char>(e.key.character);
  EXPECT_EQ(order, "bdac");
}

TEST(Script, ABadLineIsReportedWithItsNumber) {
  struct Case {
    const char* text;
    // Counted from 1, with blank and comment lines included.
    int line;
  };
  const Case cases[] = {
      {"@1 key a\nkey a\n", 2},       // no frame
      {"@x key a\n", 1},              // frame not a number
      {"@-1 key a\n", 1},             // negative frame
      {"@1\n", 1},                    // no command
      {"\n\n@1 press a\n", 3},        // unknown command
      {"@1 key Escape\n", 1},         // unknown key name
      {"@1 key\n", 1},                // no key name
      {"@1 key a x0\n", 1},           // repeat of zero
      {"@1 key a 3\n", 1},            // repeat without x
      {"@1 key a x3 x3\n", 1},        // too many words
      {"@1 keycode 256 0\n", 1},      // scan code out of range
      {"@1 keycode 0x1C\n", 1},       // missing character
      {"@1 keycode 0xZZ 0\n", 1},     // bad hex
      {"@1 move 1\n", 1},             // missing DY
      {"@1 move 1 2147483648\n", 1},  // beyond 32 bits
      {"@1 buttons 8\n", 1},          // no such button
      {"# ok\n@2 buttons -1\n", 2},
      {"@0x10 key a\n", 1},          // frame numbers are decimal
      {"@1 key a x0x10\n", 1},       // and so are repeat counts
      {"@1 frame-ms 0\n", 1},         // no time
      {"@1 frame-ms 16.5 x\n", 1},    // one time only
      {"@1 frame-ms\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      pchost::parse_script(c.text);
      ADD_FAILURE() << "no error";
    } catch (const pchost::ScriptError& e) {
      EXPECT_EQ(e.line, c.line);
      // The number must be in the message too, since that is what a user gets to see.
      EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)), std::string::npos) << e.what();
    }
  }
}

TEST(Script, WordsInMessagesAreShortAndShowControlBytes) {
  EXPECT_EQ(pchost::quote_word("Escape"), "'Escape'");
  // The length of 5 is given because the text holds a NUL, at which a plain C string would end.
  // Bytes that are not printable come out as \x and two capital hex digits.
  EXPECT_EQ(pchost::quote_word(std::string_view("a\0b\x1b\xff", 5)), "'a\\x00b\\x1B\\xFF'");
  const std::string forty(40, 'x');
  // Forty characters are kept: the 41st is dropped, and the dots stand outside the closing quote.
  // Exactly forty are shown whole, without dots.
  EXPECT_EQ(pchost::quote_word(std::string(41, 'x')), "'" + forty + "'...");
  EXPECT_EQ(pchost::quote_word(forty), "'" + forty + "'");
  try {
    // 1 << 20 digits make a line of over a million characters. Whichever check refuses it, the
    // message must not carry the word whole.
    pchost::parse_script("@1 keycode " + std::string(1 << 20, '9') + " 0\n");
    ADD_FAILURE() << "no error";
  } catch (const pchost::ScriptError& e) {
    EXPECT_LT(std::string(e.what()).size(), 120u) << e.what();
  }
}

// Both ends of a range belong to it: 10 and 20 are in the list, 9 and 21 are not.
TEST(ShotList, ParsesNumbersRangesAndAll) {
  const auto list = pchost::parse_shot_list("1,5,10-20");
  ASSERT_TRUE(list.has_value());
  for (uint64_t f : {1, 5, 10, 15, 20}) EXPECT_TRUE(list->contains(f)) << f;
  for (uint64_t f : {0, 2, 4, 6, 9, 21}) EXPECT_FALSE(list->contains(f)) << f;
  const auto all = pchost::parse_shot_list("all");
  ASSERT_TRUE(all.has_value());
  EXPECT_TRUE(all->contains(123456));
  // Frames count from 1, so 0 is refused. So are empty items, ranges with an end missing and
  // ranges that run backwards; one bad item spoils the whole list.
  for (const char* bad : {"", "0", "1,", ",1", "5-3", "1-", "a", "1;2", "-4", "1,,2", "2-x"})
    EXPECT_FALSE(pchost::parse_shot_list(bad).has_value()) << bad;
}

TEST(FrameMs, IsKeptAsAnExactFraction) {
  struct Case {
    const char* text;
    uint64_t numerator_us, denominator;
  };
  // Values as (numerator / denominator) microseconds.
  const Case cases[] = {{"20", 20000000, 1000},
                        {"16.5", 16500000, 1000},
                        {"0.001", 1000, 1000},
                        {"1000/60", 1000000, 60},
                        {"16.666667", 16666667, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto t = pchost::parse_frame_ms(c.text);
    ASSERT_TRUE(t.has_value());
    // Cross-multiplied, so that it does not matter whether the parser reduces its fraction: 20 ms
    // held as 20000/1 passes, because 20000 * 1000 equals 20000000 * 1.
    EXPECT_EQ(t->numerator_us * c.denominator, c.numerator_us * t->denominator);
  }
  // Besides malformed text this refuses a zero time, a zero divisor, a seventh decimal (1.0000001,
  // while 16.666667 is accepted) and 3600001, one millisecond more than an hour.
  for (const char* bad : {"", "0", "0.0", "-1", "1e3", "1.", ".5", "1/0", "0/5", "1.0000001", "x", "3600001"})
    EXPECT_FALSE(pchost::parse_frame_ms(bad).has_value()) << bad;
}

// A saved session writes frame times back as text: each reads back as the
// same exact time.
TEST(FrameMs, WrittenOutReadsBackTheSame) {
  // The times are in microseconds and the text in milliseconds, so 16667/1 becomes 16.667. Where
  // no short decimal is exact, a fraction is written: 50000/3 gives 50/3, and 7/3 gives 7/3000, as
  // 7 cannot be divided by 1000. 1000000/60 comes out as 1000/60 and is not shortened to 50/3.
  const std::pair<pchost::FrameTime, const char*> cases[] = {
      {{16667, 1}, "16.667"},     {{20000, 1}, "20"},       {{1, 1}, "0.001"},
      {{50000, 3}, "50/3"},       {{1000000, 60}, "1000/60"}, {{16500000, 1000}, "16.5"},
      {{1, 1000}, "0.000001"},    {{7, 3}, "7/3000"},
  };
  for (const auto& [time, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(pchost::format_frame_ms(time), text);
    const auto back = pchost::parse_frame_ms(pchost::format_frame_ms(time));
    ASSERT_TRUE(back.has_value());
    // Must hold for unreduced times as well: 16500000/1000 is written as 16.5, and what is read
    // from that still has to compare equal.
    EXPECT_EQ(*back, time);
  }
}

// The one number reader of options and scripts: digits only where counts and
// frames are written, a sign and 0x hex where codes and motions are.
TEST(Numbers, TakeOnlyTheirFormWithinTheRange) {
  using pchost::NumberForm;
  struct Case {
    const char* text;
    NumberForm form;
    // Both bounds are part of the range: INT32_MIN is accepted where it is the minimum.
    int64_t min, max;
    // Empty for text that must be refused, whether for its form or for its range.
    std::optional<int64_t> value;
  };
  constexpr int64_t kBig = INT64_MAX;
  // kDigits refuses a sign even where the range has room for it, as with -5 and a minimum of -10.
  // kSignedOrHex takes one sign, also before 0x or 0X, so -0X10 is -16, but a sign or a prefix
  // without digits is no number. 18446744073709551616 is 2^64, which would wrap round to 0 in 64
  // bits and then look in range.
  const Case cases[] = {
      {"0", NumberForm::kDigits, 0, kBig, 0},
      {"42", NumberForm::kDigits, 0, kBig, 42},
      {"9223372036854775807", NumberForm::kDigits, 0, kBig, kBig},
      {"9223372036854775808", NumberForm::kDigits, 0, kBig, std::nullopt},
      {"18446744073709551616", NumberForm::kDigits, 0, kBig, std::nullopt},
      {"+5", NumberForm::kDigits, 0, kBig, std::nullopt},
      {"-5", NumberForm::kDigits, -10, kBig, std::nullopt},
      {"0x10", NumberForm::kDigits, 0, kBig, std::nullopt},
      {" 5", NumberForm::kDigits, 0, kBig, std::nullopt},
      {"5 ", NumberForm::kDigits, 0, kBig, std::nullopt},
      {"", NumberForm::kDigits, 0, kBig, std::nullopt},
      {"17", NumberForm::kDigits, 1, 16, std::nullopt},
      {"0", NumberForm::kDigits, 1, 16, std::nullopt},
      {"-5", NumberForm::kSignedOrHex, -10, 10, -5},
      {"+5", NumberForm::kSignedOrHex, -10, 10, 5},
      {"0x1B", NumberForm::kSignedOrHex, 0, 255, 27},
      {"-0X10", NumberForm::kSignedOrHex, -255, 255, -16},
      {"0x", NumberForm::kSignedOrHex, 0, 255, std::nullopt},
      {"--5", NumberForm::kSignedOrHex, -10, 10, std::nullopt},
      {"-", NumberForm::kSignedOrHex, -10, 10, std::nullopt},
      {"0x100", NumberForm::kSignedOrHex, 0, 255, std::nullopt},
      {"-2147483648", NumberForm::kSignedOrHex, INT32_MIN, INT32_MAX, INT32_MIN},
      {"2147483648", NumberForm::kSignedOrHex, INT32_MIN, INT32_MAX, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Compares the optional as a whole, so a wrong value, a refusal of good text and an acceptance
    // of bad text all fail here.
    EXPECT_EQ(pchost::parse_number(c.text, c.min, c.max, c.form), c.value);
  }
}
