/*
 * Tests the BIOS keyboard service, interrupt 16h, together with the ring of waiting keys in the
 * BIOS data area. Keys enter by push_key, by function 05h, or from the host's script while a read
 * waits; they leave through the read functions. A keystroke travels as one word, scan code in the
 * high byte and character in the low one.
 */
#include <gtest/gtest.h>

#include "platform/bios_data_area.h"
#include "tests/support/rig.h"

using test_support::Rig;

namespace {

TEST(BiosKeyboard, TestLeavesKeyWaitingAndReadTakesIt) {
  Rig rig;
  pc::Regs r = rig.call_ax(0x16, 0x0100);
  EXPECT_TRUE(r.zero());
  ASSERT_TRUE(rig.pc().push_key(0x1E, 'a'));
  for (int i = 0; i < 2; ++i) {
    r = rig.call_ax(0x16, 0x0100);
    EXPECT_FALSE(r.zero());
    EXPECT_EQ(r.ax, 0x1E61);
  }
  // The three key tests so far must have polled the host at least three times between them.
  EXPECT_GE(rig.host.polls, 3);
  EXPECT_EQ(rig.call_ax(0x16, 0x0000).ax, 0x1E61);
  EXPECT_TRUE(rig.call_ax(0x16, 0x1100).zero());
}

TEST(BiosKeyboard, FullRingDropsTheSixteenthKey) {
  Rig rig;
  // The ring has sixteen slots, but one stays free so that equal head and tail can only mean
  // empty; fifteen keys fit.
  for (int i = 0; i < 15; ++i)
    ASSERT_TRUE(rig.pc().push_key(static_cast<uint8_t>(i + 1), static_cast<uint8_t>('a' + i)));
  EXPECT_FALSE(rig.pc().push_key(0x30, 'z'));
  EXPECT_EQ(rig.host.beeps, 1);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(rig.call_ax(0x16, 0x1000).ax, ((i + 1) << 8) | ('a' + i));
  EXPECT_TRUE(rig.call_ax(0x16, 0x0100).zero());
}

TEST(BiosKeyboard, RingWrapsAroundKeepingOrder) {
  Rig rig;
  uint16_t next = 0;
  for (int round = 0; round < 10; ++round) {
    // Only the reads below advance `next`, so both loops run over the same seven characters;
    // seventy keys in all take the ring round several times.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(rig.pc().push_key(0x10, static_cast<uint8_t>(next + i)));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rig.call_ax(0x16, 0x0000).ax, 0x1000 | static_cast<uint8_t>(next++));
  }
  const uint16_t head = rig.memory().read16(pc::bda::kKeyHead);
  EXPECT_GE(head, 0x1E);
  EXPECT_LT(head, 0x3E);
}

TEST(BiosKeyboard, ReadWaitsOnTheHostUntilAKeyArrives) {
  Rig rig;
  // The empty step uses up the first wait and the key comes with the second, hence two waits. With
  // the script spent, one more read ends in PowerOff.
  rig.host.script.push_back([] {});  // a wait that brings nothing
  rig.type_when_waiting({{0x48, 0x00}});
  EXPECT_EQ(rig.call_ax(0x16, 0x0000).ax, 0x4800);
  EXPECT_EQ(rig.host.waits, 2);
  EXPECT_THROW(rig.call_ax(0x16, 0x0000), pc::PowerOff);
}

TEST(BiosKeyboard, DamagedRingPointersReadAsEmptyAndAreRepaired) {
  Rig rig;
  // 1234h lies outside the ring, and 0021h falls between two of its word slots, which start at
  // 1Eh.
  rig.memory().write16(pc::bda::kKeyHead, 0x1234);
  rig.memory().write16(pc::bda::kKeyTail, 0x0021);
  EXPECT_TRUE(rig.call_ax(0x16, 0x0100).zero());
  ASSERT_TRUE(rig.pc().push_key(0x1C, 0x0D));
  EXPECT_EQ(rig.call_ax(0x16, 0x0000).ax, 0x1C0D);
}

TEST(BiosKeyboard, StoreKeystrokeAndShiftFlags) {
  Rig rig;
  pc::Regs r;
  r.ax = 0x0500;
  r.cx = 0x2C7A;
  EXPECT_EQ(rig.call(0x16, r).al(), 0);
  EXPECT_EQ(rig.call_ax(0x16, 0x0000).ax, 0x2C7A);
  rig.memory().write8(pc::bda::kShiftFlags, 0x03);
  EXPECT_EQ(rig.call_ax(0x16, 0x0200).al(), 0x03);
}

// Ctrl-Break: the waiting keys are dropped, 471h bit 7 set, interrupt 1Bh
// runs the code its vector points at, and the keystroke 0000h follows.
TEST(BiosKeyboard, CtrlBreakCallsInterrupt1BhThenLeavesKeystrokeZero) {
  Rig rig;
  bool ring_empty_in_handler = false;
  int calls = 0;
  rig.machine().place_code(0x1000, 0x0080, [&](pc::Regs&) {
    // Testing for a key from inside the handler pins the order: the ring is emptied before
    // interrupt 1Bh, and keystroke 0000h is stored only after it.
    ++calls;
    ring_empty_in_handler = rig.call_ax(0x16, 0x0100).zero();
  });
  pc::Regs set;
  set.ax = 0x251B;
  set.ds = 0x1000;
  set.dx = 0x0080;
  rig.call(0x21, set);
  rig.pc().push_key(0x1E, 'a');
  rig.pc().press_ctrl_break();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ring_empty_in_handler);
  EXPECT_EQ(rig.memory().read8(pc::bda::kBreakFlag) & 0x80, 0x80);
  const pc::Regs waiting = rig.call_ax(0x16, 0x0100);
  // AX is 0000h here, so the zero flag alone tells this keystroke from an empty ring.
  EXPECT_FALSE(waiting.zero());
  EXPECT_EQ(waiting.ax, 0x0000);
  rig.call_ax(0x16, 0x0000);
  EXPECT_TRUE(rig.call_ax(0x16, 0x0100).zero());
}

}  // namespace
