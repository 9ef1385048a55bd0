/*
 * Checks how the 16-bit library hands out memory, then its keyboard, interrupt, random number and
 * system information calls. Allocations stack upwards from kStackBase and rt_get_top gives the
 * next free offset, so sizes are measured as differences between offsets. With
 * rt_set_error_trap(0) a failure is held until rt_take_error fetches and clears it; untrapped, it
 * ends the program with its number as the exit code. Keys have to be pressed before the run
 * starts.
 */
#include <cstdint>
#include <functional>
#include <utility>

#include "program16_fixture.h"
#include "rtlib16/rt16.h"

namespace rt16_test {
namespace {

using namespace rt16;
using Memory16Test = Program16Test;

TEST_F(Memory16Test, TwoDimensionalArrayLayout) {
  run([] {
    // One 14 by 14 array of 2-byte elements takes 2 bytes of slot, 14 x 2 = 28 of row references
    // and 14 x 28 = 392 of rows: 422 in all.
    const Offset a = rt_alloc_array(2, {14, 14});
    const Offset b = rt_alloc_array(2, {14, 14});
    const Offset c = rt_alloc_array(2, {14, 14});
    EXPECT_EQ(a, kStackBase);
    EXPECT_EQ(b - a, 422);
    EXPECT_EQ(c - b, 422);
    EXPECT_EQ(rt_get_top(), kStackBase + 3 * 422);
    // Vector right behind the slot, rows right behind the vector.
    const Offset vector = rt_load_ref(a);
    EXPECT_EQ(vector, a + 2);
    for (Int i = 0; i < 14; ++i) EXPECT_EQ(rt_load_ref(static_cast<Offset>(vector + 2 * i)), a + 30 + 28 * i);
    // This is a + 420, the last two bytes of the 422, so the highest element ends exactly where b
    // begins.
    EXPECT_EQ(rt_element_2d(a, 13, 13), a + 30 + 28 * 13 + 26);
    rt_poke_int(rt_element_2d(b, 5, 7), -12345);
    EXPECT_EQ(rt_peek_int(rt_element_2d(b, 5, 7)), -12345);
  });
}

TEST_F(Memory16Test, ElementSizesOneAndEight) {
  run([] {
    const Offset bytes = rt_alloc_array(1, {3, 5});  // slot 2, vector 6, rows 5 each
    EXPECT_EQ(rt_get_top() - bytes, 2 + 6 + 15);
    const Offset reals = rt_alloc_array(8, {2, 3});  // slot 8, vector 2 x 8, rows 24 each
    EXPECT_EQ(rt_get_top() - reals, 8 + 16 + 48);
    EXPECT_EQ(rt_load_ref(reals), reals + 8);
  });
}

TEST_F(Memory16Test, ExhaustionAndBadRequestsRaiseErrors) {
  run([] {
    rt_set_error_trap(0);
    // 8192 x 8 bytes wraps 16 bits: must not slip through.
    rt_alloc_array(8, {8192});
    EXPECT_EQ(rt_take_error(), 2);
    rt_alloc_array(2, {-1});
    EXPECT_EQ(rt_take_error(), 2);
    rt_alloc_array(4, {3});
    EXPECT_EQ(rt_take_error(), 5);
    const Offset top = rt_get_top();
    // top + (kStackLimit - top) is kStackLimit itself, which is already too far. The refused
    // request must leave the top where it was; one byte less fits and leaves one byte free.
    rt_alloc_bytes(static_cast<uint16_t>(kStackLimit - top));  // the new top would reach stack_limit
    EXPECT_EQ(rt_take_error(), 2);
    EXPECT_EQ(rt_get_top(), top);
    rt_alloc_bytes(static_cast<uint16_t>(kStackLimit - top - 1));
    EXPECT_EQ(rt_take_error(), 0);
    EXPECT_EQ(rt_free_space(), 1);
  });
  // 200 x 200 x 2 is 80000 bytes, more than 16 bits can count.
  EXPECT_EQ(run_any([] { rt_alloc_array(2, {200, 200}); }), 2);
}

TEST_F(Memory16Test, FrameGivesBackWhatAProcedureTook) {
  run([] {
    const Offset before = rt_get_top();
    {
      // The frame notes the top when it is made and puts it back at the closing brace, so the
      // inner block is needed to see the effect.
      RtFrame frame;
      rt_alloc_bytes(100);
      EXPECT_EQ(rt_get_top(), before + 100);
    }
    EXPECT_EQ(rt_get_top(), before);
  });
}

TEST_F(Memory16Test, KeyWaitingUntilTheConsoleResetDiscardsIt) {
  press(0x1E, 'a');
  press(0x30, 'b');
  run([] {
    EXPECT_EQ(rt_key_waiting(), -1);
    EXPECT_EQ(rt_key_waiting(), -1);  // the test leaves it in the buffer
    rt_reset_input(0);
    EXPECT_EQ(rt_key_waiting(), 0);
  });
}

TEST_F(Memory16Test, InterruptCallThroughTheRegisterBlock) {
  press(0x1E, 'a');
  run([] {
    RegisterBlock* r = rt_register_block();
    r->ax = 0x0000;  // read a key
    rt_interrupt(0x16);
    // The scan code 1E comes back in the high byte and the character 'a', 61, in the low byte.
    EXPECT_EQ(r->ax, 0x1E61);
    r->ax = 0x3D00;  // open a missing file
    r->ds = static_cast<Int>(rt_data_segment());
    r->dx = static_cast<Int>(kStackBase);
    // DS:DX points at the file name, and a zero as its first byte makes that name empty.
    rt_poke_byte(kStackBase, 0);
    rt_interrupt(0x21);
    EXPECT_EQ(r->carry, -1);
    // Bit 0 of the flags is the carry; the block shows it a second time as -1 for true.
    EXPECT_NE(r->flags & 1, 0);
  });
}

TEST_F(Memory16Test, RandomNumbersRepeatAfterAReset) {
  run([] {
    EXPECT_EQ(rt_random(0), 0);
    Int first[5];
    for (Int& v : first) v = rt_random(1000);
    rt_random(0);
    // The same limit of 1000 is asked for again, so equal results mean that rt_random(0) restarted
    // the sequence.
    for (Int v : first) EXPECT_EQ(rt_random(1000), v);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(rt_random(1), 0);
    for (int i = 0; i < 50; ++i) {
      // A negative limit counts by its magnitude: -7 gives 0 to 6.
      const Int v = rt_random(-7);
      EXPECT_GE(v, 0);
      EXPECT_LT(v, 7);
    }
  });
}

}  // namespace
}  // namespace rt16_test

namespace rt16_test {
namespace {

using namespace rt16;

using SystemInfo16Test = Program16Test;

TEST_F(SystemInfo16Test, ReportsProcessorCoprocessorDisplayAndASpeedCount) {
  SystemInfo info{};
  run([&] { info = rt_system_info(); });
  EXPECT_EQ(info.processor, 3);
  EXPECT_EQ(info.coprocessor, 3);
  EXPECT_EQ(info.display, 3);
  EXPECT_EQ(info.monitor, 1);
  EXPECT_GT(info.speed, 0);
  // The rig is booted again without a coprocessor, and the second run overwrites info, so the 0
  // comes from the new machine.
  rig_.boot(test_support::without_fpu());
  run([&] { info = rt_system_info(); });
  EXPECT_EQ(info.coprocessor, 0);
}

}  // namespace
}  // namespace rt16_test
