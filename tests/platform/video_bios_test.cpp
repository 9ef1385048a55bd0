// Video BIOS state after mode sets, text output and scrolling, dots.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

// The tests drive a VideoRig through int 10h, passing AX, BX, CX and DX in that order, and then
// look at what the call left behind. Results are read from the BIOS data area at 400h, from text
// cells at B8000h, or from the rendered picture, so a service is checked by its effect as well as
// by what it returns. The teletype helper puts strings on the screen and text_row reads them back.
// Cases that depend on a clean start build their own rig, because modes, cursor and memory carry
// over between calls.
struct BdaCase {
  const char* name;
  uint16_t ax, bx;  // the mode set (4F02h with BX)
  bool set_8x16_font;
  uint8_t mode_byte;
  uint16_t columns;
  uint8_t rows_minus_1;
  uint16_t char_height;
  uint16_t page_bytes;
};

TEST(VideoBda, ModeSetsLeaveTheBiosDataTheLibraryReads) {
  const BdaCase cases[] = {
      {"mode 3", 0x0003, 0, false, 0x03, 80, 24, 16, 0x1000},
      {"mode 12h", 0x0012, 0, false, 0x12, 80, 29, 16, 0xA000},
      {"mode 13h", 0x0013, 0, false, 0x13, 40, 24, 8, 0xFA00},
      {"mode 13h + 1124h", 0x0013, 0, true, 0x13, 40, 29, 16, 0xFA00},
      {"mode 101h + 1124h", 0x4F02, 0x0101, true, 0x7F, 80, 29, 16, 0},
  };
  for (const BdaCase& c : cases) {
    SCOPED_TRACE(c.name);
    VideoRig rig;
    rig.int10(0x0200, 0, 0, 0x0510);  // a cursor that the mode set must reset
    rig.int10(c.ax, c.bx);
    // BL = 0 makes 1124h take the row count from DL, so 30 is stored as 29 at 484h. In mode 13h
    // that is more than the 200 lines can show (12 full rows of 16): the caller's count is kept as
    // given.
    if (c.set_8x16_font) rig.int10(0x1124, 0x0000, 0, 30);
    EXPECT_EQ(rig.peek(0x449), c.mode_byte);
    EXPECT_EQ(rig.peek16(0x44A), c.columns);
    EXPECT_EQ(rig.peek16(0x44C), c.page_bytes);
    EXPECT_EQ(rig.peek16(0x44E), 0);
    EXPECT_EQ(rig.peek16(0x450), 0);
    EXPECT_EQ(rig.peek(0x462), 0);
    EXPECT_EQ(rig.peek(0x484), c.rows_minus_1);
    EXPECT_EQ(rig.peek16(0x485), c.char_height);
    const pc::Regs r = rig.int10(0x0F00);
    EXPECT_EQ(r.al(), c.mode_byte);
    EXPECT_EQ(r.ah(), c.columns);
    if (c.set_8x16_font) {  // int 43h points at the 8 x 16 set
      // The vector holds the offset in its low word and the segment in its high word. Comparing it
      // with ES:BP from 1130h therefore demands the same segment and offset, not just the same
      // linear address.
      const uint32_t vec = rig.machine.memory().read32(0x43 * 4);
      pc::Regs f;
      f.ax = 0x1130;
      f.bx = 0x0600;
      f = rig.int10(f);
      EXPECT_EQ(vec, static_cast<uint32_t>(f.es) << 16 | f.bp);
    }
  }
}

TEST(VideoBda, PowerOnIsABlankModeThreeScreen) {
  VideoRig rig;
  // Mode 13h first gives power_on something to undo. Afterwards mode 3 is in place, yet
  // mode_was_set stays false because no program asked for it.
  rig.int10(0x0013);
  rig.video.power_on();
  EXPECT_FALSE(rig.video.mode_was_set());
  EXPECT_EQ(rig.peek(0x449), 3);
  EXPECT_EQ(rig.peek16(0x450), 0);
  EXPECT_EQ(rig.peek16(0xB8000), 0x0720);
  // Cell 1999 is the last of 80 x 25; 0720h is a space (20h, low byte) in attribute 07h.
  EXPECT_EQ(rig.peek16(0xB8000 + 2 * 1999), 0x0720);
}

TEST(VideoBda, KeepMemoryBitLeavesTheScreenAndShowsInGetMode) {
  VideoRig rig;
  rig.poke(0xB8000, 'X');
  // Bit 7 of AL asks for mode 3 without clearing memory, and get mode must report it: 83h, not
  // 03h. The plain set of mode 3 below then blanks the X.
  rig.int10(0x0083);
  EXPECT_EQ(rig.peek(0xB8000), 'X');
  EXPECT_EQ(rig.int10(0x0F00).al(), 0x83);
  rig.int10(0x0003);
  EXPECT_EQ(rig.peek(0xB8000), ' ');
}

// Reads characters only, stepping over the attribute bytes. The 160 bytes per row hold for page 0
// of an 80-column text mode; row 1 starts at B80A0h.
std::string text_row(VideoRig& rig, int row, int length) {
  std::string s;
  for (int c = 0; c < length; ++c)
    s.push_back(static_cast<char>(rig.peek(0xB8000 + static_cast<uint32_t>(row * 160 + c * 2))));
  return s;
}

void teletype(VideoRig& rig, const std::string& s, uint8_t colour = 7) {
  // The inner cast stops a signed char from being sign-extended: DBh would become FFDBh and
  // overwrite the 0Eh in AH. The colour goes in BL and matters in graphics modes.
  for (char ch : s) rig.int10(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(ch)), colour);
}

TEST(VideoText, TeletypeHandlesCrLfBackspaceAndBell) {
  VideoRig rig;
  // The backspace only moves the cursor to column 1, where C then replaces B. BEL beeps without
  // taking a cell, so the cursor ends at row 1, column 2.
  teletype(rig, "AB\bC\r\nxy\a");
  EXPECT_EQ(text_row(rig, 0, 3), "AC ");
  EXPECT_EQ(text_row(rig, 1, 3), "xy ");
  EXPECT_EQ(rig.host.beeps, 1);
  const pc::Regs cur = rig.int10(0x0300);
  EXPECT_EQ(cur.dh(), 1);
  EXPECT_EQ(cur.dl(), 2);
  // Teletype keeps the attribute that the cell has.
  EXPECT_EQ(rig.peek(0xB8001), 0x07);
}

TEST(VideoText, TeletypeWrapsAtTheLastColumnAndScrollsAtTheBottom) {
  VideoRig rig;
  rig.int10(0x0200, 0, 0, 0x1700);  // row 23
  teletype(rig, "top");
  rig.int10(0x0200, 0, 0, 0x184E);  // row 24, column 78
  teletype(rig, "xyz");             // z wraps past the last row: the screen scrolls
  // The scroll moves everything up one row: "top" goes from row 23 to 22, and x and y from row 24
  // to 23. Then z sits alone at the start of the new last row.
  EXPECT_EQ(text_row(rig, 22, 3), "top");
  EXPECT_EQ(rig.peek(0xB8000 + 23 * 160 + 78 * 2), 'x');
  EXPECT_EQ(rig.peek(0xB8000 + 23 * 160 + 79 * 2), 'y');
  EXPECT_EQ(text_row(rig, 24, 2), "z ");
  const pc::Regs cur = rig.int10(0x0300);
  EXPECT_EQ(cur.dh(), 24);
  EXPECT_EQ(cur.dl(), 1);
}

TEST(VideoText, ScrollUpAndDownMoveOnlyTheWindow) {
  VideoRig rig;
  for (int row = 0; row < 5; ++row) {
    rig.int10(0x0200, 0, 0, static_cast<uint16_t>(row << 8));
    teletype(rig, std::string(4, static_cast<char>('a' + row)));
  }
  // Window rows 1..3, columns 1..2, up one line, new line in attribute 1Fh.
  rig.int10(0x0601, 0x1F00, 0x0101, 0x0302);
  // Inside the window each row takes the letters of the row below, so row 1 turns from bbbb into
  // bccb. Row 3 gets blanks in columns 1 and 2, and the byte at 3 * 160 + 3 is the attribute of
  // column 1.
  EXPECT_EQ(text_row(rig, 0, 4), "aaaa");
  EXPECT_EQ(text_row(rig, 1, 4), "bccb");
  EXPECT_EQ(text_row(rig, 2, 4), "cddc");
  EXPECT_EQ(text_row(rig, 3, 4), "d  d");
  EXPECT_EQ(rig.peek(0xB8000 + 3 * 160 + 3), 0x1F);
  EXPECT_EQ(text_row(rig, 4, 4), "eeee");
  // Row 4 (eeee) drops out at the bottom, the old row 3 takes its place, and row 0 is blanked.
  rig.int10(0x0701, 0x0700, 0x0000, 0x0403);  // rows 0..4 down one
  EXPECT_EQ(text_row(rig, 0, 4), "    ");
  EXPECT_EQ(text_row(rig, 1, 4), "aaaa");
  EXPECT_EQ(text_row(rig, 4, 4), "d  d");
  // AL = 0 clears; a window past the screen is cut at its edge.
  rig.int10(0x0600, 0x0700, 0x0000, 0xFFFF);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(text_row(rig, row, 80), std::string(80, ' '));
}

TEST(VideoText, WriteCharacterAndAttributeRepeatsWithoutMovingTheCursor) {
  VideoRig rig;
  rig.int10(0x0200, 0, 0, 0x024E);  // row 2, column 78
  // Writes A in attribute 1Eh three times from column 78. The third copy runs on into row 3,
  // column 0, since the cells follow one another in memory.
  rig.int10(0x0941, 0x001E, 3);
  EXPECT_EQ(rig.peek16(0xB8000 + 2 * 160 + 78 * 2), 0x1E41);
  EXPECT_EQ(rig.peek16(0xB8000 + 2 * 160 + 79 * 2), 0x1E41);
  EXPECT_EQ(rig.peek16(0xB8000 + 3 * 160), 0x1E41);
  EXPECT_EQ(rig.int10(0x0300).dx, 0x024E);
  EXPECT_EQ(rig.int10(0x0800).ax, 0x1E41);
  // BL = 70h must be ignored here: the cell keeps attribute 1Eh and only its character changes to
  // 42h.
  rig.int10(0x0A42, 0x0070, 1);  // character only
  EXPECT_EQ(rig.peek16(0xB8000 + 2 * 160 + 78 * 2), 0x1E42);
}

TEST(VideoGraphics, DotsReplaceOrXorAndOffScreenDotsAreIgnored) {
  struct Case {
    uint16_t mode, width, height;
    // In the modes with up to 16 colours, bit 7 of xor_colour requests XOR and the low bits are
    // the operand: 05h with 83h gives 05h ^ 03h = 06h. In the 256-colour modes the whole byte
    // replaces the dot.
    uint8_t colour, xor_colour, after_xor;
  };
  const Case cases[] = {
      {0x12, 640, 480, 0x05, 0x83, 0x06},  {0x0D, 320, 200, 0x0C, 0x8F, 0x03},
      {0x04, 320, 200, 0x02, 0x83, 0x01},  {0x06, 640, 200, 0x01, 0x81, 0x00},
      {0x13, 320, 200, 0x85, 0x83, 0x83},  // 256 colours: bit 7 is colour, no XOR
      {0x101, 640, 480, 0xC8, 0x81, 0x81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    VideoRig rig;
    if (c.mode >= 0x100)
      rig.int10(0x4F02, c.mode);
    else
      rig.int10(c.mode);
    // The dot lies on the last line at x = 637 or 317, which is bit position 5 within its group of
    // eight, so errors in the row offset or the shift show up.
    const uint16_t x = static_cast<uint16_t>(c.width - 3), y = static_cast<uint16_t>(c.height - 1);
    rig.int10(static_cast<uint16_t>(0x0C00 | c.colour), 0, x, y);
    EXPECT_EQ(rig.int10(0x0D00, 0, x, y).al(), c.colour);
    rig.int10(static_cast<uint16_t>(0x0C00 | c.xor_colour), 0, x, y);
    EXPECT_EQ(rig.int10(0x0D00, 0, x, y).al(), c.after_xor);
    EXPECT_EQ(rig.int10(0x0D00, 0, static_cast<uint16_t>(x - 1), y).al(), 0);
    const pc::Screen s = rig.render();
    EXPECT_EQ(s.pixels[static_cast<size_t>(y) * c.width + x], c.after_xor);
    // Without a range check, x = width on row 0 would land on the first dot of row 1. That is the
    // dot read back at the end.
    rig.int10(0x0C0F, 0, c.width, 0);  // off the screen: nothing, no fault
    rig.int10(0x0C0F, 0, 0xFFFF, 0xFFFF);
    EXPECT_EQ(rig.int10(0x0D00, 0, 0, 1).al(), 0);
  }
}

TEST(VideoGraphics, Mode12hClearFillsEveryPlaneWhateverTheControllerState) {
  VideoRig rig;
  rig.int10(0x0012);
  for (uint16_t x = 0; x < 640; x += 37) rig.int10(0x0C0F, 0, x, static_cast<uint16_t>(x % 480));
  // Leave the controller in a state that would spoil CPU writes.
  rig.gc(8, 0x00);
  // With the bit mask at 0, XOR selected, set/reset forcing colour 5 and only plane 0 enabled,
  // plain writes would not store their data. The clear has to set up the registers it relies on.
  rig.gc(3, 0x18);
  rig.gc(1, 0x0F);
  rig.gc(0, 0x05);
  rig.seq(2, 0x01);
  rig.int10(0x0600, 0x0000, 0x0000, 0x1D4F);  // rows 0..29, columns 0..79, colour 0
  pc::Screen s = rig.render();
  size_t lit = 0;
  for (uint8_t p : s.pixels) lit += p != 0;
  EXPECT_EQ(lit, 0u);
  // Colour 9 needs planes 0 and 3 full and planes 1 and 2 empty, which a clear to 0 cannot tell
  // apart.
  rig.int10(0x0600, 0x0900, 0x0000, 0x1D4F);  // colour 9
  s = rig.render();
  // ASSERT stops at the first wrong pixel instead of reporting up to 307200 of them.
  for (uint8_t p : s.pixels) ASSERT_EQ(p, 9);
}

TEST(VideoGraphics, TeletypeDrawsGlyphsAndScrollsInMode12h) {
  VideoRig rig;
  rig.int10(0x0012);
  rig.int10(0x0200, 0, 0, 0x1D00);  // last row
  teletype(rig, "\a\xDB", 0x0E);    // BEL draws nothing; DBh is a full block
  EXPECT_EQ(rig.host.beeps, 1);
  pc::Screen s = rig.render();
  for (int y = 464; y < 480; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(s.pixels[static_cast<size_t>(y * 640 + x)], x < 8 ? 0x0E : 0) << x << "," << y;
  teletype(rig, "\n");
  s = rig.render();
  EXPECT_EQ(s.pixels[static_cast<size_t>(463 * 640)], 0x0E);  // moved up one row of 16 lines
  EXPECT_EQ(s.pixels[static_cast<size_t>(464 * 640)], 0);
  // Graphics read-character finds the glyph again.
  rig.int10(0x0200, 0, 0, 0x1C00);
  // Row 28 is where the scroll left the block; the code is recovered from the pixels, as graphics
  // memory stores no characters.
  EXPECT_EQ(rig.int10(0x0800).al(), 0xDB);
}

}  // namespace
