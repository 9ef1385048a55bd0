/*
 * Answers the VESA calls of int 10h by filling information blocks in the caller's memory, setting
 * modes and moving the memory window. int10_vesa_service picks the handler from AL, and each call
 * leaves its status in AX. The two information calls write through Block at ES:DI, and mode sets
 * go through set_video_mode.
 */
#include "platform/int10_vesa.h"

#include <cstring>

#include "platform/int10_modes.h"
#include "platform/video_hardware.h"
#include "platform/video_rom.h"

namespace pc {

namespace {

constexpr uint16_t kOk = 0x004F;
constexpr uint16_t kFailed = 0x014F;

// Offsets count from base, so the calls below can follow the field offsets of the VESA blocks.
struct Block {
  Memory& memory;
  uint32_t base;
  void b(uint32_t at, uint8_t v) { memory.write8(base + at, v); }
  void w(uint32_t at, uint16_t v) { memory.write16(base + at, v); }
  void d(uint32_t at, uint32_t v) { memory.write32(base + at, v); }
  void clear(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) b(i, 0);
  }
};

// With the segment in the high half, a little-endian 32-bit write puts the offset word first, as
// real-mode far pointers are laid out.
uint32_t far(uint16_t segment, uint16_t offset) {
  return uint32_t{segment} << 16 | offset;
}

void controller_info(VideoHardware& hw, Regs& regs) {
  Block blk{hw.ram(), linear(regs.es, regs.di)};
  // Must be read before clear wipes it, since it decides how many bytes of the caller's buffer are
  // written.
  const bool vbe2 = hw.ram().read32(blk.base) == 0x32454256u;  // "VBE2"
  blk.clear(vbe2 ? 512 : 256);
  blk.b(0, 'V');
  blk.b(1, 'E');
  blk.b(2, 'S');
  blk.b(3, 'A');
  blk.w(4, 0x0102);
  blk.d(6, far(kRomSegment, kOemNameOffset));
  blk.d(10, 0);  // capabilities: 6-bit DAC
  blk.d(14, far(kRomSegment, kModeListOffset));
  blk.w(18, static_cast<uint16_t>(kLinearBytes / kBankBytes));
  regs.ax = kOk;
}

void mode_info(VideoHardware& hw, Regs& regs) {
  const VideoMode* m = find_mode(regs.cx & 0x3FFF);
  // BIOS modes are refused here although set_mode accepts them. On failure the caller's block is
  // left as it was.
  if (!m || !m->is_vesa()) {
    regs.ax = kFailed;
    return;
  }
  Block blk{hw.ram(), linear(regs.es, regs.di)};
  blk.clear(256);
  // Supported, extended information, BIOS output, colour, graphics.
  blk.w(0x00, 0x001F);
  blk.b(0x02, 0x07);  // window A: exists, readable, writable
  blk.b(0x03, 0x00);  // no window B
  blk.w(0x04, 64);    // granularity in KB
  blk.w(0x06, 64);    // size in KB
  blk.w(0x08, 0xA000);
  blk.w(0x0A, 0x0000);
  blk.d(0x0C, far(kRomSegment, kWindowFunctionOffset));
  blk.w(0x10, m->bytes_per_line);
  blk.w(0x12, m->width);
  blk.w(0x14, m->height);
  blk.b(0x16, 8);
  blk.b(0x17, m->char_height);
  blk.b(0x18, 1);  // planes
  blk.b(0x19, m->bits_per_pixel);
  blk.b(0x1A, 1);                              // banks
  blk.b(0x1B, m->bits_per_pixel > 8 ? 6 : 4);  // direct colour : packed pixel
  blk.b(0x1C, 0);
  const uint32_t frame = static_cast<uint32_t>(m->bytes_per_line) * m->height;
  // Whole frames that fit in video memory, less the first: room for three gives 2.
  blk.b(0x1D, static_cast<uint8_t>(kLinearBytes / frame - 1));  // further pages
  blk.b(0x1E, 1);
  blk.b(0x1F, m->red_size);
  blk.b(0x20, m->red_pos);
  blk.b(0x21, m->green_size);
  blk.b(0x22, m->green_pos);
  blk.b(0x23, m->blue_size);
  blk.b(0x24, m->blue_pos);
  blk.b(0x25, m->rsvd_size);
  blk.b(0x26, m->rsvd_pos);
  regs.ax = kOk;
}

void set_mode(VideoHardware& hw, Regs& regs) {
  const uint16_t number = regs.bx & 0x3FFF;
  const VideoMode* m = find_mode(number);
  // Bit 14 was masked out of number, so it has to be tested in BX itself. A refused request leaves
  // the current mode running.
  if (!m || (regs.bx & 0x4000) != 0) {
    regs.ax = kFailed;
    return;
  }
  set_video_mode(hw, *m, (regs.bx & 0x8000) != 0);
  regs.ax = kOk;
}

void window_control(VideoHardware& hw, Regs& regs) {
  // Only window A exists, so a BL other than 0 fails for both setting and reading.
  if (regs.bl() != 0 || regs.bh() > 1) {
    regs.ax = kFailed;
    return;
  }
  if (regs.bh() == 0)
    hw.memory.set_bank(regs.dx);
  else
    regs.dx = hw.memory.bank();
  regs.ax = kOk;
}

}  // namespace

bool int10_vesa_service(VideoHardware& hw, Regs& regs) {
  if (regs.ah() != 0x4F) return false;
  switch (regs.al()) {
    case 0x00:
      controller_info(hw, regs);
      break;
    case 0x01:
      mode_info(hw, regs);
      break;
    case 0x02:
      set_mode(hw, regs);
      break;
    case 0x03:
      regs.bx = hw.mode->number;
      regs.ax = kOk;
      break;
    case 0x05:
      window_control(hw, regs);
      break;
    default:
      // An unknown AL still counts as handled: the function returns true and the failure shows
      // only in AX.
      regs.ax = kFailed;
      break;
  }
  return true;
}

}  // namespace pc
