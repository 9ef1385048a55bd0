/*
 * Exercises the INT 33h mouse services by feeding motion and buttons into the PC and reading them
 * back through interrupt calls. Motion feeds two things checked separately: relative counters,
 * which function 000Bh returns and clears, and a pointer position, which function 0003h returns
 * held within its range.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/rig.h"

using test_support::Rig;

namespace {

int16_t as_signed(uint16_t v) { return static_cast<int16_t>(v); }

TEST(MouseDriver, MotionReadReturnsCountsSinceLastReadAndClears) {
  Rig rig;
  rig.call_ax(0x33, 0x0000);
  rig.pc().add_mouse_motion(5, -3);
  rig.pc().add_mouse_motion(2, -1);
  pc::Regs r = rig.call_ax(0x33, 0x000B);
  EXPECT_EQ(as_signed(r.cx), 7);
  EXPECT_EQ(as_signed(r.dx), -4);
  r = rig.call_ax(0x33, 0x000B);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  EXPECT_GE(rig.host.polls, 2);
}

// The counters are 16-bit words: -32768 is a count like any other, and
// motion beyond either end between two reads holds the counter there.
TEST(MouseDriver, MotionCountsAreSixteenBitAndSaturate) {
  // One Rig serves the whole table, because the read that ends each case also clears the counters
  // for the next.
  Rig rig;
  struct Case {
    int first, second;
    int16_t expected;
  };
  const Case cases[] = {{20000, 10000, 30000},
                        {-32768, 0, -32768},
                        {-32767, -1, -32768},
                        {-32768, 32767, -1},
                        {30000, 30000, 32767},
                        {-30000, -30000, -32768},
                        {INT_MAX, INT_MAX, 32767},
                        {INT_MIN, INT_MIN, -32768},
                        {32767, -32767, 0}};
  for (const Case& c : cases) {
    rig.pc().add_mouse_motion(c.first, c.second);
    // Swapping the arguments gives both axes the same sum in opposite order: 20000 + 10000 across
    // and 10000 + 20000 down both make 30000.
    rig.pc().add_mouse_motion(c.second, c.first);
    const pc::Regs r = rig.call_ax(0x33, 0x000B);
    EXPECT_EQ(as_signed(r.cx), c.expected) << c.first << " " << c.second;
    EXPECT_EQ(as_signed(r.dx), c.expected) << c.first << " " << c.second;
  }
}

TEST(MouseDriver, ResetsClearCountsAndReportTwoButtons) {
  Rig rig;
  for (uint16_t function : {uint16_t{0x0000}, uint16_t{0x0021}}) {
    // Leaves counts pending, so the zero read after the reset shows that the reset cleared them.
    rig.pc().add_mouse_motion(10, 10);
    const pc::Regs r = rig.call_ax(0x33, function);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(rig.call_ax(0x33, 0x000B).cx, 0);
  }
}

TEST(MouseDriver, ButtonsAndPosition) {
  Rig rig;
  rig.call_ax(0x33, 0x0000);
  // Buttons 7 must read back as 3, with bit 2 dropped.
  rig.pc().set_mouse_buttons(0x7);  // middle ignored
  rig.pc().add_mouse_motion(-1000, 20);
  const pc::Regs r = rig.call_ax(0x33, 0x0003);
  EXPECT_EQ(r.bx, 3);
  EXPECT_EQ(r.cx, 0);  // held at the left edge
  EXPECT_EQ(r.dx, 120);
}

TEST(MouseDriver, PointerReachesTheEndsOfTheWidestRange) {
  Rig rig;
  rig.call_ax(0x33, 0x0000);
  pc::Regs range;
  // CX is the minimum and DX the maximum, taken as signed words: -32768 to 32767.
  range.cx = 0x8000;
  range.dx = 0x7FFF;
  for (uint16_t function : {uint16_t{0x0007}, uint16_t{0x0008}}) {
    range.ax = function;
    rig.call(0x33, range);
  }
  // The extreme int values must stop at the range's ends without overflowing on the way.
  rig.pc().add_mouse_motion(INT_MIN, INT_MAX);
  const pc::Regs r = rig.call_ax(0x33, 0x0003);
  EXPECT_EQ(as_signed(r.cx), -32768);
  EXPECT_EQ(as_signed(r.dx), 32767);
}

TEST(MouseDriver, WithoutAMouseInterrupt33hChangesNothing) {
  pc::MachineConfig c;
  c.mouse = false;
  Rig rig(c);
  rig.pc().add_mouse_motion(5, 5);
  pc::Regs in;
  in.ax = 0x000B;
  // A served call would replace this marker with the pending count of 5.
  in.cx = 0x1111;
  const pc::Regs r = rig.call(0x33, in);
  EXPECT_EQ(r.ax, 0x000B);
  EXPECT_EQ(r.cx, 0x1111);
}

}  // namespace
