// Input status 1 (3DAh): the 60 Hz vertical retrace on a virtual clock.
#include <gtest/gtest.h>

#include "platform/vga_status.h"
#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

TEST(DisplayTiming, RetraceBeginsEverySixtiethOfASecond) {
  struct Case {
    uint64_t us, period;
    bool retrace;
  };
  const Case cases[] = {
      {0, 0, true},        {634, 0, true},
      {635, 0, false},     {16666, 0, false},
      {16667, 1, true},    {33333, 1, false},
      {33334, 2, true},    {1000000, 60, true},
      {999999, 59, false}, {3600000000ull, 216000, true},
  };
  for (const Case& c : cases) {
    const pc::DisplayTiming t = pc::display_timing(c.us);
    EXPECT_EQ(t.period, c.period) << c.us;
    EXPECT_EQ(t.vertical_retrace, c.retrace) << c.us;
    if (c.retrace) {
      EXPECT_TRUE(t.blanking) << c.us;
    }
  }
}

// The wire program's wait: until bit 3 is 0, then until it is 1.
void wait_retrace(VideoRig& rig) {
  while (rig.machine.in8(0x3DA) & 0x08) {
  }
  while (!(rig.machine.in8(0x3DA) & 0x08)) {
  }
}

TEST(RetraceStatus, EveryReadMovesVirtualTimeOn) {
  VideoRig rig;
  rig.host.now = 1000;
  for (int i = 0; i < 10; ++i) rig.machine.in8(0x3DA);
  EXPECT_EQ(rig.host.now, 1020u);
}

TEST(RetraceStatus, TwoWaitsLastTwoPeriodsAndReportEachRetraceOnce) {
  VideoRig rig;
  rig.host.now = 5000;  // inside period 0, after its retrace
  // The read that sees the retrace is the one just before the last 2 us step.
  wait_retrace(rig);
  EXPECT_GE(rig.host.now - 2, 16667u);
  EXPECT_LT(rig.host.now - 2, 16667u + 2);
  EXPECT_EQ(rig.host.retrace_frames, 1);
  wait_retrace(rig);
  EXPECT_GE(rig.host.now - 2, 33334u);
  EXPECT_LT(rig.host.now - 2, 33334u + 2);
  EXPECT_EQ(rig.host.retrace_frames, 2);
  // Reads during the same retrace report nothing new.
  for (int i = 0; i < 100; ++i) rig.machine.in8(0x3DA);
  EXPECT_EQ(rig.host.retrace_frames, 2);
  // A frame's worth of polling later: one more.
  for (int i = 0; i < 9000; ++i) rig.machine.in8(0x3DA);
  EXPECT_EQ(rig.host.retrace_frames, 3);
  EXPECT_EQ(rig.host.present_frames, 0);
}

TEST(RetraceStatus, ReadingStatusResetsTheAttributeFlipFlop) {
  VideoRig rig;
  rig.machine.out8(0x3C0, 0x01);  // index 1; the next write would be data
  rig.machine.in8(0x3DA);         // back to "index"
  rig.machine.out8(0x3C0, 0x02);
  rig.machine.out8(0x3C0, 0x09);  // register 2 <- 9
  rig.machine.out8(0x3C0, 0x02);
  EXPECT_EQ(rig.machine.in8(0x3C1), 0x09);
}

}  // namespace
