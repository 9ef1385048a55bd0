/*
 * Holds the BIOS clock, interrupt 1Ah and the tick count in the BIOS data area, to a host time
 * that the tests set by hand in microseconds. A test builds a Rig, writes rig.host.now, then reads
 * the time back through the interrupt, through memory or through both. Host time has to be in
 * place before the call whose answer depends on it.
 */
#include "platform/bios_clock.h"

#include <gtest/gtest.h>

#include "platform/bios_data_area.h"
#include "tests/support/rig.h"

using test_support::Rig;

namespace {

constexpr uint64_t kSecond = 1000000;

struct ClockCase {
  uint64_t us;
  uint8_t hours, minutes, seconds;  // BCD
};

TEST(BiosClock, RealTimeClockInBcdFollowsHostTime) {
  // Fractions are dropped, so 59.999999 s still reads 59. 3723 s is 1 h 2 min 3 s, and 86410 s has
  // passed midnight and reads 00:00:10.
  const ClockCase cases[] = {
      {0, 0x00, 0x00, 0x00},
      {kSecond * 3 / 2, 0x00, 0x00, 0x01},
      {59 * kSecond + 999999, 0x00, 0x00, 0x59},
      {3723 * kSecond, 0x01, 0x02, 0x03},
      {86399 * kSecond, 0x23, 0x59, 0x59},
      {86400 * kSecond + 10 * kSecond, 0x00, 0x00, 0x10},
  };
  for (const ClockCase& c : cases) {
    Rig rig;
    rig.host.now = c.us;
    pc::Regs in;
    in.ax = 0x0200;
    // Carry goes in set, so finding it clear afterwards proves that the service cleared it.
    in.set_carry(true);
    const pc::Regs r = rig.call(0x1A, in);
    EXPECT_FALSE(r.carry()) << c.us;
    EXPECT_EQ(r.ch(), c.hours) << c.us;
    EXPECT_EQ(r.cl(), c.minutes) << c.us;
    EXPECT_EQ(r.dh(), c.seconds) << c.us;
  }
}

TEST(BiosClock, TicksRunAt18Point2HzInServiceAndDataArea) {
  // The rate is 1193182 / 65536, about 18.2065 Hz, rounded down: 3600 s makes 65543.4 ticks and so
  // 65543.
  const std::pair<uint64_t, uint32_t> cases[] = {
      {0, 0}, {kSecond, 18}, {10 * kSecond, 182}, {3600 * kSecond, 65543}, {86399 * kSecond, 1573024}};
  for (auto [us, ticks] : cases) {
    Rig rig;
    rig.host.now = us;
    const pc::Regs r = rig.call_ax(0x1A, 0x0000);
    EXPECT_EQ((static_cast<uint32_t>(r.cx) << 16) | r.dx, ticks) << us;
    EXPECT_EQ(rig.memory().read32(pc::bda::kTicks), ticks) << us;
    EXPECT_EQ(rig.memory().read8(pc::bda::kTicks + 1), static_cast<uint8_t>(ticks >> 8)) << us;
    // A word read that starts just below the count still sees it.
    EXPECT_EQ(rig.memory().read16(pc::bda::kTicks - 1) >> 8, ticks & 0xFF) << us;
  }
}

TEST(BiosClock, MidnightWrapsTheCountAndSetsTheFlagOnce) {
  Rig rig;
  rig.host.now = 86400 * kSecond + kSecond;
  // Reading the flag from memory leaves it set; the first function 00h returns it in AL and clears
  // it, so the second returns 0.
  EXPECT_EQ(rig.memory().read8(pc::bda::kMidnight), 1);
  pc::Regs r = rig.call_ax(0x1A, 0x0000);
  EXPECT_EQ(r.al(), 1);
  const uint32_t ticks = (static_cast<uint32_t>(r.cx) << 16) | r.dx;
  EXPECT_LT(ticks, 40u);
  EXPECT_EQ(rig.call_ax(0x1A, 0x0000).al(), 0);
  EXPECT_EQ(rig.memory().read8(pc::bda::kMidnight), 0);
}

TEST(BiosClock, SettingTheCountMovesItFromThere) {
  Rig rig;
  rig.host.now = 5 * kSecond;
  pc::Regs in;
  in.ax = 0x0100;
  in.cx = 0x0001;
  in.dx = 0x0000;
  rig.call(0x1A, in);
  rig.host.now += kSecond;
  const pc::Regs r = rig.call_ax(0x1A, 0x0000);
  const uint32_t ticks = (static_cast<uint32_t>(r.cx) << 16) | r.dx;
  // One second is about 18.2 ticks, so the count moves by 18 or 19 depending on where between two
  // ticks it was set.
  EXPECT_GE(ticks, 0x10000u + 18);
  EXPECT_LE(ticks, 0x10000u + 19);
  rig.memory().write32(pc::bda::kTicks, 100);
  EXPECT_EQ(rig.memory().read32(pc::bda::kTicks), 100u);
}

TEST(BiosClock, BusyPollingTheDataAreaCountEnds) {
  Rig rig;
  const uint8_t start = rig.memory().read8(pc::bda::kTicks);
  // The test does not move host time, so the polling itself must let the count advance; the bound
  // turns an endless wait into a failure.
  int reads = 1;
  while (rig.memory().read8(pc::bda::kTicks) == start && reads < 1000000) ++reads;
  EXPECT_LT(reads, 1000000);
}

TEST(BiosClock, DateStartsIn1980AndCanBeSet) {
  Rig rig;
  rig.host.now = 31 * 86400 * kSecond;
  pc::Regs r = rig.call_ax(0x1A, 0x0400);
  EXPECT_EQ(r.cx, 0x1980);
  EXPECT_EQ(r.dx, 0x0201);
  pc::Regs set;
  set.ax = 0x0500;
  set.cx = 0x2024;
  set.dx = 0x0229;
  EXPECT_FALSE(rig.call(0x1A, set).carry());
  // 2024 is a leap year, so 29 February is taken and the 30th refused. The refusal must leave the
  // date alone: a day later it is 1 March.
  set.dx = 0x0230;
  EXPECT_TRUE(rig.call(0x1A, set).carry());
  rig.host.now += 86400 * kSecond;
  r = rig.call_ax(0x1A, 0x0400);
  EXPECT_EQ(r.cx, 0x2024);
  EXPECT_EQ(r.dx, 0x0301);
}

}  // namespace
