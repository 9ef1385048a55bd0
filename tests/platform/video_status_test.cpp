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

// Between retraces each of the 525 lines (1e6 / 31500 us) is blanked for
// its last fifth; bit 0 of 3DAh shows it. The line starting at 2000 us
// (2000 * 31500 is a whole number of millions) blanks from 2025.4 us on.
TEST(DisplayTiming, EachLineIsBlankedForItsLastFifth) {
  struct Case {
    uint64_t us;
    bool blanking;
  };
  const Case cases[] = {
      {2000, false}, {2010, false}, {2019, false}, {2020, false}, {2025, false},
      {2026, true},  {2031, true},  {2032, false}, {2057, false}, {2058, true},
  };
  for (const Case& c : cases) {
    const pc::DisplayTiming t = pc::display_timing(c.us);
    EXPECT_FALSE(t.vertical_retrace) << c.us;
    EXPECT_EQ(t.blanking, c.blanking) << c.us;
    VideoRig rig;
    rig.host.now = c.us;
    EXPECT_EQ(rig.machine.in8(0x3DA) & 0x09, c.blanking ? 0x01 : 0x00) << c.us;
  }
  // Over a whole period outside the retrace, a fifth of the time.
  int blanked = 0, samples = 0;
  for (uint64_t us = 700; us < 16600; ++us, ++samples) blanked += pc::display_timing(us).blanking ? 1 : 0;
  EXPECT_NEAR(static_cast<double>(blanked) / samples, 0.2, 0.01);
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
