// The 32-bit build's own start-up and end of a run; what both widths do
// alike is checked once for each in tests/rtio/startup_test.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "platform/machine.h"
#include "rtlib/core_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"

namespace rt_test {
namespace {

using StartupTest = ProgramTest;

// A run's state ends with it: the real flags it left are not seen by the
// core's steps called outside a program afterwards.
TEST_F(StartupTest, ARunsRealFlagsEndWithIt) {
  EXPECT_EQ(run([] {
              // The product would be 1e600, beyond the largest double of about 1.8e308, so the
              // overflow flag is certain to be set before the run ends.
              rt_real_mul(1e300, 1e300);
              EXPECT_EQ(rt_real_flags(), kRealOverflow);
            }),
            0);
  EXPECT_EQ(rt_real_flags(), 0);
  EXPECT_EQ(rt_real_to_int(2.5), 2);
  EXPECT_EQ(rt_sqrt(4.0), 2.0);
}

TEST_F(StartupTest, TrappedErrorIsTakenOnceAndNotReported) {
  EXPECT_EQ(run([] {
              rt_set_error_trap(0);
              EXPECT_EQ(rt_open_file("NO_SUCH.FIL"_rt, 0), 0xFFFF);
              // Taking the error also clears it, so the second call gives 0 and nothing is left
              // pending for the end of the run to report.
              EXPECT_EQ(rt_take_error(), 3);
              EXPECT_EQ(rt_take_error(), 0);
            }),
            0);
  EXPECT_EQ(host_.console, "");
}

TEST_F(StartupTest, UntakenErrorIsReportedAtTheNormalEnd) {
  // The trap keeps the raised error from ending the block at once. The block then returns normally
  // with 10 still pending, and that becomes both the exit code and the report.
  EXPECT_EQ(run_any([] {
              rt_set_error_trap(0);
              rt_raise_error(10);
            }),
            10);
  EXPECT_EQ(host_.console, report(10, ": SQRT < 0.0"));
}

TEST_F(StartupTest, RestartRunsTheMainBlockAgainWithTheStackReset) {
  // Both vectors live outside the program block, so they survive each restart and collect one
  // entry per pass.
  std::vector<int32_t> restarted;
  std::vector<Address> tops;
  EXPECT_EQ(run([&] {
              restarted.push_back(rt_restarted());
              tops.push_back(rt_get_top());
              EXPECT_EQ(rt_get_top(), rt_internal::stack_base());
              // Moves the top of the stack, so the next pass sees the same top only if the restart
              // really resets it.
              rt_alloc_bytes(1000);
              // The size is 1, 2 and 3 on successive passes: the first two restart and the third
              // falls through to a normal end.
              if (restarted.size() < 3) rt_restart();
            }),
            0);
  EXPECT_EQ(restarted, (std::vector<int32_t>{0, -1, -1}));
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_EQ(tops[1], tops[0]);
  EXPECT_EQ(tops[2], tops[0]);
  // A later run starts without the restart flag.
  run([&] { EXPECT_EQ(rt_restarted(), 0); });
}

TEST_F(StartupTest, WithoutCoprocessorTheProgramNeverRuns) {
  pc::MachineConfig config;
  config.fpu = false;
  equip(config);
  bool ran = false;
  // The exit code is 0 even though the block is skipped, so only the ran flag and the console text
  // show the refusal.
  EXPECT_EQ(run([&] { ran = true; }), 0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(host_.console, "This program requires a math coprocessor.\r\n ");
}

TEST_F(StartupTest, RefusedMemoryBlockReportsErrorTwoBeforeTheProgram) {
  pc::MachineConfig config;
  config.extended_memory_bytes = 0;
  equip(config);
  bool ran = false;
  EXPECT_EQ(run_any([&] { ran = true; }), 2);
  EXPECT_FALSE(ran);
  EXPECT_EQ(host_.console, report(2, ": OUT OF MEMORY"));
}

TEST_F(StartupTest, ReportLeavesGraphicsModeForTextMode3) {
  EXPECT_EQ(run_any([] {
              rt_set_video_mode(0x101);
              rt_raise_error(9);
            }),
            9);
  // Byte 0x449 of the BIOS data area holds the current video mode.
  EXPECT_EQ(machine().memory().read8(0x449), 3);
  EXPECT_EQ(host_.console, report(9, ": FIX OVERFLOW"));
}

// Status of timer channel 0 through the read-back command: its mode.
int timer0_mode(pc::Machine& m) {
  m.out8(0x43, 0xE2);  // read-back, status only, counter 0
  // Bits 1 to 3 of the status byte hold the counter's mode: a status of 0x34 gives 2, and 0x36
  // gives 3.
  return (m.in8(0x40) >> 1) & 7;
}

TEST_F(StartupTest, ExitSequenceUndoesEveryHook) {
  pc::Machine& m = machine();
  pc::Regs32 before;
  before.eax = 0x0204;  // divide vector
  m.host_call(before);
  // A real-mode vector is four bytes, offset first and then segment, so vector 0x23 lies at 0x8C
  // and 0x8E.
  const uint16_t old_23_offset = m.memory().read16(0x23 * 4);
  const uint16_t old_23_segment = m.memory().read16(0x23 * 4 + 2);

  EXPECT_EQ(run_any([&] {
              EXPECT_EQ(timer0_mode(m), 2);
              pc::Regs32 during;
              during.eax = 0x0204;
              m.host_call(during);
              EXPECT_NE(during.edx, before.edx);  // the library's handler is in place
              rt_set_break_handling(true);
              // Ends the run through an error rather than a normal return, so the checks below
              // cover the hooks being undone on that path.
              rt_raise_error(7);
            }),
            7);

  EXPECT_EQ(timer0_mode(m), 3);
  pc::Regs32 after;
  after.eax = 0x0204;
  m.host_call(after);
  // The handler comes back as a selector in CX and an offset in EDX, so the upper half of ECX is
  // left out of the comparison.
  EXPECT_EQ(after.ecx & 0xFFFF, before.ecx & 0xFFFF);
  EXPECT_EQ(after.edx, before.edx);
  EXPECT_EQ(m.memory().read16(0x23 * 4), old_23_offset);
  EXPECT_EQ(m.memory().read16(0x23 * 4 + 2), old_23_segment);
  // The memory block went back: a second program gets it again.
  Address first_base = 0;
  run([&] { first_base = rt_get_top(); });
  // Starts out different from first_base, so the comparison fails if neither block runs.
  Address second_base = 1;
  run([&] { second_base = rt_get_top(); });
  EXPECT_EQ(first_base, second_base);
}

TEST_F(StartupTest, DivisionFaultsRaiseErrorOne) {
  EXPECT_EQ(run_any([] { rt_div(1, 0); }), 1);
  EXPECT_EQ(host_.console, report(1, ": DIV BY 0"));

  struct Case {
    int32_t dividend, divisor, quotient, remainder;
    bool faults;
  };
  // Division truncates toward zero and the remainder takes the dividend's sign: -7 / 2 is -3 with
  // -1 left over. INT32_MIN / -1 would be 2147483648, one more than an int32_t holds, so it faults
  // like a zero divisor.
  const std::vector<Case> cases = {{7, 0, 0x7FFFFFFF, 0, true},
                                   {-7, 0, 0x7FFFFFFF, 0, true},
                                   {INT32_MIN, -1, 0x7FFFFFFF, 0, true},
                                   {-7, 2, -3, -1, false},
                                   {7, -2, -3, 1, false},
                                   {INT32_MIN, 1, INT32_MIN, 0, false},
                                   {INT32_MIN, 2, -1073741824, 0, false}};
  EXPECT_EQ(run([&] {
              rt_set_error_trap(0);
              for (const Case& c : cases) {
                EXPECT_EQ(rt_div(c.dividend, c.divisor), c.quotient) << c.dividend << "/" << c.divisor;
                // Taken after every operation, so that an error from the division cannot be
                // mistaken for one from the remainder.
                EXPECT_EQ(rt_take_error(), c.faults ? 1 : 0);
                EXPECT_EQ(rt_mod(c.dividend, c.divisor), c.remainder) << c.dividend << "%" << c.divisor;
                EXPECT_EQ(rt_take_error(), c.faults ? 1 : 0);
              }
            }),
            0);
}

TEST_F(StartupTest, ProgramsOwnTerminateEndsTheRunWithItsCode) {
  EXPECT_EQ(run_any([] {
              RegisterBlock* r = rt_register_block();
              // AH = 4Ch is the DOS terminate function and AL = 2Ah is the exit code it passes on.
              r->ax = 0x4C2A;
              rt_interrupt(0x21);
              ADD_FAILURE() << "DOS terminate returned";
            }),
            0x2A);
}

TEST_F(StartupTest, PowerOffPassesThrough) {
  EXPECT_THROW(rt_run(machine(), [] { throw pc::PowerOff{5}; }), pc::PowerOff);
  // The library runs the next machine normally.
  equip(pc::MachineConfig{});
  EXPECT_EQ(run([] {}), 0);
}

}  // namespace
}  // namespace rt_test
