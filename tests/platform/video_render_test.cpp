// The picture the display shows: text cells, the cursor, palettes, VESA modes.
#include <gtest/gtest.h>

#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

uint32_t font_8x16(VideoRig& rig) {
  pc::Regs r;
  r.ax = 0x1130;
  r.bx = 0x0600;
  r = rig.int10(r);
  return pc::linear(r.es, r.bp);
}

TEST(VideoRender, TextCellsShowTheGlyphInForegroundAndBackgroundIndices) {
  VideoRig rig;
  rig.int10(0x0200, 0, 0, 0x0102);  // row 1, column 2
  rig.int10(0x0941, 0x00E4, 1);     // 'A', red on yellow (bit 7: bright background)
  const pc::Screen s = rig.render();
  ASSERT_EQ(s.width, 640);
  ASSERT_EQ(s.height, 400);
  const uint32_t glyph = font_8x16(rig) + 'A' * 16;
  int lit = 0;
  for (int y = 0; y < 16; ++y) {
    const uint8_t bits = rig.peek(glyph + static_cast<uint32_t>(y));
    for (int x = 0; x < 8; ++x) {
      const uint8_t want = (bits & (0x80 >> x)) ? 4 : 14;
      lit += want == 4;
      EXPECT_EQ(s.pixels[static_cast<size_t>((16 + y) * 640 + 16 + x)], want) << x << "," << y;
    }
  }
  EXPECT_GT(lit, 10);
  EXPECT_EQ(s.pixels[0], 0);  // blank cells in attribute 07h: background 0
  // Palette: the text colours through the DAC, 6 bits scaled to 8.
  EXPECT_EQ(s.palette[4].r, 170);
  EXPECT_EQ(s.palette[4].g, 0);
  EXPECT_EQ(s.palette[14].b, 85);
}

TEST(VideoRender, CursorIsDrawnOnlyWhenAskedAndNotWhenHidden) {
  VideoRig rig;
  rig.int10(0x0200, 0, 0, 0x0305);  // row 3, column 5
  auto cursor_pixels = [&](bool visible) {
    const pc::Screen s = rig.render(visible);
    int n = 0;
    for (int y = 48; y < 64; ++y)
      for (int x = 40; x < 48; ++x) n += s.pixels[static_cast<size_t>(y * 640 + x)] == 7;
    return n;
  };
  EXPECT_EQ(cursor_pixels(false), 0);
  EXPECT_EQ(cursor_pixels(true), 16);  // the two underline scan lines of the cell
  rig.int10(0x0100, 0, 0x2000);        // bit 5 of the start line hides it
  EXPECT_EQ(cursor_pixels(true), 0);
  rig.int10(0x0100, 0, 0x000F);  // lines 0..15: the whole cell
  EXPECT_EQ(cursor_pixels(true), 128);
}

TEST(VideoRender, AttributePaletteRegistersRemapTextColours) {
  VideoRig rig;
  rig.int10(0x1000, 0x0E01);  // register 1 shows DAC entry 0Eh
  const pc::Screen s = rig.render();
  EXPECT_EQ(s.palette[1].r, 255);
  EXPECT_EQ(s.palette[1].g, 255);
  EXPECT_EQ(s.palette[1].b, 85);
}

TEST(VideoRender, Mode101hShowsPaletteIndicesThroughTheDac) {
  VideoRig rig;
  rig.int10(0x4F02, 0x0101);
  rig.machine.out8(0x3C8, 200);
  for (uint8_t v : {63, 32, 1}) rig.machine.out8(0x3C9, v);
  // Pixel (639, 479) is byte 307199: bank 4, offset AFFFh.
  rig.int10(0x4F05, 0, 0, 4);
  rig.poke(0xA0000 + 0xAFFF, 200);
  rig.int10(0x4F05, 0, 0, 0);
  rig.poke(0xA0000 + 640 + 1, 201);
  const pc::Screen s = rig.render();
  ASSERT_EQ(s.width, 640);
  ASSERT_EQ(s.height, 480);
  EXPECT_EQ(s.pixels[307199], 200);
  EXPECT_EQ(s.pixels[641], 201);
  EXPECT_EQ(s.pixels[640], 0);
  EXPECT_EQ(s.palette[200].r, 255);
  EXPECT_EQ(s.palette[200].g, 130);  // (32 * 255 + 31) / 63
  EXPECT_EQ(s.palette[200].b, 4);
}

TEST(VideoRender, DirectColourModesAreQuantisedToMatchingColours) {
  VideoRig rig;
  rig.int10(0x4F02, 0x0111);
  rig.machine.memory().write16(0xA0000, 0xF800);  // 5:6:5 red
  rig.machine.memory().write16(0xA0002, 0x07E0);  // green
  const pc::Screen s = rig.render();
  const pc::Rgb red = s.palette[s.pixels[0]], green = s.palette[s.pixels[1]];
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);
  EXPECT_EQ(green.g, 255);
  EXPECT_EQ(green.b, 0);
  rig.int10(0x4F02, 0x0112);
  rig.machine.memory().write32(0xA0000, 0x000000FF);  // 8:8:8 blue
  const pc::Screen t = rig.render();
  EXPECT_EQ(t.palette[t.pixels[0]].b, 255);
  EXPECT_EQ(t.palette[t.pixels[0]].r, 0);
}

TEST(VideoRender, CgaModesShowColourNumbers) {
  VideoRig rig;
  rig.int10(0x0004);
  rig.poke(0xB8000, 0x1B);           // row 0: pixels 0, 1, 2, 3
  rig.poke(0xB8000 + 0x2000, 0xC0);  // row 1: pixel 0 is colour 3
  const pc::Screen s = rig.render();
  ASSERT_EQ(s.width, 320);
  ASSERT_EQ(s.height, 200);
  EXPECT_EQ(s.pixels[0], 0);
  EXPECT_EQ(s.pixels[1], 1);
  EXPECT_EQ(s.pixels[2], 2);
  EXPECT_EQ(s.pixels[3], 3);
  EXPECT_EQ(s.pixels[320], 3);
}

TEST(VideoRender, ActivePageIsShownAndWrittenAtItsOffset) {
  VideoRig rig;
  rig.int10(0x0501);
  EXPECT_EQ(rig.peek(0x462), 1);
  EXPECT_EQ(rig.peek16(0x44E), 0x1000);
  rig.int10(0x0E5A, 0x0107);  // teletype 'Z' on page 1
  EXPECT_EQ(rig.peek(0xB9000), 'Z');
  EXPECT_EQ(rig.peek(0xB8000), ' ');
  rig.int10(0x0200, 0x0100, 0, 0);
  rig.int10(0x0941, 0x010F, 1);  // page 1, 'A' white on black over the 'Z'
  const pc::Screen s = rig.render();
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) lit += s.pixels[static_cast<size_t>(y * 640 + x)] == 15;
  EXPECT_GT(lit, 10);
  rig.int10(0x0500);
  EXPECT_EQ(rig.render().pixels[5 * 640 + 3], 0);  // page 0 is blank
  rig.int10(0x0508);                               // no page 8 in mode 3
  EXPECT_EQ(rig.peek(0x462), 0);
}

TEST(VideoRender, TextCharacterSetsChangeTheRowCount) {
  VideoRig rig;
  rig.int10(0x1112);  // 8 x 8: 50 rows
  EXPECT_EQ(rig.peek(0x484), 49);
  EXPECT_EQ(rig.peek16(0x485), 8);
  rig.int10(0x0200, 0, 0, 0x3100);  // row 49
  rig.int10(0x09DB, 0x000F, 1);
  pc::Screen s = rig.render();
  ASSERT_EQ(s.height, 400);
  EXPECT_EQ(s.pixels[392 * 640], 15);
  EXPECT_EQ(s.pixels[391 * 640], 0);
  rig.int10(0x1114);  // back to 8 x 16: 25 rows
  EXPECT_EQ(rig.peek(0x484), 24);
  s = rig.render();
  EXPECT_EQ(s.height, 400);
}

}  // namespace
