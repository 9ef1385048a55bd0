// Screen modes, pixels and lines of the 16-bit build. Nothing about the
// mode is remembered: every operation reads the BIOS data area afresh.
//
//   mode                      rt_line_to                 rt_set_pixel
//   0Dh..12h, 6Ah             planar, graphics controller planar
//   13h                       bytes at A000h, both ends  byte at A000h
//   4, 5 / 6                  CGA 2 / 1 bit, B800h       BIOS write dot
//   all others                BIOS write dot             BIOS write dot
//
// Pixels outside the mode's screen are dropped, so every store stays in
// video memory whatever the coordinates; the stepping is done in 32 bits.
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/machine.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"

namespace rt16::internal {
namespace {

// BIOS data area.
constexpr uint32_t kBdaMode = 0x449;
constexpr uint32_t kBdaColumns = 0x44A;
constexpr uint32_t kBdaPageOffset = 0x44E;
constexpr uint32_t kBdaActivePage = 0x462;
constexpr uint32_t kBdaRowsMinusOne = 0x484;

// VGA graphics controller and sequencer.
constexpr uint16_t kGcIndex = 0x3CE, kGcData = 0x3CF, kSeqIndex = 0x3C4, kSeqData = 0x3C5;
constexpr uint8_t kGcSetReset = 0, kGcEnableSetReset = 1, kGcFunction = 3, kGcBitMask = 8;
constexpr uint8_t kSeqMapMask = 2;

struct Pen {
  int16_t x = 0, y = 0;
};
Pen pen;

struct BiosVideo {
  uint8_t mode;
  uint16_t columns;
  uint16_t page_offset;
  uint8_t page;
};

BiosVideo read_bios_video() {
  const pc::Memory& mem = memory();
  return {mem.read8(kBdaMode), mem.read16(kBdaColumns), mem.read16(kBdaPageOffset), mem.read8(kBdaActivePage)};
}

bool planar_mode(uint8_t mode) {
  return (mode >= 0x0D && mode <= 0x12) || mode == 0x6A;
}

struct Size {
  int32_t width, height;
};

Size screen_size(uint8_t mode) {
  switch (mode) {
    case 0x04: case 0x05: case 0x0D: case 0x13: return {320, 200};
    case 0x06: case 0x0E: return {640, 200};
    case 0x0F: case 0x10: return {640, 350};
    case 0x11: case 0x12: return {640, 480};
    case 0x6A: return {800, 600};
    default: return {0, 0};
  }
}

bool on_screen(Size s, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

void gc(uint8_t index, uint8_t value) {
  machine().out8(kGcIndex, index);
  machine().out8(kGcData, value);
}

void plain_controller() {
  gc(kGcBitMask, 0xFF);
  gc(kGcFunction, 0x00);
  gc(kGcEnableSetReset, 0x00);
}

void bios_write_dot(const BiosVideo& v, int32_t x, int32_t y, uint8_t colour) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(0x0C00 | colour);
  r.set_bh(v.page);
  r.cx = static_cast<uint16_t>(x);
  r.dx = static_cast<uint16_t>(y);
  bios(0x10, r);
}

// The draw mask: rotated left before each pixel; the bit rotated out of
// bit 7 says whether the pixel is drawn.
bool next_pattern_bit(uint8_t& mask) {
  const bool draw = (mask & 0x80) != 0;
  mask = static_cast<uint8_t>((mask << 1) | (mask >> 7));
  return draw;
}

// --- planar ---

struct Planar {
  pc::Machine& machine;
  pc::Memory& memory;
  Size size;
  uint32_t base;     // A000h + page offset / 16, as a flat address
  uint32_t columns;  // bytes per scan line
  bool plain_store;  // whole bytes may be stored without reading them

  // One byte's pixels of row y from byte column bx, through the latches.
  void write(int32_t bx, int32_t y, uint8_t mask) const {
    if (mask == 0 || y < 0 || y >= size.height || bx < 0 || bx * 8 >= size.width) return;
    // Inside the 64 KB window of the planes, whatever the page offset.
    const uint64_t offset = uint64_t{base - 0xA0000u} + uint64_t{columns} * static_cast<uint32_t>(y) +
                            static_cast<uint32_t>(bx);
    if (offset > 0xFFFF) return;
    const uint32_t address = 0xA0000u + static_cast<uint32_t>(offset);
    machine.out8(kGcData, mask);  // the bit mask register stays selected
    if (!(mask == 0xFF && plain_store)) (void)memory.read8(address);  // loads the latches
    memory.write8(address, 0xFF);  // set/reset gives the colour to all four planes
  }
};

Planar start_planar(const BiosVideo& v, uint8_t colour, uint8_t draw_mask) {
  const bool xor_mode = (colour & 0x80) != 0;
  gc(kGcFunction, xor_mode ? 0x18 : 0x00);
  gc(kGcSetReset, static_cast<uint8_t>(colour & 0x7F));
  gc(kGcEnableSetReset, 0x0F);
  machine().out8(kSeqIndex, kSeqMapMask);
  machine().out8(kSeqData, 0x0F);
  machine().out8(kGcIndex, kGcBitMask);  // the writes below set only its data
  return {machine(), memory(), screen_size(v.mode), 0xA0000u + (v.page_offset / 16u) * 16u, v.columns,
          !xor_mode && draw_mask == 0xFF};
}

uint8_t bit_of(int32_t x) {
  return static_cast<uint8_t>(0x80u >> (x & 7));
}

void planar_line(const BiosVideo& v, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour,
                 uint8_t draw_mask) {
  if (x1 < x0) {  // always from left to right
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const Planar p = start_planar(v, colour, draw_mask);
  const int32_t dx = x1 - x0, dy = std::abs(y1 - y0), row_step = y1 < y0 ? -1 : 1;
  int32_t x = x0, y = y0;
  if (dx == 0 || dy >= dx) {
    // Vertical and steep: one pixel per row, the pattern as a sequence.
    int32_t e = 2 * dx - dy;
    for (int32_t i = 0; i <= dy; ++i) {
      if (next_pattern_bit(draw_mask) && x >= 0) p.write(x >> 3, y, bit_of(x));
      y += row_step;
      if (dx == 0) continue;
      if (e < 0) {
        e += 2 * dx;
      } else {
        ++x;
        e += 2 * dx - 2 * dy;
      }
    }
  } else {
    // Shallow and horizontal: the pixels of one byte written together,
    // the pattern by column position.
    int32_t e = 2 * dy - dx;
    uint8_t collected = 0;
    const auto flush = [&] {
      if (x >= 0) p.write(x >> 3, y, static_cast<uint8_t>(collected & draw_mask));
      collected = 0;
    };
    for (int32_t i = 0; i <= dx; ++i) {
      if (x >= 0 && x < p.size.width) collected = static_cast<uint8_t>(collected | bit_of(x));
      if (e < 0) {
        if ((x & 7) == 7) flush();
        ++x;
        e += 2 * dy;
      } else {
        flush();
        ++x;
        y += row_step;
        e += 2 * dy - 2 * dx;
      }
    }
    --x;  // what is still collected belongs to the last pixel's byte
    flush();
  }
  plain_controller();
}

// --- Bresenham for the BIOS and CGA paths ---

template <class Plot>
void bresenham(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t draw_mask, Plot plot) {
  const int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const bool x_major = dx >= dy;
  const int32_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  int32_t e = 2 * minor - major, x = x0, y = y0;
  for (int32_t i = 0; i <= major; ++i) {
    if (next_pattern_bit(draw_mask)) plot(x, y);
    if (e < 0) {
      (x_major ? x : y) += x_major ? sx : sy;
      e += 2 * minor;
    } else {
      x += sx;
      y += sy;
      e += 2 * minor - 2 * major;
    }
  }
}

void cga_pixel(const BiosVideo& v, int32_t x, int32_t y, uint8_t colour) {
  const bool two_bits = v.mode != 6;
  const Size s = screen_size(v.mode);
  if (!on_screen(s, x, y)) return;
  const uint32_t per_byte = two_bits ? 4 : 8;
  const uint32_t offset = static_cast<uint32_t>(x) / per_byte + 80u * (static_cast<uint32_t>(y) / 2) +
                          ((y & 1) ? 0x2000u : 0u);
  const uint32_t address = 0xB8000u + (v.page_offset / 16u) * 16u + offset;
  if (address > 0xBFFFF) return;
  const uint32_t position = static_cast<uint32_t>(x) % per_byte;
  const uint32_t shift = two_bits ? 6 - 2 * position : 7 - position;
  const uint32_t bits = two_bits ? (colour & 3u) : (colour & 1u);
  const auto pixel_mask = static_cast<uint8_t>((two_bits ? 3u : 1u) << shift);
  const bool xor_mode = (colour & 0x80) != 0;
  const uint8_t keep = xor_mode ? 0xFF : static_cast<uint8_t>(~pixel_mask);
  const auto value = static_cast<uint8_t>(bits << shift);
  memory().write8(address, static_cast<uint8_t>((memory().read8(address) & keep) ^ value));
}

void byte_pixel(int32_t x, int32_t y, uint8_t colour) {
  if (on_screen({320, 200}, x, y)) memory().write8(0xA0000u + static_cast<uint32_t>(320 * y + x), colour);
}

// Mode 13h: from both ends at once, one shared error term and draw-mask bit.
void byte_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour, uint8_t draw_mask) {
  const int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const bool x_major = dx >= dy;
  const int32_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  int32_t e = 2 * minor - major;
  int32_t ax = x0, ay = y0, bx = x1, by = y1;
  for (int32_t i = 0; i < (major + 2) / 2; ++i) {
    if (next_pattern_bit(draw_mask)) {
      byte_pixel(ax, ay, colour);
      byte_pixel(bx, by, colour);
    }
    if (e < 0) {
      if (x_major) {
        ax += sx;
        bx -= sx;
      } else {
        ay += sy;
        by -= sy;
      }
      e += 2 * minor;
    } else {
      ax += sx;
      bx -= sx;
      ay += sy;
      by -= sy;
      e += 2 * minor - 2 * major;
    }
  }
}

}  // namespace

void reset_screen() {
  pen = Pen{};
}

}  // namespace rt16::internal

namespace rt16 {

using namespace internal;

void rt_set_video_mode(Int mode) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(mode) & 0x00FF;
  bios(0x10, r);
}

void rt_clear_screen() {
  pc::Memory& mem = memory();
  const uint8_t stored_rows = mem.read8(kBdaRowsMinusOne);
  uint8_t rows = stored_rows;
  const bool one_more = rows == 0x24 || rows == 0x29;
  if (one_more) mem.write8(kBdaRowsMinusOne, ++rows);
  if (rows > 0x7F) rows = 0x7F;
  if (rows == 0) rows = 0x18;
  const uint16_t columns = mem.read16(kBdaColumns);
  const uint8_t mode = mem.read8(kBdaMode);
  plain_controller();
  pc::Regs scroll;
  scroll.ax = 0x0600;
  scroll.set_bh(mode <= 3 || mode == 7 ? 0x07 : 0x00);
  scroll.cx = 0;
  scroll.set_dh(rows);
  scroll.set_dl(static_cast<uint8_t>(columns - 1));
  bios(0x10, scroll);
  if (one_more) mem.write8(kBdaRowsMinusOne, stored_rows);
  pc::Regs cursor;
  cursor.ax = 0x0200;
  cursor.set_bh(mem.read8(kBdaActivePage));
  cursor.dx = 0;
  bios(0x10, cursor);
}

void rt_move_to(Int x, Int y) {
  pen = {x, y};
}

void rt_line_to(Int x, Int y, uint16_t colour) {
  const BiosVideo v = read_bios_video();
  const auto colour_byte = static_cast<uint8_t>(colour);
  const auto draw_mask = static_cast<uint8_t>(~(colour >> 8));
  const int32_t x0 = pen.x, y0 = pen.y, x1 = x, y1 = y;
  if (planar_mode(v.mode)) {
    planar_line(v, x0, y0, x1, y1, colour_byte, draw_mask);
  } else if (v.mode == 0x13) {
    byte_line(x0, y0, x1, y1, colour_byte, draw_mask);
  } else if (v.mode >= 4 && v.mode <= 6) {
    bresenham(x0, y0, x1, y1, draw_mask, [&](int32_t px, int32_t py) { cga_pixel(v, px, py, colour_byte); });
  } else {
    bresenham(x0, y0, x1, y1, draw_mask, [&](int32_t px, int32_t py) { bios_write_dot(v, px, py, colour_byte); });
  }
  pen = {x, y};
}

void rt_set_pixel(Int x, Int y, uint8_t colour) {
  const BiosVideo v = read_bios_video();
  if (planar_mode(v.mode)) {
    const Planar p = start_planar(v, colour, 0xFF);
    if (x >= 0) p.write(x >> 3, y, bit_of(x));
    plain_controller();
  } else if (v.mode == 0x13) {
    byte_pixel(x, y, colour);
  } else {
    bios_write_dot(v, x, y, colour);
  }
  pen = {x, y};
}

Int rt_read_pixel(Int x, Int y) {
  const BiosVideo v = read_bios_video();
  if (v.mode == 0x13) {
    if (!on_screen({320, 200}, x, y)) return 0;
    return memory().read8(0xA0000u + static_cast<uint32_t>(320 * y + x));
  }
  pc::Regs r;
  r.ax = 0x0D00;
  r.set_bh(v.page);
  r.cx = static_cast<uint16_t>(x);
  r.dx = static_cast<uint16_t>(y);
  bios(0x10, r);
  return r.al();
}

}  // namespace rt16
