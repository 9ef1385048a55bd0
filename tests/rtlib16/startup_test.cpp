// The 16-bit build's own start-up and end of a run; what both widths do
// alike is checked once for each in tests/rtio/startup_test.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "program16_fixture.h"
#include "rtlib16/rt16.h"

namespace rt16_test {
namespace {

using namespace rt16;
using Startup16Test = Program16Test;

// Nothing one run sets reaches the next run on a fresh PC: the screen
// window writes in colour 7 again, not in the colour the first run chose.
TEST_F(Startup16Test, AFreshPcStartsAFreshLibrary) {
  EXPECT_EQ(run([] {
              rt_set_text_colour(0x1E);
              rt_write_char('A', rt_channel(6));
            }),
            0);
  ASSERT_EQ(memory().read8(0xB8000), 'A');
  EXPECT_EQ(memory().read8(0xB8001), 0x1E);
  rig_.boot();
  EXPECT_EQ(run([] { rt_write_char('B', rt_channel(6)); }), 0);
  ASSERT_EQ(memory().read8(0xB8000), 'B');
  EXPECT_EQ(memory().read8(0xB8001), 0x07);
}

TEST_F(Startup16Test, ReportIsWrittenInGraphicsModeWhichStays) {
  bool continued = false;
  EXPECT_EQ(run_any([&] {
              rt_set_video_mode(0x12);
              rt_raise_error(9);
              continued = true;
            }),
            9);
  EXPECT_FALSE(continued);
  EXPECT_EQ(host_.console, report16(9, ": FIX OVERFLOW"));
  EXPECT_EQ(memory().read8(0x449), 0x12);  // no switch to text mode
  const pc::Screen s = screen();
  ASSERT_EQ(s.width, 640);
  ASSERT_EQ(s.height, 480);
  // The report's characters were drawn over the picture by the BIOS.
  int lit = 0;
  for (uint8_t p : s.pixels) lit += p != 0;
  EXPECT_GT(lit, 100);
  // The exit code is the low byte of the word at stack_base too.
  EXPECT_EQ(memory().read8(0x10000 + kStackBase), 9);
}

TEST_F(Startup16Test, TrappedErrorsWaitForTakeAndUntakenOnesAreReported) {
  EXPECT_EQ(run_any([] {
              rt_set_error_trap(0);
              rt_raise_error(3);
              EXPECT_EQ(rt_take_error(), 3);
              EXPECT_EQ(rt_take_error(), 0);
              rt_raise_error(10);
            }),
            10);
  EXPECT_EQ(host_.console, report16(10, ": SQRT < 0"));
}

TEST_F(Startup16Test, DivisionTruncatesAndKeepsTheRemainder) {
  run([] {
    EXPECT_EQ(rt_div(-7, 2), -3);
    EXPECT_EQ(rt_take_remainder(), -1);
    EXPECT_EQ(rt_div(7, -2), -3);
    EXPECT_EQ(rt_take_remainder(), 1);
    EXPECT_EQ(rt_div(16000, 130), 123);
    EXPECT_EQ(rt_div(-123, 80), -1);
    EXPECT_EQ(rt_div(-32768, 1), -32768);
  });
}

TEST_F(Startup16Test, DivisionFaultsRaiseErrorOne) {
  struct Case {
    Int dividend, divisor;
  };
  for (const Case c : {Case{7, 0}, Case{-32768, -1}}) {
    host_.console.clear();
    EXPECT_EQ(run_any([&] {
                rt_div(c.dividend, c.divisor);
                ADD_FAILURE() << "returned";
              }),
              1);
    EXPECT_EQ(host_.console, report16(1, ": DIV BY 0"));
    EXPECT_EQ(run([&] {
                rt_set_error_trap(0);
                rt_div(5, 3);  // remainder 2 before
                EXPECT_EQ(rt_div(c.dividend, c.divisor), 32767);
                EXPECT_EQ(rt_take_remainder(), 0);
                EXPECT_EQ(rt_take_error(), 1);
                EXPECT_EQ(rt_take_error(), 0);
              }),
              0);
  }
}

TEST_F(Startup16Test, DivideVectorIsHookedWhileRunningAndRestoredAfter) {
  const uint32_t old = memory().read32(0);
  run([&] { EXPECT_NE(memory().read32(0), old); });
  EXPECT_EQ(memory().read32(0), old);
}

TEST_F(Startup16Test, BreakVectorsAreRestoredByTheExitSequence) {
  const uint32_t old_23 = memory().read32(0x23 * 4), old_1b = memory().read32(0x1B * 4);
  EXPECT_EQ(run_any([&] {
              rt_set_break_handling(true);
              EXPECT_NE(memory().read32(0x23 * 4), old_23);
              EXPECT_NE(memory().read32(0x1B * 4), old_1b);
              EXPECT_EQ(rt_take_break(), 0);
              rt_raise_error(4);
            }),
            4);
  EXPECT_EQ(memory().read32(0x23 * 4), old_23);
  EXPECT_EQ(memory().read32(0x1B * 4), old_1b);
}

TEST_F(Startup16Test, RegisterBlockHoldsTheStartRegisters) {
  run([] {
    RegisterBlock* r = rt_register_block();
    EXPECT_EQ(r->ds, 0x0800);  // the program prefix
    EXPECT_EQ(r->es, 0x0800);
    EXPECT_EQ(r->data_segment, 0x1000);
    EXPECT_EQ(r->carry, 0);
  });
}

TEST_F(Startup16Test, StopEndsAndRestartRunsTheMainBlockAgain) {
  int runs = 0;
  EXPECT_EQ(run([&] {
              ++runs;
              if (rt_restarted() == 0) rt_restart();
              rt_stop();
            }),
            0);
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace rt16_test
