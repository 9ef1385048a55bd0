/*
 * Writes to and reads from the run-time library's channels and checks the bytes that arrive. Each
 * test body runs as a program inside the fixture's run() or run_any(); the latter serves the
 * programs that are expected to end early, and its exit code is compared. The ring channel acts as
 * a loopback: what a writer puts in is taken out by ring_text() or by the reader under test.
 * Window output is checked in text video memory from B8000h, two bytes to a cell, and in the BIOS
 * cursor position at 450h (column) and 451h (row).
 */
#include <cstdint>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "rtlib/rt.h"

namespace rt_test {
namespace {

// These are device types used directly as channel numbers. The ring's 8 is the highest type
// accepted; 9 raises an I/O error.
constexpr Channel kConsole = 0, kKeyboard = 1, kSerial = 4, kWindow = 6, kRing = 8;

using ChannelTest = ProgramTest;

TEST_F(ChannelTest, WriteIntWritesExactDigits) {
  struct Case {
    int32_t value;
    const char* text;
  };
  // The values sit where digit loops go wrong: 0 must still give one digit, inner and trailing
  // zeros must stay, and INT32_MIN has no positive counterpart in 32 bits.
  const std::vector<Case> cases = {{0, "0"},
                                   {7, "7"},
                                   {-7, "-7"},
                                   {1000000000, "1000000000"},
                                   {INT32_MAX, "2147483647"},
                                   {INT32_MIN, "-2147483648"},
                                   {10, "10"},
                                   {-100200, "-100200"}};
  run([&] {
    for (const Case& c : cases) {
      rt_reset_output(kRing);
      rt_write_int(c.value, kRing);
      EXPECT_EQ(ring_text(), c.text) << c.value;
    }
  });
}

TEST_F(ChannelTest, WritersOfTextAndHex) {
  run([&] {
    rt_write_text("A"_rt, kRing);
    // ring_text() also empties the ring, so each later expectation sees just what was written
    // since the one before.
    EXPECT_EQ(ring_text(), "A");  // without bit 7
    rt_write_text("Hi!"_rt, kRing);
    EXPECT_EQ(ring_text(), "Hi!");
    // Hex output is eight digits with leading zeros and no separator, so two values make sixteen
    // characters.
    rt_write_hex(0x00ABCDEFu, kRing);
    rt_write_hex(0xFFFFFFFFu, kRing);
    EXPECT_EQ(ring_text(), "00ABCDEFFFFFFFFF");
    // The explicit length 5 carries the zero byte into the view. Built from the bare literal, the
    // view would already end at "ab" and the writer's own stop would go untested.
    rt_write_zero_text(std::string_view("ab\0cd", 5), kRing);
    // A0h ends this text and is not written itself, so 'z' never appears.
    const uint8_t a0[] = {'x', 'y', 0xA0, 'z'};
    rt_write_a0_text(a0, kRing);
    rt_write_newline(kRing);
    EXPECT_EQ(ring_text(), "abxy\r\n");
  });
}

TEST_F(ChannelTest, RingBufferKeepsTheLast255Bytes) {
  run([&] {
    std::string written;
    for (int i = 0; i < 300; ++i) {
      const char c = static_cast<char>('A' + i % 26);
      written += c;
      rt_write_char(c, kRing);
    }
    EXPECT_EQ(ring_text(), written.substr(300 - 255));
    // ring_text() has read everything, and an empty ring answers 1Ah.
    EXPECT_EQ(rt_read_byte(kRing), 0x1A);
    rt_reset_input(kRing);  // back to the oldest byte kept
    // Of 300 bytes the first 45 were overwritten, so the oldest one left is index 45: 'A' + 45 %
    // 26 = 'T'.
    EXPECT_EQ(rt_read_byte(kRing), written[45]);
    // Resetting the output empties the ring, whereas resetting the input above rewound it over
    // bytes already read.
    rt_reset_output(kRing);
    EXPECT_EQ(rt_read_byte(kRing), 0x1A);
  });
}

TEST_F(ChannelTest, ConsoleReadsALineThenAsksForTheNext) {
  type("AB\rC\r");
  std::vector<int32_t> got;
  run([&] {
    // The first three reads hand out "AB" and its CR; the fourth needs the next line. No line feed
    // follows the CR.
    for (int i = 0; i < 5; ++i) got.push_back(rt_read_byte(kConsole));
  });
  EXPECT_EQ(got, (std::vector<int32_t>{0x41, 0x42, 0x0D, 0x43, 0x0D}));
}

TEST_F(ChannelTest, ConsoleResetDropsTheRestOfTheLine) {
  type("AB\rC\r");
  EXPECT_EQ(run_any([&] {
              EXPECT_EQ(rt_read_byte(kConsole), 'A');
              rt_reset_input(kConsole);  // drops "B\r" and the type-ahead "C\r"
              // The reset itself must not wait for input; the single wait counted at the end
              // belongs to the read after it.
              EXPECT_EQ(host_.waits, 0);
              rt_read_byte(kConsole);
              ADD_FAILURE() << "a new line was read from the discarded type-ahead";
            }),
            test_support::kInputUsedUp);  // switched off waiting for more
  EXPECT_EQ(host_.waits, 1);
}

TEST_F(ChannelTest, KeyboardGivesExtendedKeysAsZeroThenScanCode) {
  // The arguments are scan code, then character. Character 0 marks an extended key, which takes
  // two reads; the 'a' below takes one and its scan code is not delivered.
  pc().push_key(0x48, 0x00);  // up arrow
  pc().push_key(0x1E, 'a');
  run([&] {
    EXPECT_EQ(rt_read_byte(kKeyboard), 0);
    EXPECT_EQ(rt_read_byte(kKeyboard), 0x48);
    EXPECT_EQ(rt_read_byte(kKeyboard), 'a');
  });
}

TEST_F(ChannelTest, KeyboardResetDiscardsWaitingKeys) {
  type("xyz");
  run([&] {
    rt_reset_input(kKeyboard);
    EXPECT_EQ(rt_key_waiting(), 0);
  });
}

TEST_F(ChannelTest, ScreenWindowReadEchoesTheKey) {
  type("Q");
  run([&] {
    rt_locate(4, 10);
    EXPECT_EQ(rt_read_byte(kWindow), 'Q');
    // Row 4, column 10 is cell 4 * 80 + 10 = 330, so the character lies 660 bytes into video
    // memory.
    EXPECT_EQ(memory().read8(0xB8000 + (4 * 80 + 10) * 2), 'Q');
  });
}

TEST_F(ChannelTest, SerialReadWaitsForTheHost) {
  // Nothing was sent to the serial port, so the read keeps waiting until the host ends the
  // program.
  EXPECT_EQ(run_any([&] { rt_read_byte(kSerial); }), test_support::kInputUsedUp);
  EXPECT_GE(host_.waits, 1);
}

TEST_F(ChannelTest, PushedBackByteIsReadAgainOnAnyChannel) {
  run([&] {
    rt_write_text("AB"_rt, kRing);
    EXPECT_EQ(rt_read_byte(kRing), 'A');
    // The pushed-back byte is held apart from the channels: the next read takes it, whatever its
    // channel, and the ring's own position stays at 'B'.
    rt_push_back();
    EXPECT_EQ(rt_read_byte(7), 'A');  // device 7 is not touched
    EXPECT_EQ(rt_read_byte(kRing), 'B');
  });
}

TEST_F(ChannelTest, ReadIntFollowsSignAndUnderscoreRules) {
  struct Case {
    const char* input;
    int32_t value;
    const char* left;  // what remains after the number
  };
  // 4294967297 is 2^32 + 1 and so reads as 1. In "a-b5." the 'b' after the minus cancels it, which
  // leaves 5.
  const std::vector<Case> cases = {
      {"  -12x;", -12, ";"},   // the ending character is consumed
      {"-_1_2 ", -12, ""},     // underscores after the sign and between digits
      {"a-b5.", 5, ""},        // another character forgets the sign
      {"4294967297,", 1, ""},  // wraps modulo 2^32
      {"-2147483648 ", INT32_MIN, ""},
      {"xyz", 0, ""},  // end of file before any digit
      {"77", 77, ""},  // end of file ends the number
  };
  run([&] {
    for (const Case& c : cases) {
      rt_reset_output(kRing);
      rt_write_zero_text(c.input, kRing);
      EXPECT_EQ(rt_read_int(kRing), c.value) << c.input;
      EXPECT_EQ(ring_text(), c.left) << c.input;
    }
  });
}

TEST_F(ChannelTest, ReadHexTakesUpToEightDigits) {
  run([&] {
    rt_write_zero_text("zz1a_Fg", kRing);
    // Leading 'z's are passed over, the underscore is ignored between digits and 'g' ends the
    // number: 1, a, F give 1AFh.
    EXPECT_EQ(rt_read_hex(kRing), 0x1AFu);
    rt_reset_output(kRing);
    rt_write_zero_text("123456789", kRing);
    // The eighth digit ends the number without reading a further character, so the '9' stays in
    // the ring.
    EXPECT_EQ(rt_read_hex(kRing), 0x12345678u);
    EXPECT_EQ(ring_text(), "9");
    EXPECT_EQ(rt_read_hex(kRing), 0u);  // nothing left
  });
}

TEST_F(ChannelTest, DeviceTypeAboveEightRaisesIoError) {
  run([&] {
    // With mask 0 an error no longer ends the program but waits for rt_take_error(), which returns
    // its number and clears it.
    rt_set_error_trap(0);
    rt_write_char('x', 9);
    EXPECT_EQ(rt_take_error(), 3);
    EXPECT_EQ(rt_read_byte(rt_channel(9, 2)), 0x1A);
    EXPECT_EQ(rt_take_error(), 3);
    rt_flush(0xFF);
    EXPECT_EQ(rt_take_error(), 3);
  });
  // A new program starts with errors fatal again, despite the mask set in the run above, and the
  // error number becomes its exit code.
  EXPECT_EQ(run_any([&] { rt_reset_input(9); }), 3);  // fatal by default
}

// Text-mode window output: the wrap modes on a 4 x 2 window at the top left.
TEST_F(ChannelTest, WindowWrapModes) {
  struct Case {
    int32_t mode;
    const char* row0;
    const char* row1;
    int cursor_row, cursor_column;
  };
  // Ten letters go into eight cells. Mode 0 fills both rows, then scrolls once for "IJ". Mode 1
  // writes ABCD, EFGH over it, then IJ over EF. Mode 2 keeps ABCD and leaves the cursor at column
  // 4, one past the right edge.
  const std::vector<Case> cases = {
      {0, "EFGH", "IJ  ", 1, 2},  // scrolls up at the bottom
      {1, "IJGH", "    ", 0, 2},  // back to the left on the same row
      {2, "ABCD", "    ", 0, 4},  // dropped past the right edge
  };
  for (const Case& c : cases) {
    run([&] {
      rt_define_window(0, 0, 3, 1, c.mode, true);
      rt_write_zero_text("ABCDEFGHIJ", kWindow);
      for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(memory().read8(0xB8000 + col * 2), c.row0[col]) << "mode " << c.mode;
        EXPECT_EQ(memory().read8(0xB8000 + (80 + col) * 2), c.row1[col]) << "mode " << c.mode;
        EXPECT_EQ(memory().read8(0xB8000 + col * 2 + 1), 7);
      }
      // Column 4 is the first cell right of the window, where the 'E' would land if the edge were
      // ignored.
      EXPECT_NE(memory().read8(0xB8000 + 4 * 2), 'E');  // nothing outside the window
      EXPECT_EQ(memory().read8(0x450), c.cursor_column);
      EXPECT_EQ(memory().read8(0x451), c.cursor_row);
    });
  }
}

TEST_F(ChannelTest, WindowLineFeeds) {
  run([&] {
    rt_define_window(0, 0, 3, 1, 1, true);
    // A line feed keeps the column: after 'A' the cursor is in column 1, goes to row 1, then back
    // to row 0, where 'B' lands beside the 'A'.
    rt_write_zero_text("A\n\nB", kWindow);  // wrap mode: past the bottom back to the top
    EXPECT_EQ(memory().read8(0xB8000 + 1 * 2), 'B');
    rt_define_window(0, 0, 3, 2, 2, true);
    // "EF" is dropped. After "XY" the first line feed reaches row 2, the last, and the other two
    // stay there, so 'Z' lands in row 2, column 2.
    rt_write_zero_text("ABCDEF\r\nXY\n\n\nZ", kWindow);  // clip: resumes after CR LF, stays on the bottom
    EXPECT_EQ(memory().read8(0xB8000 + 80 * 2), 'X');
    EXPECT_EQ(memory().read8(0xB8000 + 81 * 2), 'Y');
    EXPECT_EQ(memory().read8(0xB8000 + (160 + 2) * 2), 'Z');
  });
}

TEST_F(ChannelTest, CursorByDataWritesTheBiosDataArea) {
  run([&] {
    // 100h in the mode sets cursor_by_data; the low byte still holds the wrap mode, here 0.
    rt_define_window(10, 5, 20, 8, 0x0100, false);
    EXPECT_EQ(rt_text_window().cursor_by_data, 1);
    EXPECT_EQ(memory().read8(0x450), 10);
    EXPECT_EQ(memory().read8(0x451), 5);
    rt_write_zero_text("ab", kWindow);
    EXPECT_EQ(memory().read8(0x450), 12);
    EXPECT_EQ(memory().read8(0xB8000 + (5 * 80 + 11) * 2), 'b');
  });
}

TEST_F(ChannelTest, StartWindowIsTheWholeScreen) {
  run([&] {
    const TextWindow& w = rt_text_window();
    EXPECT_EQ(w.left, 0);
    EXPECT_EQ(w.top, 0);
    // Right and bottom are inclusive, so this is 80 columns by 25 rows.
    EXPECT_EQ(w.right, 79);
    EXPECT_EQ(w.bottom, 24);
    EXPECT_EQ(w.wrap_mode, 0);
  });
}

TEST_F(ChannelTest, RecolourKeepsCharactersAndCursor) {
  run([&] {
    rt_locate(0, 0);
    rt_write_zero_text("abc", kWindow);
    rt_locate(7, 7);
    // After the colour come row and column of the first corner, then of the last: row 0, columns 1
    // to 2. rt_define_window() takes the column first.
    rt_recolour(0x1E, 0, 1, 0, 2);
    EXPECT_EQ(memory().read8(0xB8000 + 1), 7);
    for (int col = 1; col <= 2; ++col) {
      EXPECT_EQ(memory().read8(0xB8000 + col * 2), 'a' + col);
      EXPECT_EQ(memory().read8(0xB8000 + col * 2 + 1), 0x1E);
    }
    EXPECT_EQ(memory().read8(0x450), 7);
    EXPECT_EQ(memory().read8(0x451), 7);
  });
}

TEST_F(ChannelTest, FormFeedOnTheConsoleClearsTheScreen) {
  run([&] {
    rt_locate(3, 3);
    rt_write_char('Z', kWindow);
    // The form feed goes to the console, yet it clears what was written through the window
    // channel.
    rt_write_char(12, kConsole);
    EXPECT_EQ(memory().read8(0xB8000 + (3 * 80 + 3) * 2), ' ');
    EXPECT_EQ(memory().read8(0x450), 0);  // CR after the home
    EXPECT_EQ(memory().read8(0x451), 0);
  });
}

}  // namespace
}  // namespace rt_test
