// torus_wire as a whole on the emulated PC: pacing by the retrace, the key
// that ends it, and what the first frame shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/pc.h"
#include "platform/vga_status.h"
#include "programs/catalog.h"
#include "tests/support/test_rig.h"

namespace {

// Presses a key as retrace press_at begins; keeps the screen of retrace 2
// and the time each retrace began.
class WireProgramTest : public ::testing::Test {
 protected:
  int run_until_key_at(int press_at) {
    rig_.at_every(pc::FrameKind::Retrace, [&](int) { retrace_times_.push_back(rig_.host.now); });
    rig_.at(pc::FrameKind::Retrace, 2, [&] { first_frame_ = rig_.screen(); });
    rig_.at(pc::FrameKind::Retrace, press_at, [&] { rig_.press(0x39, ' '); });
    return rig_.run_program(torus_wire);
  }

  test_support::TestRig rig_;
  test_support::TestHost& host_ = rig_.host;
  pc::Screen first_frame_;
  std::vector<uint64_t> retrace_times_;
};

TEST_F(WireProgramTest, AKeyEndsItAfterTheFrameAndIsDiscarded) {
  const int code = run_until_key_at(21);
  EXPECT_EQ(code, 0);
  pc::Machine& m = rig_.machine();
  EXPECT_EQ(m.memory().read8(0x449), 3);  // back in text mode
  pc::Regs r;
  r.ax = 0x0100;
  m.interrupt(0x16, r);
  EXPECT_TRUE(r.zero());  // the keystroke did not stay for the command line
  EXPECT_EQ(host_.console, "");
  // Retrace 1 is the one under way at power-on, which the first wait sees
  // at once; frame k waits until retrace 2k + 1. The key pressed as
  // retrace 21 begins is seen by frame 11, which waits for no more.
  EXPECT_EQ(host_.retrace_frames, 21);
}

TEST_F(WireProgramTest, FramesFollowTheRetraceTiming) {
  run_until_key_at(40);
  ASSERT_GE(retrace_times_.size(), 40u);
  // From the first retrace that begins while the program polls.
  for (size_t k = 2; k < retrace_times_.size(); ++k) {
    const uint64_t gap = retrace_times_[k] - retrace_times_[k - 1];
    EXPECT_NEAR(static_cast<double>(gap), 1e6 / 60, 4.0) << k;  // one refresh period, polled in 2 us reads
  }
}

// A host that takes longer than two refresh periods to show each retrace
// frame (a slow machine, in a window); a key is pressed as retrace 30
// begins, and the machine switched off at retrace 300.
TEST(WireOnASlowHost, ItStillTurnsAndEndsOnTheKey) {
  test_support::TestRig rig;
  rig.host.clock_step_us = 1;
  std::set<uint64_t> pictures;  // hashes of the pictures shown
  rig.at_every(pc::FrameKind::Retrace, [&](int) {
    pictures.insert(rig.screen_hash());
    rig.host.now += 40000;
  });
  rig.at(pc::FrameKind::Retrace, 30, [&] { rig.press(0x39, ' '); });
  rig.at(pc::FrameKind::Retrace, 300, [] { throw pc::PowerOff{99}; });
  const int code = rig.run_program(torus_wire);
  EXPECT_EQ(code, 0);
  // Two retraces a frame (and the one under way at power-on), each frame a
  // new turn of the grid.
  EXPECT_LE(rig.host.retrace_frames, 32);
  EXPECT_GE(pictures.size() * 2 + 1, static_cast<size_t>(rig.host.retrace_frames));
  EXPECT_LE(static_cast<uint64_t>(rig.host.retrace_frames), pc::display_timing(rig.host.now).period + 1);
}

TEST_F(WireProgramTest, FirstFrameShowsTheGridAlongItsAxis) {
  run_until_key_at(3);
  const pc::Screen& s = first_frame_;
  ASSERT_EQ(s.width, 640);
  ASSERT_EQ(s.height, 480);
  std::set<int> colours;
  int min_x = 640, max_x = 0, min_y = 480, max_y = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t p = s.pixels[static_cast<size_t>(y * 640 + x)];
      colours.insert(p);
      if (p == 0) continue;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  EXPECT_EQ(colours, (std::set<int>{0, 3}));  // cyan lines on black
  EXPECT_EQ(max_x, 520);                      // the outermost ring's corner on the x axis
  EXPECT_GE(min_x, 120);
  EXPECT_GE(min_y, 40);
  EXPECT_LE(max_y, 440);
  // The corners on the positive x axis: the seven rings and the radial line
  // between them on row 240.
  for (int radius : {200, 191, 167, 134, 98, 68, 52}) EXPECT_EQ(s.pixels[static_cast<size_t>(240 * 640 + 320 + radius)], 3) << radius;
  for (int x = 372; x <= 520; ++x) EXPECT_EQ(s.pixels[static_cast<size_t>(240 * 640 + x)], 3) << x;
  EXPECT_EQ(s.pixels[static_cast<size_t>(240 * 640 + 320)], 0);  // the hole
}

}  // namespace
