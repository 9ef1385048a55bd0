/*
 * Covers what a DOS program finds around it: interrupt vectors, termination, memory blocks, and
 * the equipment, serial and printer services. Settings such as mouse and coprocessor go in through
 * config() when the Rig is built; the rest is asked through interrupts and, in places, compared
 * with the memory behind them. Termination arrives as a pc::Terminate exception, so a call that
 * ends the process does not return.
 */
#include <gtest/gtest.h>

#include "tests/support/rig.h"

using test_support::Rig;

namespace {

pc::MachineConfig config(bool mouse, bool fpu) {
  pc::MachineConfig c;
  c.mouse = mouse;
  c.fpu = fpu;
  return c;
}

TEST(DosProcess, MouseVectorIsEmptyWithoutADriver) {
  for (bool mouse : {true, false}) {
    Rig rig(config(mouse, true));
    const pc::Regs v = rig.call_ax(0x21, 0x3533);
    // The vector must be 0000:0000 exactly when there is no mouse, because programs test it before
    // they call interrupt 33h.
    EXPECT_EQ(v.bx == 0 && v.es == 0, !mouse) << mouse;
    pc::Regs reset = rig.call_ax(0x33, 0x0000);
    EXPECT_EQ(reset.ax, mouse ? 0xFFFF : 0x0000) << mouse;
  }
}

TEST(DosProcess, BreakVectorsAreSetAtPowerOn) {
  Rig rig;
  for (uint16_t ax : {uint16_t{0x351B}, uint16_t{0x3523}, uint16_t{0x3500}}) {
    const pc::Regs v = rig.call_ax(0x21, ax);
    EXPECT_FALSE(v.bx == 0 && v.es == 0) << std::hex << ax;
  }
}

TEST(DosProcess, SetVectorThenGetIt) {
  Rig rig;
  pc::Regs set;
  set.ax = 0x2560;
  set.ds = 0x1234;
  set.dx = 0x5678;
  rig.call(0x21, set);
  const pc::Regs v = rig.call_ax(0x21, 0x3560);
  EXPECT_EQ(v.es, 0x1234);
  EXPECT_EQ(v.bx, 0x5678);
  // Vector n lies at address n * 4, offset word first, so 60h is at 180h.
  EXPECT_EQ(rig.memory().read16(0x60 * 4), 0x5678);
}

TEST(DosProcess, TerminateThrowsWithTheExitCode) {
  Rig rig;
  for (uint8_t code : {uint8_t{0}, uint8_t{3}, uint8_t{255}}) {
    try {
      rig.call_ax(0x21, static_cast<uint16_t>(0x4C00 | code));
      FAIL() << "no terminate";
    } catch (const pc::Terminate& t) {
      EXPECT_EQ(t.exit_code, code);
    }
  }
}

TEST(DosProcess, ExecAndAbsoluteDiskAccessAreRefused) {
  Rig rig;
  pc::Regs r = rig.call_ax(0x21, 0x4B00);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 2);
  for (uint8_t n : {uint8_t{0x25}, uint8_t{0x26}}) EXPECT_TRUE(rig.call_ax(n, 0x0002).carry());
  EXPECT_TRUE(rig.call_ax(0x21, 0xFF00).carry());  // no such function
}

TEST(DosProcess, ConventionalMemoryAboveTheLibraryData) {
  Rig rig;
  pc::Regs r;
  r.ax = 0x4800;
  // Sizes are in paragraphs of 16 bytes: 1000h is 64 KB.
  r.bx = 0x1000;
  const pc::Regs a = rig.call(0x21, r);
  ASSERT_FALSE(a.carry());
  EXPECT_GE(a.ax, 0x2000);
  const pc::Regs b = rig.call(0x21, r);
  ASSERT_FALSE(b.carry());
  EXPECT_GE(b.ax, a.ax + 0x1000);

  // Asking for FFFFh cannot succeed; it is the usual way to learn the largest free block, which
  // comes back in BX with error 8. A request for exactly that size must then work.
  r.bx = 0xFFFF;
  const pc::Regs too_big = rig.call(0x21, r);
  EXPECT_TRUE(too_big.carry());
  EXPECT_EQ(too_big.ax, 8);
  const uint16_t largest = too_big.bx;
  EXPECT_GT(largest, 0x5000);
  r.bx = largest;
  const pc::Regs exact = rig.call(0x21, r);
  EXPECT_FALSE(exact.carry());
  // The block may end at segment A000h, where video memory starts, but not beyond.
  EXPECT_LT(exact.ax + largest, 0xA000 + 1);

  pc::Regs f;
  f.ax = 0x4900;
  f.es = a.ax;
  EXPECT_FALSE(rig.call(0x21, f).carry());
  const pc::Regs twice = rig.call(0x21, f);
  EXPECT_TRUE(twice.carry());
  EXPECT_EQ(twice.ax, 9);

  pc::Regs own;  // the program's own block always resizes
  own.ax = 0x4A00;
  own.es = 0x0800;
  own.bx = 0x1234;
  EXPECT_FALSE(rig.call(0x21, own).carry());
  pc::Regs grow;
  grow.ax = 0x4A00;
  grow.es = b.ax;
  // Freeing the first block does not help, as it lies below this one. The refusal reports 1000h,
  // the size the block already has.
  grow.bx = 0x2000;  // the next block follows directly
  const pc::Regs g = rig.call(0x21, grow);
  EXPECT_TRUE(g.carry());
  EXPECT_EQ(g.ax, 8);
  EXPECT_EQ(g.bx, 0x1000);
}

TEST(BiosEquipment, CoprocessorBitFollowsTheConfiguration) {
  for (bool fpu : {true, false}) {
    Rig rig(config(true, fpu));
    const uint16_t word = rig.call_ax(0x11, 0).ax;
    // Bit 1 of the equipment word stands for the coprocessor; the word at 410h must agree with the
    // interrupt's answer.
    EXPECT_EQ((word & 2) != 0, fpu);
    EXPECT_EQ(rig.memory().read16(0x410), word);
    EXPECT_EQ(rig.call_ax(0x12, 0).ax, 640);
  }
}

TEST(SerialPrinter, SerialTimesOutAndPrinterIsReady) {
  Rig rig;
  EXPECT_NE(rig.call_ax(0x14, 0x0141).ah() & 0x80, 0);
  EXPECT_NE(rig.call_ax(0x14, 0x0200).ah() & 0x80, 0);
  // 90h is bit 7, not busy, with bit 4, selected. For the serial port above, bit 7 of AH means a
  // timeout instead.
  EXPECT_EQ(rig.call_ax(0x17, 0x0041).ah(), 0x90);
}

}  // namespace
