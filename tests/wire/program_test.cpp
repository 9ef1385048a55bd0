// torus_wire as a whole on the emulated PC: pacing by the retrace, the key
// that ends it, and what the first frame shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "platform/pc.h"
#include "platform/vga_status.h"
#include "programs/catalog.h"
#include "tests/support/test_host.h"

namespace {

// Presses a key as retrace press_at begins; keeps the screen of retrace 2.
class KeyAtRetrace : public test_support::TestHost {
 public:
  void frame(pc::Machine& machine, pc::FrameKind kind) override {
    TestHost::frame(machine, kind);
    if (kind != pc::FrameKind::Retrace) return;
    retrace_times.push_back(now);
    if (retrace_frames == 2) pc->render(first_frame, false);
    if (retrace_frames == press_at) pc->push_key(0x39, ' ');
  }
  pc::PC* pc = nullptr;
  int press_at = 0;
  pc::Screen first_frame;
  std::vector<uint64_t> retrace_times;
};

class WireProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.pc = pc_.get(); }
  KeyAtRetrace host_;
  std::unique_ptr<pc::PC> pc_ = std::make_unique<pc::PC>(pc::MachineConfig{}, host_);
};

TEST_F(WireProgramTest, AKeyEndsItAfterTheFrameAndIsDiscarded) {
  host_.press_at = 21;
  const int code = torus_wire(pc_->machine());
  EXPECT_EQ(code, 0);
  pc::Machine& m = pc_->machine();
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
  host_.press_at = 40;
  torus_wire(pc_->machine());
  ASSERT_GE(host_.retrace_times.size(), 40u);
  // From the first retrace that begins while the program polls.
  for (size_t k = 2; k < host_.retrace_times.size(); ++k) {
    const uint64_t gap = host_.retrace_times[k] - host_.retrace_times[k - 1];
    EXPECT_NEAR(static_cast<double>(gap), 1e6 / 60, 4.0) << k;  // one refresh period, polled in 2 us reads
  }
}

// A host that takes longer than two refresh periods to show each retrace
// frame (a slow machine, in a window); it presses a key as retrace 30
// begins and gives up at retrace 300.
class SlowRetraceFrames : public test_support::TestHost {
 public:
  void frame(pc::Machine& machine, pc::FrameKind kind) override {
    TestHost::frame(machine, kind);
    if (kind != pc::FrameKind::Retrace) return;
    pc::Screen screen;
    pc->render(screen, false);
    pictures.insert(std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(screen.pixels.data()), screen.pixels.size())));
    if (retrace_frames == 30) pc->push_key(0x39, ' ');
    if (retrace_frames == 300) throw pc::PowerOff{99};
    now += 40000;
  }
  pc::PC* pc = nullptr;
  std::set<size_t> pictures;  // hashes of the pictures shown
};

TEST(WireOnASlowHost, ItStillTurnsAndEndsOnTheKey) {
  SlowRetraceFrames host;
  host.clock_step_us = 1;
  pc::PC pc(pc::MachineConfig{}, host);
  host.pc = &pc;
  int code = -1;
  try {
    code = torus_wire(pc.machine());
  } catch (const pc::PowerOff& off) {
    code = off.exit_code;
  }
  EXPECT_EQ(code, 0);
  // Two retraces a frame (and the one under way at power-on), each frame a
  // new turn of the grid.
  EXPECT_LE(host.retrace_frames, 32);
  EXPECT_GE(host.pictures.size() * 2 + 1, static_cast<size_t>(host.retrace_frames));
  EXPECT_LE(static_cast<uint64_t>(host.retrace_frames), pc::display_timing(host.now).period + 1);
}

TEST_F(WireProgramTest, FirstFrameShowsTheGridAlongItsAxis) {
  host_.press_at = 3;
  torus_wire(pc_->machine());
  const pc::Screen& s = host_.first_frame;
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
