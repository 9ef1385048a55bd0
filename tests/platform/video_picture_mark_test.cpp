// The picture mark: every way of changing what the picture is made from
// moves it, looking at the display does not, and text and CGA modes have
// none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

// Each change names a mode, and an action to run in it. The first test sets the mode on a new rig,
// takes picture_mark, runs the action and expects a different mark. The others check the opposite
// side: reads and registers that only steer later writes leave the mark alone, and modes without
// one return an empty optional. Callers can thus compare two marks to learn whether the picture
// may have changed.
struct Change {
  std::string what;
  uint16_t mode;
  std::function<void(VideoRig&)> act;
};

TEST(PictureMark, EveryWayOfChangingThePictureMovesIt) {
  const std::vector<Change> changes = {
      {"planar byte", 0x12, [](VideoRig& r) { r.poke(0xA0000 + 80 * 479 + 79, 0x01); }},
      {"planar word", 0x12, [](VideoRig& r) { r.machine.memory().write16(0xA1000, 0x1234); }},
      {"planar block", 0x12,
       [](VideoRig& r) {
         const uint8_t bytes[3] = {1, 2, 3};
         r.machine.memory().write_block(0xA2000, bytes, 3);
       }},
      {"write mode 1 latch copy", 0x12,
       [](VideoRig& r) {
         (void)r.peek(0xA0000);
         // The order matters: the read fills the latches, then write mode 1 makes the write store
         // them and ignore the CPU byte. The mode set cleared the screen, so zeros replace zeros,
         // and the mark must move all the same.
         r.gc(5, 1);
         r.poke(0xA0050, 0);
       }},
      {"pixel by int 10h", 0x12, [](VideoRig& r) { r.int10(0x0C0F, 0, 5, 5); }},
      {"character by int 10h", 0x12, [](VideoRig& r) { r.int10(0x0941, 0x000F, 1); }},
      {"page by int 10h", 0x10, [](VideoRig& r) { r.int10(0x0501); }},
      {"start offset in the BIOS data area", 0x12, [](VideoRig& r) { r.machine.memory().write16(0x44E, 80); }},
      {"DAC entry by port", 0x12,
       [](VideoRig& r) {
         r.machine.out8(0x3C8, 7);
         // An entry takes effect with its third value, so all three are sent before the mark is
         // compared.
         for (uint8_t v : {1, 2, 3}) r.machine.out8(0x3C9, v);
       }},
      {"DAC entry by int 10h", 0x12, [](VideoRig& r) { r.int10(0x1010, 3, 0x0102, 0x0300); }},
      {"attribute register by port", 0x12,
       [](VideoRig& r) {
         (void)r.machine.in8(0x3DA);
         // Reading 3DAh makes the next write to 3C0h an index. The first write then selects
         // register 5 and the second gives it 3Fh.
         r.machine.out8(0x3C0, 0x05);
         r.machine.out8(0x3C0, 0x3F);
       }},
      {"attribute register by int 10h", 0x12, [](VideoRig& r) { r.int10(0x1000, 0x0902); }},
      {"mode set", 0x12, [](VideoRig& r) { r.int10(0x0011); }},
      {"same mode again", 0x12, [](VideoRig& r) { r.int10(0x0012); }},
      {"mode 13h byte", 0x13, [](VideoRig& r) { r.poke(0xA0000 + 320 * 199, 9); }},
      {"VESA byte in a high bank", 0x101,
       [](VideoRig& r) {
         // Selecting bank 4 first puts the byte beyond the first 64 KB of display memory, though
         // the CPU address stays inside the A0000h window.
         r.int10(0x4F05, 0, 0, 4);
         r.poke(0xAFFFF, 1);
       }},
      {"VESA dword", 0x112, [](VideoRig& r) { r.machine.memory().write32(0xA0000, 0x00FF00FF); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    VideoRig rig;
    // VESA modes need AX = 4F02h with the mode in BX; for the others the mode number itself is AX,
    // with AH = 0. The mark is taken afterwards, so this set does not count as the change.
    rig.int10(c.mode >= 0x100 ? 0x4F02 : c.mode, c.mode);
    const auto before = rig.video.picture_mark();
    ASSERT_TRUE(before.has_value());
    c.act(rig);
    const auto after = rig.video.picture_mark();
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(*before, *after);
  }
}

TEST(PictureMark, LookingAtTheDisplayLeavesIt) {
  VideoRig rig;
  rig.int10(0x0012);
  const auto before = rig.video.picture_mark();
  (void)rig.render();
  (void)rig.peek(0xA0000);  // a planar read only loads the latches
  (void)rig.machine.in8(0x3DA);
  rig.machine.out8(0x3C7, 4);
  (void)rig.machine.in8(0x3C9);
  rig.seq(2, 0x03);  // map mask, bit mask: how later writes go, not the picture
  rig.gc(8, 0x0F);
  rig.poke(0x500, 1);  // plain RAM
  // 1007h only reads attribute register 2 back, unlike 1000h, which writes one.
  rig.int10(0x1007, 0x0002);
  EXPECT_EQ(before, rig.video.picture_mark());
}

TEST(PictureMark, TextAndCgaModesHaveNone) {
  VideoRig rig;
  EXPECT_FALSE(rig.video.picture_mark().has_value());  // mode 3 at power-on
  // One rig passes through all three modes, so having a mark depends on the current mode and not
  // on earlier ones.
  rig.int10(0x0004);
  EXPECT_FALSE(rig.video.picture_mark().has_value());
  rig.int10(0x0012);
  EXPECT_TRUE(rig.video.picture_mark().has_value());
}

}  // namespace
