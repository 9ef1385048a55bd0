// Input status 1 when the host holds the machine across a whole retrace.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/vga_status.h"
#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

constexpr uint64_t kPeriod = 16667;  // rounded up: n * kPeriod is inside retrace n

TEST(RetraceStall, ARetraceBetweenTwoReadsShowsInTheSecondOnce) {
  VideoRig rig;
  rig.host.now = 100;  // inside the retrace of period 0
  EXPECT_NE(rig.machine.in8(0x3DA) & 0x08, 0);
  EXPECT_EQ(rig.host.retrace_frames, 1);
  rig.host.now = 5000;
  EXPECT_EQ(rig.machine.in8(0x3DA) & 0x08, 0);
  rig.host.now = 16667 + 2000;  // period 1's retrace came and went unread
  EXPECT_NE(rig.machine.in8(0x3DA) & 0x08, 0);
  EXPECT_EQ(rig.host.retrace_frames, 2);
  EXPECT_EQ(rig.machine.in8(0x3DA) & 0x08, 0);  // once only
  rig.host.now = 5 * 16667 + 5000;               // several periods: one retrace
  EXPECT_NE(rig.machine.in8(0x3DA) & 0x08, 0);
  EXPECT_EQ(rig.machine.in8(0x3DA) & 0x08, 0);
  EXPECT_EQ(rig.host.retrace_frames, 3);
}

// Clock jumps between reads, each read's bit and the retraces reported so
// far: a retrace is reported only after the bit was seen low, and the ones
// the host slept through while the bit was high are dropped.
TEST(RetraceStall, RetracesMissedWhileTheBitWasHighAreDropped) {
  struct Read {
    uint64_t now;
    bool high;
    int reported;
  };
  const Read reads[] = {
      {100, true, 1},                   // retrace 0
      {40 * kPeriod + 5000, false, 1},  // retraces 1 to 40 slept through: none owed
      {40 * kPeriod + 6000, false, 1},  // nor shown late
      {41 * kPeriod, true, 2},          // the next one in real time
      {90 * kPeriod + 200, true, 2},    // the bit was still high: retrace 90 shows, not as new
      {90 * kPeriod + 400, true, 2},
      {90 * kPeriod + 5000, false, 2},
      {91 * kPeriod + 300, true, 3},
      {91 * kPeriod + 300, true, 3},  // a clock that stands still: the same retrace
      {50 * kPeriod + 300, true, 3},  // one set back reports none again
      {50 * kPeriod + 5000, false, 3},
      {91 * kPeriod + 5000, false, 3},
      {92 * kPeriod + 5000, true, 4},  // passed between two reads, the first one low
  };
  VideoRig rig;
  for (const Read& r : reads) {
    rig.host.now = r.now;
    EXPECT_EQ((rig.machine.in8(0x3DA) & 0x08) != 0, r.high) << r.now;
    EXPECT_EQ(rig.host.retrace_frames, r.reported) << r.now;
  }
}

// torus_wire's wait, given up after max_reads; the bits read are kept.
bool wait_retrace(pc::Machine& m, std::vector<bool>& bits, int max_reads) {
  auto read = [&] {
    bits.push_back((m.in8(0x3DA) & 0x08) != 0);
    return bits.back();
  };
  int reads = 0;
  while (read())
    if (++reads > max_reads) return false;
  while (!read())
    if (++reads > max_reads) return false;
  return true;
}

TEST(RetraceStall, AWaitEndsHoweverLongTheHostTakesToShowAFrame) {
  for (uint64_t cost : {kPeriod / 2, kPeriod + 1000, 3 * kPeriod, 100 * kPeriod + 7000}) {
    // Every retrace frame takes this long (the picture shown on a slow machine).
    VideoRig rig;
    test_support::TestHost& host = rig.host;
    host.at_frame = [&host, cost](pc::FrameKind) { host.now += cost; };
    host.clock_step_us = 1;  // a real clock moves while the program polls
    pc::Machine& machine = rig.machine;
    host.now = 5000;
    std::vector<bool> bits;
    for (int k = 0; k < 20; ++k) ASSERT_TRUE(wait_retrace(machine, bits, 200000)) << cost << " wait " << k;
    // One retrace reported for every rise of the bit the program saw, and
    // never more than have begun.
    int rises = 0;
    for (size_t i = 0; i < bits.size(); ++i) rises += bits[i] && (i == 0 || !bits[i - 1]);
    EXPECT_EQ(host.retrace_frames, rises) << cost;
    EXPECT_LE(static_cast<uint64_t>(host.retrace_frames), pc::display_timing(host.now).period + 1) << cost;
  }
}

}  // namespace
