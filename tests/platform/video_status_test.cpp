// Input status 1 (3DAh): the 60 Hz vertical retrace on a virtual clock.
#include <gtest/gtest.h>

#include <vector>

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

TEST(DisplayTiming, NextRetraceEdgeIsWhereTheSignalFirstChanges) {
  std::vector<uint64_t> times = {0,     1,     634,   635,   16666,  16667,
                                 17301, 17302, 33333, 33334, 999999, 3600000000ull};
  for (uint64_t n = 0; n < 40; ++n) times.push_back(n * 7919 * 13 + n % 3);
  for (const uint64_t now : times) {
    const bool retrace = pc::display_timing(now).vertical_retrace;
    uint64_t edge = now + 1;
    while (pc::display_timing(edge).vertical_retrace == retrace) ++edge;
    EXPECT_EQ(pc::next_retrace_edge_us(now), edge) << now;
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

// A host that sleeps to each hint instead of polling: the same retraces,
// each seen by its first read, in a few reads a wait.
TEST(RetraceStatus, AHostSleepingUntilTheBitCanChangeSeesEveryRetraceAtItsStart) {
  VideoRig rig;
  rig.host.sleeps_to_steady = true;
  rig.host.now = 5000;
  for (uint64_t n = 1; n <= 5; ++n) {
    const int hints = rig.host.steady_hints;
    wait_retrace(rig);
    // Seen by the read at its start, which says high until its end, and
    // the host slept on to there.
    const uint64_t start = (n * 1000000 + 59) / 60;  // retrace n begins
    EXPECT_EQ(rig.host.retrace_frames, static_cast<int>(n));
    EXPECT_EQ(rig.host.steady_until, start + 635) << n;
    EXPECT_EQ(rig.host.now, start + 635) << n;
    EXPECT_LE(rig.host.steady_hints - hints, 3) << n;
  }
  EXPECT_EQ(rig.host.present_frames, 0);
}

// Late retraces show high once and go low at the next read: no hint
// may make a host sleep over that read.
TEST(RetraceStatus, ALateRetraceGivesNoHint) {
  VideoRig rig;
  rig.host.now = 5000;
  rig.machine.in8(0x3DA);
  rig.host.now = 16667 + 2000;  // retrace 1 came and went unread
  const int hints = rig.host.steady_hints;
  EXPECT_NE(rig.machine.in8(0x3DA) & 0x08, 0);
  EXPECT_EQ(rig.host.steady_hints, hints);
  EXPECT_EQ(rig.machine.in8(0x3DA) & 0x08, 0);
  EXPECT_EQ(rig.host.steady_until, 33334u);  // low until retrace 2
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
