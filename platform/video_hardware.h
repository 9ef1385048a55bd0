// The devices of the display as one record, shared by the int 10h services
// and the picture output: each device keeps its own state; the BIOS state
// lives in the machine's BIOS data area as on a PC.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/int10_modes.h"
#include "platform/machine.h"
#include "platform/vga_attr.h"
#include "platform/vga_dac.h"
#include "platform/vga_gfx.h"
#include "platform/vga_memory.h"
#include "platform/vga_status.h"

namespace pc {

// BIOS data area fields (absolute addresses).
constexpr uint32_t kBdaEquipment = 0x410;
constexpr uint32_t kBdaMode = 0x449;
constexpr uint32_t kBdaColumns = 0x44A;
constexpr uint32_t kBdaPageBytes = 0x44C;
constexpr uint32_t kBdaPageOffset = 0x44E;
constexpr uint32_t kBdaCursors = 0x450;      // 8 words: low byte column, high byte row
constexpr uint32_t kBdaCursorShape = 0x460;  // low byte end line, high byte start line
constexpr uint32_t kBdaActivePage = 0x462;
constexpr uint32_t kBdaCrtcPort = 0x463;
constexpr uint32_t kBdaCgaMode = 0x465;
constexpr uint32_t kBdaCgaPalette = 0x466;
constexpr uint32_t kBdaRowsMinus1 = 0x484;
constexpr uint32_t kBdaCharHeight = 0x485;
constexpr uint32_t kBdaVideoControl = 0x487;  // bit 7: memory kept at the last mode set
constexpr uint32_t kBdaSwitches = 0x488;
constexpr uint32_t kBdaVgaFlags = 0x489;

constexpr uint32_t kVectorTable = 0x000;
constexpr uint8_t kVectorGraphicsFont = 0x43;  // 8 x h set of graphics modes
constexpr uint8_t kVectorUpperFont = 0x1F;     // 8 x 8 codes 80h..FFh

struct VideoHardware {
  explicit VideoHardware(Machine& m) : machine(m), memory(gfx), status(m) {}

  Machine& machine;
  VgaDac dac;
  VgaAttr attr;
  VgaGfx gfx;
  VgaMemory memory;
  VgaStatus status;
  const VideoMode* mode = nullptr;  // current mode (set by power_on)
  bool mode_was_set = false;

  Memory& ram() { return machine.memory(); }
  const Memory& ram() const { return machine.memory(); }
  uint8_t bda8(uint32_t a) const { return ram().read8(a); }
  uint16_t bda16(uint32_t a) const { return ram().read16(a); }
  void set_bda8(uint32_t a, uint8_t v) { ram().write8(a, v); }
  void set_bda16(uint32_t a, uint16_t v) { ram().write16(a, v); }

  uint8_t active_page() const { return bda8(kBdaActivePage); }
  uint32_t page_offset(uint8_t page) const { return static_cast<uint32_t>(page) * mode->page_bytes; }
  int rows() const { return bda8(kBdaRowsMinus1) + 1; }
  int columns() const { return bda16(kBdaColumns); }
  int char_height() const;  // BDA 485h, kept within 1..32

  // Cursor of a page (0..7): column, row.
  uint8_t cursor_column(uint8_t page) const { return bda8(kBdaCursors + 2u * (page & 7u)); }
  uint8_t cursor_row(uint8_t page) const { return bda8(kBdaCursors + 2u * (page & 7u) + 1); }
  void set_cursor(uint8_t page, uint8_t row, uint8_t column) {
    set_bda16(kBdaCursors + 2u * (page & 7u), static_cast<uint16_t>(row << 8 | column));
  }

  uint32_t vector(uint8_t n) const { return ram().read32(kVectorTable + 4u * n); }
  void set_vector(uint8_t n, uint16_t segment, uint16_t offset) {
    ram().write32(kVectorTable + 4u * n, static_cast<uint32_t>(segment) << 16 | offset);
  }
  // Linear address of a far pointer in the vector table format.
  static uint32_t far_to_linear(uint32_t far) {
    return linear(static_cast<uint16_t>(far >> 16), static_cast<uint16_t>(far));
  }
};

inline int VideoHardware::char_height() const {
  const int h = bda16(kBdaCharHeight);
  return h < 1 ? 1 : h > 32 ? 32 : h;
}

}  // namespace pc
