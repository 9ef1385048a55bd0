// The DAC ports and the palette a mode set loads.
#include <gtest/gtest.h>

#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

// The tests write colours through port 3C8h (index) and 3C9h (values), and read them back with
// read_entry, which goes through 3C7h. A DAC entry is three values in the order red, green, blue,
// so every sequence on 3C9h has to be counted in threes. The last test overwrites the whole
// palette and checks that a mode set puts the standard colours back.
struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Selects the entry for reading and takes all three values, leaving no half-read entry behind.
// Separate declarators run left to right, which keeps the port reads in red, green, blue order.
Rgb read_entry(VideoRig& rig, uint8_t index) {
  rig.machine.out8(0x3C7, index);
  const uint8_t r = rig.machine.in8(0x3C9), g = rig.machine.in8(0x3C9), b = rig.machine.in8(0x3C9);
  return {r, g, b};
}

TEST(VgaDac, WriteIndexAdvancesAfterEveryThirdValue) {
  VideoRig rig;
  rig.machine.out8(0x3C8, 64);
  for (uint8_t v = 1; v <= 7; ++v) rig.machine.out8(0x3C9, v);  // two entries and a third begun
  EXPECT_EQ(rig.machine.in8(0x3C8), 66);
  EXPECT_EQ(read_entry(rig, 64), (Rgb{1, 2, 3}));
  EXPECT_EQ(read_entry(rig, 65), (Rgb{4, 5, 6}));
  // The third entry changes only with its third value.
  EXPECT_NE(read_entry(rig, 66).r, 7);
  // The 7 written earlier is still held, although read_entry used the read index in between; 8 and
  // 9 complete entry 66.
  rig.machine.out8(0x3C9, 8);
  rig.machine.out8(0x3C9, 9);
  EXPECT_EQ(read_entry(rig, 66), (Rgb{7, 8, 9}));
}

TEST(VgaDac, ValuesKeepSixBitsAndTheIndexWrapsAfterEntry255) {
  VideoRig rig;
  rig.machine.out8(0x3C8, 255);
  // Only the low six bits count: 64 becomes 0, 65 becomes 1 and FFh becomes 63. The next three
  // values go to entry 0.
  for (uint8_t v : {64, 65, 0xFF, 10, 11, 12}) rig.machine.out8(0x3C9, v);
  EXPECT_EQ(read_entry(rig, 255), (Rgb{0, 1, 63}));
  EXPECT_EQ(read_entry(rig, 0), (Rgb{10, 11, 12}));
}

TEST(VgaDac, ReadIndexAdvancesAfterEveryThirdValue) {
  VideoRig rig;
  rig.machine.out8(0x3C8, 20);
  for (uint8_t v = 1; v <= 6; ++v) rig.machine.out8(0x3C9, v);
  rig.machine.out8(0x3C7, 20);
  uint8_t got[6];
  for (uint8_t& g : got) g = rig.machine.in8(0x3C9);
  for (uint8_t i = 0; i < 6; ++i) EXPECT_EQ(got[i], i + 1);
}

TEST(DefaultPalette, ModeSetLoadsTheStandardColoursOverProgramChanges) {
  VideoRig rig;
  for (uint16_t mode : {0x0003, 0x0012, 0x0013}) {
    rig.machine.out8(0x3C8, 0);
    // 768 values are 256 entries of three. No colour expected below contains 33, so an entry the
    // mode set missed would fail.
    for (int i = 0; i < 768; ++i) rig.machine.out8(0x3C9, 33);
    rig.int10(mode);
    SCOPED_TRACE(mode);
    EXPECT_EQ(read_entry(rig, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(read_entry(rig, 3), (Rgb{0, 42, 42}));
    EXPECT_EQ(read_entry(rig, 6), (Rgb{42, 21, 0}));
    EXPECT_EQ(read_entry(rig, 7), (Rgb{42, 42, 42}));
    EXPECT_EQ(read_entry(rig, 15), (Rgb{63, 63, 63}));
  }
  // 256-colour modes: greys, then the hue wheels.
  const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  // The loop above ends with mode 13h, so its palette is the one loaded here; entries 16..31 are
  // the greys.
  for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(read_entry(rig, 16 + i), (Rgb{greys[i], greys[i], greys[i]}));
  const Rgb wheel[] = {{0, 0, 63},  {16, 0, 63}, {31, 0, 63}, {47, 0, 63}, {63, 0, 63}, {63, 0, 47},
                       {63, 0, 31}, {63, 0, 16}, {63, 0, 0},  {63, 16, 0}, {63, 31, 0}, {63, 47, 0},
                       {63, 63, 0}, {47, 63, 0}, {31, 63, 0}, {16, 63, 0}, {0, 63, 0},  {0, 63, 16},
                       {0, 63, 31}, {0, 63, 47}, {0, 63, 63}, {0, 47, 63}, {0, 31, 63}, {0, 16, 63}};
  for (uint8_t i = 0; i < 24; ++i) EXPECT_EQ(read_entry(rig, 32 + i), wheel[i]) << int(32 + i);
  // Same hue order as the start of the wheel, but with 31 instead of 0 as the lowest value.
  const Rgb pastel[] = {{31, 31, 63}, {39, 31, 63}, {47, 31, 63}, {55, 31, 63},
                        {63, 31, 63}, {63, 31, 55}, {63, 31, 47}, {63, 31, 39}};
  for (uint8_t i = 0; i < 8; ++i) EXPECT_EQ(read_entry(rig, 56 + i), pastel[i]) << int(56 + i);
}

}  // namespace
