/*
 * Fills the screen row by row through the bank window and writes the text afterwards, since the
 * pattern loop covers the text cells too and would erase it.
 */
#include "pattern_program.h"

namespace pattern {

namespace {

void video_bios(pc::Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.dx = dx;
  m.interrupt(0x10, r);
}

}  // namespace

int run(pc::Machine& m) {
  video_bios(m, 0x4F02, 0x0101);

  // One index write is enough: the DAC moves to the next entry after three data bytes.
  m.out8(0x3C8, 0);
  for (int i = 0; i < 256; ++i) {
    const pc::Rgb c = dac(i);
    m.out8(0x3C9, c.r);
    m.out8(0x3C9, c.g);
    m.out8(0x3C9, c.b);
  }

  // Matches no real bank, so the first pixel selects bank 0.
  uint32_t bank = 0xFFFFFFFFu;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t offset = static_cast<uint32_t>(y) * kWidth + static_cast<uint32_t>(x);
      // Banks can change inside a row: offset 65536 is x 256 of row 102.
      if (offset >> 16 != bank) {
        bank = offset >> 16;
        video_bios(m, 0x4F05, 0x0000, static_cast<uint16_t>(bank));
      }
      m.memory().write8(0xA0000 + (offset & 0xFFFF), pixel(x, y));
    }
  }

  for (const char* p = kText; *p != '\0'; ++p)
    video_bios(m, static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(*p)), kTextColour);

  m.frame_presented();
  pc::Regs key;
  key.ax = 0x0000;
  m.interrupt(0x16, key);
  return 0;
}

}  // namespace pattern
