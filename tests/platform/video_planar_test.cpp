// Mode 12h drawing through the graphics controller and sequencer ports.
#include <gtest/gtest.h>

#include <array>

#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;
constexpr uint32_t kA000 = 0xA0000;

struct Planar : ::testing::Test {
  void SetUp() override { rig.int10(0x0012); }

  // Plain writes of one byte per plane (write mode 0, set/reset off).
  void fill_planes(uint32_t offset, const std::array<uint8_t, 4>& bytes) {
    for (uint8_t k = 0; k < 4; ++k) {
      rig.seq(2, static_cast<uint8_t>(1u << k));
      rig.poke(kA000 + offset, bytes[k]);
    }
    rig.seq(2, 0x0F);
  }
  uint8_t plane_byte(uint8_t plane, uint32_t offset) {
    rig.gc(4, plane);
    const uint8_t v = rig.peek(kA000 + offset);
    rig.gc(4, 0);
    return v;
  }
  // The library's way to set the pixels of one byte: set/reset supplies the
  // colour, the bit mask selects the pixels, a read loads the latches.
  void draw_masked(uint32_t offset, uint8_t mask, uint8_t colour, bool xor_mode) {
    rig.gc(8, mask);
    rig.gc(3, xor_mode ? 0x18 : 0x00);
    rig.gc(0, colour);
    rig.gc(1, 0x0F);
    rig.seq(2, 0x0F);
    const uint8_t latch = rig.peek(kA000 + offset);
    rig.poke(kA000 + offset, latch);
    rig.gc(8, 0xFF);
    rig.gc(3, 0x00);
    rig.gc(1, 0x00);
  }
  // Horizontal line x = 3..12 on row y: bits 4..0 of byte 80y, 7..3 of 80y + 1.
  void line_3_to_12(uint32_t y, uint8_t colour, bool xor_mode) {
    draw_masked(80 * y, 0x1F, colour, xor_mode);
    draw_masked(80 * y + 1, 0xF8, colour, xor_mode);
  }

  VideoRig rig;
};

constexpr std::array<uint8_t, 4> kBackground = {0xA5, 0x3C, 0xF0, 0x5A};

TEST_F(Planar, HorizontalLineChangesOnlyItsBitsInEachPlane) {
  const uint32_t y = 100;
  for (uint32_t off = 80 * y - 1; off <= 80 * y + 2; ++off) fill_planes(off, kBackground);
  for (uint8_t colour : {0x00, 0x03, 0x0C, 0x0F}) {
    line_3_to_12(y, colour, false);
    for (uint8_t k = 0; k < 4; ++k) {
      const bool on = (colour >> k & 1) != 0;
      SCOPED_TRACE(testing::Message() << "colour " << int(colour) << " plane " << int(k));
      EXPECT_EQ(plane_byte(k, 80 * y - 1), kBackground[k]);
      EXPECT_EQ(plane_byte(k, 80 * y), (kBackground[k] & 0xE0) | (on ? 0x1F : 0));
      EXPECT_EQ(plane_byte(k, 80 * y + 1), (kBackground[k] & 0x07) | (on ? 0xF8 : 0));
      EXPECT_EQ(plane_byte(k, 80 * y + 2), kBackground[k]);
    }
  }
  // The picture shows the same: pixels 3..12 in colour 0Fh, 2 and 13 untouched.
  const pc::Screen s = rig.render();
  ASSERT_EQ(s.width, 640);
  ASSERT_EQ(s.height, 480);
  auto pixel = [&](int x) { return s.pixels[static_cast<size_t>(y * 640 + static_cast<uint32_t>(x))]; };
  for (int x = 3; x <= 12; ++x) EXPECT_EQ(pixel(x), 0x0F) << x;
  // Pixel 2 is bit 5 of byte 80y: planes A5h, 3Ch, F0h, 5Ah give 1, 1, 1, 0.
  EXPECT_EQ(pixel(2), 0x07);
}

TEST_F(Planar, XorLineTwiceRestoresTheScreen) {
  const uint32_t y = 7;
  fill_planes(80 * y, kBackground);
  fill_planes(80 * y + 1, kBackground);
  line_3_to_12(y, 0x03, true);
  EXPECT_EQ(plane_byte(0, 80 * y), kBackground[0] ^ 0x1F);
  EXPECT_EQ(plane_byte(1, 80 * y + 1), kBackground[1] ^ 0xF8);
  EXPECT_EQ(plane_byte(2, 80 * y), kBackground[2]);
  line_3_to_12(y, 0x03, true);
  for (uint8_t k = 0; k < 4; ++k) {
    EXPECT_EQ(plane_byte(k, 80 * y), kBackground[k]);
    EXPECT_EQ(plane_byte(k, 80 * y + 1), kBackground[k]);
  }
}

TEST_F(Planar, FunctionsCombineCpuDataWithTheLatches) {
  struct Case {
    uint8_t function, rotate;
    uint8_t (*expect)(uint8_t latch, uint8_t data);
  };
  const Case cases[] = {
      {0x00, 0, [](uint8_t, uint8_t d) { return d; }},
      {0x08, 0, [](uint8_t l, uint8_t d) { return static_cast<uint8_t>(l & d); }},
      {0x10, 0, [](uint8_t l, uint8_t d) { return static_cast<uint8_t>(l | d); }},
      {0x18, 0, [](uint8_t l, uint8_t d) { return static_cast<uint8_t>(l ^ d); }},
      {0x00, 4, [](uint8_t, uint8_t d) { return static_cast<uint8_t>(d >> 4 | d << 4); }},
  };
  for (const Case& c : cases) {
    fill_planes(0, kBackground);
    rig.gc(3, static_cast<uint8_t>(c.function | c.rotate));
    rig.gc(8, 0x3C);  // bits outside the mask keep the latch
    (void)rig.peek(kA000);
    rig.poke(kA000, 0x96);
    rig.gc(3, 0);
    rig.gc(8, 0xFF);
    for (uint8_t k = 0; k < 4; ++k) {
      const uint8_t latch = kBackground[k];
      const auto want = static_cast<uint8_t>((c.expect(latch, 0x96) & 0x3C) | (latch & ~0x3C));
      EXPECT_EQ(plane_byte(k, 0), want) << "function " << int(c.function) << " plane " << int(k);
    }
  }
}

TEST_F(Planar, WriteModeOneCopiesTheLatchesOfTheLastRead) {
  fill_planes(10, kBackground);
  rig.gc(5, 0x01);
  (void)rig.peek(kA000 + 10);
  rig.poke(kA000 + 500, 0x00);  // the CPU byte does not matter
  rig.gc(5, 0x00);
  for (uint8_t k = 0; k < 4; ++k) EXPECT_EQ(plane_byte(k, 500), kBackground[k]);
}

TEST_F(Planar, MapMaskLimitsWritesToItsPlanes) {
  fill_planes(0, {0, 0, 0, 0});
  rig.seq(2, 0x05);
  rig.poke(kA000, 0xFF);
  rig.seq(2, 0x0F);
  EXPECT_EQ(plane_byte(0, 0), 0xFF);
  EXPECT_EQ(plane_byte(1, 0), 0x00);
  EXPECT_EQ(plane_byte(2, 0), 0xFF);
  EXPECT_EQ(plane_byte(3, 0), 0x00);
}

}  // namespace
