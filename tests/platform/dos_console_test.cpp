/*
 * Exercises the DOS character functions of interrupt 21h: output, single-key reads, buffered line
 * input and the Ctrl-C check. Input comes either from keys pushed ahead of the call or from steps
 * the host's script runs while DOS waits, and rig.host.console collects what DOS prints, echo
 * included. LineRig wraps function 0Ah for the line editing tests. Ctrl-C shows up in one of two
 * ways, as a pc::Terminate exception or, once vector 23h has been moved, as a read that carries
 * on.
 */
#include <gtest/gtest.h>

#include "tests/support/rig.h"

using test_support::Rig;

namespace {

constexpr uint16_t kDs = 0x3000;

// For function 06h, DL = FFh asks for input without waiting, while another value is the character
// to print.
pc::Regs with_dl(uint16_t ax, uint8_t dl) {
  pc::Regs r;
  r.ax = ax;
  r.dx = dl;
  return r;
}

// DOS 25h: vector 23h (the Ctrl-C handler) to segment:offset.
void point_vector_23h_at(Rig& rig, uint16_t segment, uint16_t offset) {
  pc::Regs set;
  set.ax = 0x2523;
  set.ds = segment;
  set.dx = offset;
  rig.call(0x21, set);
}

TEST(DosConsole, OutputReachesTheTerminalAndTheScreen) {
  Rig rig;
  rig.call(0x21, with_dl(0x0200, 'H'));
  rig.call(0x21, with_dl(0x0600, 'i'));
  // Function 09h prints up to the dollar sign, so the word after it must not appear.
  rig.put_string(pc::linear(kDs, 0x10), "!\r\n$ignored");
  pc::Regs r;
  r.ax = 0x0900;
  r.ds = kDs;
  r.dx = 0x10;
  rig.call(0x21, r);
  EXPECT_EQ(rig.host.console, "Hi!\r\n");
  // The teletype put the first characters in the text screen.
  EXPECT_EQ(rig.memory().read8(0xB8000), 'H');
  // A text cell is a character byte and an attribute byte, so the second character sits two bytes
  // on.
  EXPECT_EQ(rig.memory().read8(0xB8002), 'i');
}

TEST(DosConsole, KeyWithoutCharacterGivesZeroThenScanCode) {
  Rig rig;
  rig.pc().push_key(0x48, 0x00);
  rig.pc().push_key(0x1E, 'a');
  rig.pc().push_key(0x50, 0x00);
  EXPECT_EQ(rig.call_ax(0x21, 0x0800).al(), 0x00);
  EXPECT_EQ(rig.call_ax(0x21, 0x0B00).al(), 0xFF);  // the scan code waits
  EXPECT_EQ(rig.call_ax(0x21, 0x0800).al(), 0x48);
  EXPECT_EQ(rig.call_ax(0x21, 0x0700).al(), 'a');
  const pc::Regs first = rig.call(0x21, with_dl(0x0600, 0xFF));
  // A clear zero flag marks AL = 0 as the first half of a key without a character, not as the lack
  // of one; the next call gives scan code 50h.
  EXPECT_FALSE(first.zero());
  EXPECT_EQ(first.al(), 0x00);
  EXPECT_EQ(rig.call(0x21, with_dl(0x0600, 0xFF)).al(), 0x50);
  EXPECT_EQ(rig.host.console, "");  // no echo
}

TEST(DosConsole, DirectInputDoesNotWait) {
  Rig rig;
  const pc::Regs r = rig.call(0x21, with_dl(0x0600, 0xFF));
  EXPECT_TRUE(r.zero());
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(rig.host.waits, 0);
  EXPECT_EQ(rig.call_ax(0x21, 0x0B00).al(), 0x00);
}

TEST(DosConsole, ReadWithEchoAndCtrlCTerminates) {
  Rig rig;
  rig.type_when_waiting({{0x1E, 'a'}, {0x2E, 0x03}});
  EXPECT_EQ(rig.call_ax(0x21, 0x0100).al(), 'a');
  EXPECT_EQ(rig.host.console, "a");
  try {
    rig.call_ax(0x21, 0x0800);
    // Reached only if the read returns instead of throwing.
    FAIL() << "Ctrl-C did not end the process";
  } catch (const pc::Terminate& t) {
    EXPECT_EQ(t.exit_code, 0);
  }
  EXPECT_EQ(rig.host.console, "a^C\r\n");
}

TEST(DosConsole, CtrlCWithTheVectorTakenOverReadsOn) {
  Rig rig;
  // No code is placed at this address: moving the vector is enough to keep the process alive and
  // let the read go on to the next key.
  point_vector_23h_at(rig, 0x1000, 0x0040);
  rig.type_when_waiting({{0x2E, 0x03}, {0x1E, 'a'}});
  EXPECT_EQ(rig.call_ax(0x21, 0x0800).al(), 'a');
  EXPECT_EQ(rig.host.console, "^C\r\n");
}

// Code placed where vector 23h points runs at every Ctrl-C of the reads
// that check for it (08h, 0Ah), Ctrl-Break included, and the read goes on;
// 07h does not check and gives Ctrl-Break as Ctrl-C.
TEST(DosConsole, CtrlCRunsTheCodeVector23hPointsAt) {
  Rig rig;
  int calls = 0;
  rig.machine().place_code(0x1000, 0x0040, [&calls](pc::Regs&) { ++calls; });
  point_vector_23h_at(rig, 0x1000, 0x0040);
  rig.type_when_waiting({{0x2E, 0x03}, {0x1E, 'a'}});
  EXPECT_EQ(rig.call_ax(0x21, 0x0800).al(), 'a');
  EXPECT_EQ(calls, 1);
  rig.pc().press_ctrl_break();
  // Ctrl-Break drops the waiting keys, so 'b' has to be pushed after it.
  rig.pc().push_key(0x1E, 'b');
  EXPECT_EQ(rig.call_ax(0x21, 0x0800).al(), 'b');
  EXPECT_EQ(calls, 2);
  rig.pc().press_ctrl_break();
  EXPECT_EQ(rig.call_ax(0x21, 0x0700).al(), 0x03);
  EXPECT_EQ(calls, 2);
  rig.memory().write8(pc::linear(kDs, 0x200), 10);
  rig.type_when_waiting({{0x2E, 0x03}, {0x1E, 'c'}, {0x1C, '\r'}});
  pc::Regs line;
  line.ax = 0x0A00;
  line.ds = kDs;
  line.dx = 0x200;
  rig.call(0x21, line);
  EXPECT_EQ(calls, 3);
  // The count is 1 because the Ctrl-C is not stored in the line and the closing carriage return is
  // not counted.
  EXPECT_EQ(rig.memory().read8(pc::linear(kDs, 0x201)), 1);
  EXPECT_EQ(rig.memory().read8(pc::linear(kDs, 0x202)), 'c');
}

struct LineRig {
  Rig rig;
  static constexpr uint32_t kRecord = pc::linear(kDs, 0x200);

  // Queues each character as a script step of its own, so it is typed only when DOS waits; pushed
  // all at once, a long line would overflow the fifteen-key ring. The steps hold `this`, so the
  // LineRig must outlive them. The result has count + 1 characters, as the carriage return is
  // stored but not counted.
  std::string read_line(uint8_t capacity, const std::string& typed) {
    for (char c : typed) {
      const auto ch = static_cast<uint8_t>(c);
      rig.host.script.push_back([this, ch] { rig.pc().push_key(0x10, ch); });
    }
    rig.memory().write8(kRecord, capacity);
    pc::Regs r;
    r.ax = 0x0A00;
    r.ds = kDs;
    r.dx = 0x200;
    rig.call(0x21, r);
    const uint8_t count = rig.memory().read8(kRecord + 1);
    std::string line;
    for (uint32_t i = 0; i <= count; ++i) line.push_back(static_cast<char>(rig.memory().read8(kRecord + 2 + i)));
    return line;
  }
};

TEST(DosConsole, BufferedLineInputEditsAndEchoes) {
  LineRig l;
  // The backspace takes B out of the buffer and rubs it out on the screen with back, space, back.
  EXPECT_EQ(l.read_line(128, "AB\bC\r"), "AC\r");
  EXPECT_EQ(l.rig.host.console, "AB\b \bC\r");
}

TEST(DosConsole, BufferedLineInputStopsAtCapacity) {
  LineRig l;
  // The capacity includes the carriage return: 4 leaves room for A, B and C, while D and E each
  // sound the bell.
  EXPECT_EQ(l.read_line(4, "ABCDE\r"), "ABC\r");
  EXPECT_EQ(l.rig.host.console, "ABC\a\a\r");
}

TEST(DosConsole, BufferedLineInputHoldsAtMost127Characters) {
  LineRig l;
  const std::string line = l.read_line(255, std::string(200, 'x') + "\r");
  EXPECT_EQ(line, std::string(127, 'x') + "\r");
  EXPECT_EQ(l.rig.memory().read8(LineRig::kRecord + 1), 127);
}

TEST(DosConsole, EscapeStartsTheLineAgain) {
  LineRig l;
  // The literal is split because a hexadecimal escape takes in as many hex digits as follow, and C
  // is one.
  EXPECT_EQ(l.read_line(20, "AB\x1b" "C\r"), "C\r");
}

TEST(DosConsole, FlushEmptiesTypeAheadThenRunsTheFunction) {
  Rig rig;
  rig.pc().push_key(0x1E, 'a');
  rig.pc().push_key(0x30, 'b');
  rig.type_when_waiting({{0x2E, 'c'}});
  // AH = 0Ch flushes, then runs the function numbered in AL: 'a' and 'b' are lost and 08h waits
  // for 'c'. With AL = 00h, below, it only flushes.
  EXPECT_EQ(rig.call_ax(0x21, 0x0C08).al(), 'c');
  rig.pc().push_key(0x1E, 'a');
  rig.call_ax(0x21, 0x0C00);
  EXPECT_EQ(rig.call_ax(0x21, 0x0B00).al(), 0x00);
  EXPECT_TRUE(rig.call_ax(0x16, 0x0100).zero());
}

}  // namespace
