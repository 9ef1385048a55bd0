// VESA functions and the 64 KB bank window.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

// Drives the VESA calls of interrupt 10h and checks the returned registers, the memory behind them
// and the rendered picture. Information calls fill a block in ordinary memory, which the tests
// read back by linear address. Pixel tests set a mode, pick a bank where they need one, and write
// through the window at A0000h. render() then shows where the bytes landed in the whole picture,
// not just in the selected bank.
constexpr uint16_t kBufferSegment = 0x2000;
// Linear form of kBufferSegment:0000, 2000h * 16, so the two constants must change together.
constexpr uint32_t kBuffer = 0x20000;

// Asks for the mode's description at kBuffer. The block means something only if the returned AX is
// 004Fh; a refused mode gives 014Fh.
pc::Regs mode_info(VideoRig& rig, uint16_t mode) {
  pc::Regs r;
  r.ax = 0x4F01;
  r.cx = mode;
  r.es = kBufferSegment;
  r.di = 0;
  return rig.int10(r);
}

TEST(Vesa, ModeInformationOf101h) {
  VideoRig rig;
  EXPECT_EQ(mode_info(rig, 0x101).ax, 0x004F);
  EXPECT_EQ(rig.peek16(kBuffer + 0x00) & 0x1B, 0x1B);  // supported, colour graphics
  EXPECT_EQ(rig.peek(kBuffer + 0x02) & 0x07, 0x07);    // window A exists, readable, writable
  EXPECT_EQ(rig.peek16(kBuffer + 0x04), 64);           // granularity in KB
  EXPECT_EQ(rig.peek16(kBuffer + 0x06), 64);           // window size in KB
  EXPECT_EQ(rig.peek16(kBuffer + 0x08), 0xA000);
  // Bytes per line; it equals the width in the next check only because this mode has one byte per
  // pixel.
  EXPECT_EQ(rig.peek16(kBuffer + 0x10), 640);
  EXPECT_EQ(rig.peek16(kBuffer + 0x12), 640);
  EXPECT_EQ(rig.peek16(kBuffer + 0x14), 480);
  EXPECT_EQ(rig.peek(kBuffer + 0x19), 8);
  EXPECT_EQ(rig.peek(kBuffer + 0x1B), 4);  // packed pixel
}

TEST(Vesa, DirectColourModesDescribeTheirPixels) {
  struct Case {
    uint16_t mode;
    uint16_t bytes_per_line;
    uint8_t bits, red_size, red_pos, green_size, green_pos, blue_size;
  };
  // Both modes are 640 pixels wide, so a line is 640 * 2 = 1280 bytes at 16 bits and 640 * 4 =
  // 2560 at 32.
  for (const Case& c : {Case{0x111, 1280, 16, 5, 11, 6, 5, 5}, Case{0x112, 2560, 32, 8, 16, 8, 8, 8}}) {
    VideoRig rig;
    ASSERT_EQ(mode_info(rig, c.mode).ax, 0x004F);
    EXPECT_EQ(rig.peek16(kBuffer + 0x10), c.bytes_per_line);
    EXPECT_EQ(rig.peek(kBuffer + 0x19), c.bits);
    EXPECT_EQ(rig.peek(kBuffer + 0x1B), 6);  // direct colour
    EXPECT_EQ(rig.peek(kBuffer + 0x1F), c.red_size);
    EXPECT_EQ(rig.peek(kBuffer + 0x20), c.red_pos);
    EXPECT_EQ(rig.peek(kBuffer + 0x21), c.green_size);
    EXPECT_EQ(rig.peek(kBuffer + 0x22), c.green_pos);
    EXPECT_EQ(rig.peek(kBuffer + 0x23), c.blue_size);
    EXPECT_EQ(rig.peek(kBuffer + 0x24), 0);
  }
}

TEST(Vesa, ControllerInformationListsTheModes) {
  VideoRig rig;
  pc::Regs r;
  r.ax = 0x4F00;
  r.es = kBufferSegment;
  r = rig.int10(r);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(rig.peek(kBuffer), 'V');
  EXPECT_EQ(rig.peek(kBuffer + 3), 'A');
  // 640 * 480 is 307200 bytes, or 4.7 blocks, so five are needed.
  EXPECT_GE(rig.peek16(kBuffer + 18), 5);  // 64 KB blocks: room for 640 x 480 x 8
  // The mode list is reached through a far pointer, offset word first and segment word second.
  const uint32_t list = pc::linear(rig.peek16(kBuffer + 16), rig.peek16(kBuffer + 14));
  bool has_101h = false;
  // FFFFh ends the list; the limit of 32 entries stops the scan if that mark never comes.
  for (uint32_t i = 0; i < 32 && rig.peek16(list + 2 * i) != 0xFFFF; ++i)
    has_101h |= rig.peek16(list + 2 * i) == 0x101;
  EXPECT_TRUE(has_101h);
}

TEST(Vesa, UnsupportedModesAreRefusedAndLeaveTheModeAlone) {
  VideoRig rig;
  // 4101h is the supported mode 101h with bit 14 set, the request for a linear frame buffer, and
  // it is refused as a whole.
  for (uint16_t mode : {0x0105, 0x0177, 0x4101}) {
    EXPECT_EQ(rig.int10(0x4F02, mode).ax, 0x014F) << mode;
    EXPECT_EQ(mode_info(rig, 0x0105).ax, 0x014F);
  }
  EXPECT_EQ(rig.int10(0x4F03).bx, 0x0003);
  EXPECT_FALSE(rig.video.mode_was_set());
}

TEST(Vesa, SetModeReportsItAndGetModeIsNotText) {
  VideoRig rig;
  EXPECT_EQ(rig.int10(0x4F02, 0x0101).ax, 0x004F);
  EXPECT_TRUE(rig.video.mode_was_set());
  EXPECT_EQ(rig.int10(0x4F03).bx, 0x0101);
  // The older BIOS call must not report text mode 3. Bit 7 of AL is masked off because it is a
  // flag beside the mode number, and the 80 columns are 640 / 8.
  const pc::Regs r = rig.int10(0x0F00);
  EXPECT_NE(r.al() & 0x7F, 0x03);
  EXPECT_EQ(r.ah(), 80);
  EXPECT_EQ(r.bh(), 0);
}

TEST(Vesa, BankWindowWritesLandAtBankTimes64KPlusOffset) {
  VideoRig rig;
  rig.int10(0x4F02, 0x0101);
  struct Case {
    uint16_t bank, offset;
    uint8_t value;
  };
  // These cover both ends of a bank and the last pixel: bank 4, offset AFFFh is 4 * 65536 + 45055
  // = 307199.
  const Case cases[] = {{0, 0x0000, 11}, {0, 0xFFFF, 12}, {1, 0x0000, 13}, {3, 0x1234, 14}, {4, 0xAFFF, 15}};
  for (const Case& c : cases) {
    EXPECT_EQ(rig.int10(0x4F05, 0x0000, 0, c.bank).ax, 0x004F);
    rig.poke(0xA0000 + c.offset, c.value);
  }
  // BH = 1 asks for the position instead of setting it, so DX returns the bank the loop chose
  // last.
  EXPECT_EQ(rig.int10(0x4F05, 0x0100).dx, 4);
  const pc::Screen s = rig.render();
  ASSERT_EQ(s.width, 640);
  ASSERT_EQ(s.height, 480);
  for (const Case& c : cases) {
    const uint32_t at = c.bank * 65536u + c.offset;
    EXPECT_EQ(s.pixels[at], c.value) << "bank " << c.bank << " offset " << c.offset;
  }
  // Reads come through the same window; 32-bit accesses too.
  rig.int10(0x4F05, 0x0000, 0, 3);
  EXPECT_EQ(rig.peek(0xA1234), 14);
  rig.machine.memory().write32(0xA0100, 0x04030201);
  // The low byte goes to the lowest address, so 04030201h puts 3 at offset 2.
  EXPECT_EQ(rig.render().pixels[3 * 65536 + 0x100 + 2], 3);
}

TEST(Vesa, BanksPastVideoMemoryReadFFAndDropWrites) {
  VideoRig rig;
  rig.int10(0x4F02, 0x0101);
  rig.int10(0x4F05, 0x0000, 0, 0x7FFF);
  rig.poke(0xA0000, 0x55);
  rig.machine.memory().write32(0xA0004, 0x12345678);
  EXPECT_EQ(rig.peek(0xA0000), 0xFF);
  EXPECT_EQ(rig.machine.memory().read32(0xA0004), 0xFFFFFFFFu);
}

// Blocks through the window land as the same bytes written one by one would,
// in every memory model, at the window's edges and past video memory.
TEST(Vesa, BlocksThroughTheWindowMatchByteWrites) {
  struct Case {
    uint16_t mode, bank;
    uint32_t address, n;
  };
  // In order: a whole bank, a block crossing the window's end, a bank past video memory, then a
  // 256-colour and a planar BIOS mode.
  const Case cases[] = {{0x101, 3, 0xA0000, 0x10000},
                        {0x101, 2, 0xAFFF0, 0x20},
                        {0x101, 0x7FFF, 0xA0100, 0x40},
                        {0x13, 0, 0xA0F00, 0x300},
                        {0x12, 0, 0xA0010, 0x30}};
  for (const Case& c : cases) {
    VideoRig block, bytes;
    std::vector<uint8_t> in(c.n), got(c.n);
    // Since 11 is odd, the pattern repeats only after 256 bytes, so a shifted block shows up as a
    // difference.
    for (uint32_t i = 0; i < c.n; ++i) in[i] = static_cast<uint8_t>(i * 11 + 5);
    for (VideoRig* rig : {&block, &bytes}) {
      rig->int10(0x4F02, c.mode);
      rig->int10(0x4F05, 0x0000, 0, c.bank);
      rig->seq(2, 0x05);  // planar: planes 0 and 2 only
    }
    block.machine.memory().write_block(c.address, in.data(), c.n);
    for (uint32_t i = 0; i < c.n; ++i) bytes.poke(c.address + i, in[i]);
    EXPECT_EQ(block.render().pixels, bytes.render().pixels) << std::hex << c.mode << " " << c.address;
    block.machine.memory().read_block(c.address, got.data(), c.n);
    for (uint32_t i = 0; i < c.n; ++i)
      ASSERT_EQ(got[i], bytes.peek(c.address + i)) << std::hex << c.mode << " " << c.address << " +" << i;
    // In the second case, 16 bytes fit before B0000h, so in[16] = 16 * 11 + 5 = 181 belongs here
    // in both machines.
    EXPECT_EQ(block.peek(0xB0000), bytes.peek(0xB0000));  // past the window: plain memory
  }
}

TEST(Vesa, SetModeClearsMemoryUnlessBit15AndLoadsTheDefaultPalette) {
  VideoRig rig;
  rig.int10(0x4F02, 0x0101);
  rig.poke(0xA0010, 0x77);
  rig.machine.out8(0x3C8, 7);
  // The DAC takes red, green and blue as three writes, so entry 7 is complete before the mode is
  // set again.
  for (int i = 0; i < 3; ++i) rig.machine.out8(0x3C9, 1);
  rig.int10(0x4F02, 0x8101);
  EXPECT_EQ(rig.peek(0xA0010), 0x77);
  rig.int10(0x4F02, 0x0101);
  EXPECT_EQ(rig.peek(0xA0010), 0x00);
  const pc::Screen s = rig.render();
  EXPECT_EQ(s.palette[7].r, 170);  // (42 * 255 + 31) / 63
}

// Video memory is cleared at a mode set only when something may have
// written it since it was last zero: every way of writing must count.
TEST(Vesa, SetModeClearsWhatEveryWayOfWritingLeft) {
  const std::vector<uint8_t> block(0x300, 0x5A);
  struct Way {
    const char* name;
    // A plain function pointer, so the lambdas can't capture; the block is handed in as an
    // argument instead.
    void (*write)(VideoRig&, const std::vector<uint8_t>&);
  };
  const Way ways[] = {
      {"byte", [](VideoRig& r, const std::vector<uint8_t>&) { r.poke(0xA0010, 0x77); }},
      {"word", [](VideoRig& r, const std::vector<uint8_t>&) { r.machine.memory().write16(0xA0010, 0x7777); }},
      {"dword", [](VideoRig& r, const std::vector<uint8_t>&) { r.machine.memory().write32(0xA0010, 0x77u); }},
      {"block",
       [](VideoRig& r, const std::vector<uint8_t>& b) {
         // Offset AD00h in bank 4 is byte 306432, and 300h more bytes end at 307200, exactly the
         // end of the picture.
         r.int10(0x4F05, 0x0000, 0, 4);  // the last bank on screen, to its last row
         r.machine.memory().write_block(0xAAD00, b.data(), static_cast<uint32_t>(b.size()));
       }},
      {"teletype", [](VideoRig& r, const std::vector<uint8_t>&) { r.int10(0x0E00 | 'W', 0x000F); }},
  };
  for (const Way& way : ways) {
    VideoRig rig;
    rig.int10(0x4F02, 0x0101);
    way.write(rig, block);
    const auto written = rig.render().pixels;
    // Without this check, a write that never reached the picture would let the all-zero test below
    // pass for nothing.
    ASSERT_TRUE(std::any_of(written.begin(), written.end(), [](uint8_t p) { return p != 0; })) << way.name;
    rig.int10(0x4F02, 0x0101);
    const auto cleared = rig.render().pixels;
    EXPECT_TRUE(std::all_of(cleared.begin(), cleared.end(), [](uint8_t p) { return p == 0; })) << way.name;
  }
}

// A copy straight into the window's bytes lands where write_block would put
// it; where the window does not hold its bytes as memory there are none.
TEST(Vesa, WindowBytesAreWhatWriteBlockWouldWrite) {
  const std::vector<uint8_t> in(0x200, 0x3C);
  VideoRig direct, block;
  for (VideoRig* rig : {&direct, &block}) {
    rig->int10(0x4F02, 0x0101);
    rig->int10(0x4F05, 0x0000, 0, 2);
  }
  // AFE00h + 200h is B0000h, so this range ends exactly at the window's edge and is still granted.
  uint8_t* bytes = direct.machine.memory().window_bytes(0xAFE00, 0x200);
  ASSERT_NE(bytes, nullptr);
  std::copy(in.begin(), in.end(), bytes);
  block.machine.memory().write_block(0xAFE00, in.data(), 0x200);
  EXPECT_EQ(direct.render().pixels, block.render().pixels);

  pc::Memory& m = direct.machine.memory();
  EXPECT_EQ(m.window_bytes(0xAFF00, 0x101), nullptr);  // past the window's end
  EXPECT_EQ(m.window_bytes(0x9FFFF, 2), nullptr);      // from plain memory into it
  EXPECT_EQ(m.window_bytes(0xA0000, 0), nullptr);
  direct.int10(0x4F05, 0x0000, 0, 0x7FFF);  // past video memory
  EXPECT_EQ(m.window_bytes(0xA0000, 1), nullptr);
  direct.int10(0x0012);  // planar: through the graphics controller only
  EXPECT_EQ(m.window_bytes(0xA0000, 1), nullptr);
}

TEST(Vesa, WindowPositionIsHarmlessInBiosModes) {
  VideoRig rig;
  rig.int10(0x0013);
  EXPECT_EQ(rig.int10(0x4F05, 0x0000, 0, 0).ax, 0x004F);
  // At 320 pixels a line, offset 321 is the second pixel of row 1, and it lands there after the
  // bank call too.
  rig.poke(0xA0000 + 321, 9);
  EXPECT_EQ(rig.render().pixels[321], 9);
}

}  // namespace
