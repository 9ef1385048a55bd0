// The table-driven planar picture against the plain bit-by-bit one, on
// random planes, in every planar mode and at start addresses that wrap.
#include <gtest/gtest.h>

#include <random>

#include "platform/machine.h"
#include "platform/video_hardware.h"
#include "platform/video_render.h"
#include "tests/support/test_host.h"

namespace {

struct PlanarRender : ::testing::Test {
  PlanarRender() : machine(pc::MachineConfig{}, host), hw(machine) {}

  void fill_random_planes() {
    for (auto& plane : hw.memory.planes())
      for (uint8_t& b : plane) b = static_cast<uint8_t>(random() & 0xFF);
  }

  test_support::TestHost host;
  pc::Machine machine;
  pc::VideoHardware hw;
  std::mt19937 random{19};
};

TEST_F(PlanarRender, TableMatchesThePlainLoopInEveryPlanarModeAndStart) {
  for (uint16_t number : {0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12}) {
    const pc::VideoMode* mode = pc::find_mode(number);
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->scan_out, pc::ScanOut::Planar);
    pc::set_video_mode(hw, *mode, false);
    fill_random_planes();
    // Each page's start, the last one's rows running off the planes' end,
    // and starts that are not a whole row or wrap within the first row.
    std::vector<uint32_t> starts;
    for (uint32_t page = 0; page < mode->pages; ++page) starts.push_back(page * mode->page_bytes);
    for (uint32_t s : {1u, 0x7FFFu, 0xFFF0u, 0xFFFFu, static_cast<uint32_t>(random() & 0xFFFF)})
      starts.push_back(s);
    for (uint32_t start : starts) {
      SCOPED_TRACE(testing::Message() << "mode " << std::hex << number << " start " << start);
      hw.set_bda16(pc::kBdaPageOffset, static_cast<uint16_t>(start));
      pc::Screen table, plain;
      table.pixels.assign(7, 0xEE);  // a stale picture of another size
      pc::render_planar(hw, table);
      pc::render_planar_plain(hw, plain);
      ASSERT_EQ(table.width, mode->width);
      ASSERT_EQ(table.height, mode->height);
      ASSERT_EQ(table.pixels.size(), plain.pixels.size());
      EXPECT_TRUE(table.pixels == plain.pixels);
    }
  }
}

// Edge bytes spread bit 7 to the left pixel, and each plane to its own bit;
// mode 11h shows plane 0 alone.
TEST_F(PlanarRender, PlaneBitsLandOnTheirPixelAndBit) {
  pc::set_video_mode(hw, *pc::find_mode(0x12), false);
  auto& planes = hw.memory.planes();
  planes[0][0] = 0x80;
  planes[1][0] = 0x81;
  planes[2][1] = 0x01;
  planes[3][1] = 0xFF;
  pc::Screen s;
  pc::render_planar(hw, s);
  EXPECT_EQ(s.pixels[0], 0x03);
  EXPECT_EQ(s.pixels[7], 0x02);
  EXPECT_EQ(s.pixels[8], 0x08);
  EXPECT_EQ(s.pixels[15], 0x0C);
  EXPECT_EQ(s.pixels[1], 0x00);
  pc::set_video_mode(hw, *pc::find_mode(0x11), true);
  pc::render_planar(hw, s);
  EXPECT_EQ(s.pixels[0], 0x01);
  EXPECT_EQ(s.pixels[7], 0x00);
  EXPECT_EQ(s.pixels[15], 0x00);
}

}  // namespace
