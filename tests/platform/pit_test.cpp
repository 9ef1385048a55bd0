#include <gtest/gtest.h>

#include "tests/support/rig.h"

using test_support::Rig;

namespace {

uint16_t latch_and_read(pc::Machine& m, uint8_t counter) {
  m.out8(0x43, static_cast<uint8_t>(counter << 6));
  const uint8_t low = m.in8(static_cast<uint16_t>(0x40 + counter));
  const uint8_t high = m.in8(static_cast<uint16_t>(0x40 + counter));
  return static_cast<uint16_t>(low | (high << 8));
}

TEST(Pit, LatchedCountFallsAt1193182Hz) {
  Rig rig;
  pc::Machine& m = rig.machine();
  m.out8(0x43, 0x34);  // counter 0, low then high, mode 2
  m.out8(0x40, 0xFF);
  m.out8(0x40, 0xFF);
  rig.host.now += 100;
  // The latch command moves virtual time on by 1 us: 101 us = 120 counts.
  EXPECT_EQ(latch_and_read(m, 0), 65535 - 120);
  rig.host.now += 10000;  // 10102 us in all: 12053 counts
  EXPECT_EQ(latch_and_read(m, 0), 65535 - 12053);
  rig.host.now += 60000;  // 70103 us: 83645 counts, past one period of 65535
  EXPECT_EQ(latch_and_read(m, 0), 65535 - (83645 - 65535));
}

TEST(Pit, LatchHoldsTheValueUntilRead) {
  Rig rig;
  pc::Machine& m = rig.machine();
  m.out8(0x43, 0x34);
  m.out8(0x40, 0x00);
  m.out8(0x40, 0x10);  // 4096
  m.out8(0x43, 0x00);
  rig.host.now += 500;
  const uint8_t low = m.in8(0x40);
  const uint8_t high = m.in8(0x40);
  EXPECT_EQ(low | (high << 8), 4096 - 1);  // 1 us of the latch itself
}

TEST(Pit, SpeakerSoundsOnlyWithGateAndDataOn) {
  Rig rig;
  pc::Machine& m = rig.machine();
  rig.host.tones.clear();
  m.out8(0x43, 0xB6);  // counter 2, square wave
  m.out8(0x42, 0xA9);
  m.out8(0x42, 0x04);  // 1193
  EXPECT_TRUE(rig.host.tones.empty());
  m.out8(0x61, m.in8(0x61) | 0x01);  // gate only
  EXPECT_TRUE(rig.host.tones.empty());
  m.out8(0x61, m.in8(0x61) | 0x03);
  ASSERT_EQ(rig.host.tones.size(), 1u);
  EXPECT_NEAR(rig.host.tones.back(), 1193182.0 / 1193, 1e-9);
  m.out8(0x43, 0xB6);  // a new divisor while sounding: silent until it is complete
  m.out8(0x42, 0x00);
  m.out8(0x42, 0x00);  // 0 = 65536
  ASSERT_EQ(rig.host.tones.size(), 3u);
  EXPECT_EQ(rig.host.tones[1], 0.0);
  EXPECT_NEAR(rig.host.tones[2], 1193182.0 / 65536, 1e-9);
  m.out8(0x61, m.in8(0x61) & 0xFC);
  ASSERT_EQ(rig.host.tones.size(), 4u);
  EXPECT_EQ(rig.host.tones.back(), 0.0);
}

TEST(Pit, ReadBackReportsModeAndAccess) {
  Rig rig;
  pc::Machine& m = rig.machine();
  m.out8(0x43, 0x34);
  m.out8(0x40, 0xFF);
  m.out8(0x40, 0xFF);
  m.out8(0x43, 0xE2);  // read-back: status only, counter 0
  EXPECT_EQ(m.in8(0x40) & 0x3F, 0x34);
}

}  // namespace
