// Input status 1 when the host holds the machine across a whole retrace.
#include <gtest/gtest.h>

#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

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

}  // namespace
