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
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/machine.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"
#include "rtlib16/state.h"

namespace rt16::internal {
namespace {

// BIOS data area: the mode byte, and the fields the channels read too.
constexpr uint32_t kBdaMode = 0x449;
using rtio::kBdaActivePage;
using rtio::kBdaColumns;
using rtio::kBdaPageOffset;
using rtio::kBdaRowsMinusOne;

// VGA graphics controller and sequencer.
constexpr uint16_t kGcIndex = 0x3CE, kGcData = 0x3CF, kSeqIndex = 0x3C4, kSeqData = 0x3C5;
constexpr uint8_t kGcSetReset = 0, kGcEnableSetReset = 1, kGcFunction = 3, kGcBitMask = 8;
constexpr uint8_t kSeqMapMask = 2;

Pen& pen() {
  return state().pen;
}

struct BiosVideo {
  uint8_t mode;
  uint16_t columns;
  uint16_t page_offset;
  uint8_t page;
};

// The fields lie in plain RAM: read them in one view of the BIOS data area.
BiosVideo read_bios_video() {
  const pc::Memory& mem = memory();
  constexpr uint32_t kFirst = kBdaMode, kLength = kBdaActivePage + 1 - kBdaMode;
  if (const uint8_t* bda = mem.span(kFirst, kLength)) {
    const auto word = [&](uint32_t at) {
      return static_cast<uint16_t>(bda[at - kFirst] | (bda[at + 1 - kFirst] << 8));
    };
    return {bda[kBdaMode - kFirst], word(kBdaColumns), word(kBdaPageOffset), bda[kBdaActivePage - kFirst]};
  }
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

void gc(pc::Machine& m, uint8_t index, uint8_t value) {
  m.out8(kGcIndex, index);
  m.out8(kGcData, value);
}

void plain_controller() {
  pc::Machine& m = machine();
  gc(m, kGcBitMask, 0xFF);
  gc(m, kGcFunction, 0x00);
  gc(m, kGcEnableSetReset, 0x00);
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
  Planar(pc::Machine& m, Size s, uint32_t page_start, uint32_t row_bytes, bool plain)
      : machine(m), memory(m.memory()), size(s), page(page_start), columns(row_bytes), plain_store(plain) {}

  pc::Machine& machine;
  pc::Memory& memory;
  Size size;
  uint32_t page;      // page offset / 16 x 16: where the screen starts in the planes
  uint32_t columns;   // bytes per scan line
  bool plain_store;   // whole bytes may be stored without reading them
  int bit_mask = -1;  // what this line last gave the bit mask register, -1 before
  // The stepping gathers its bytes here and they go to the controller in
  // the same order in runs: the loops then keep their working values in
  // registers instead of saving them around every port and memory access.
  struct Byte {
    uint32_t address;
    uint8_t mask;
  };
  // The loops count the bytes they gathered in a variable of their own,
  // which then stays in a register. A whole line inside holds() fits, so
  // those loops need not look for a full buffer.
  std::array<Byte, 1024> pending;  // not cleared per line: only the counted ones are read

  // One byte's pixels of row y from byte column bx, through the latches.
  // kInside: the caller has made sure by holds() that the byte is on the
  // screen and in the planes' window; otherwise every byte is checked.
  template <bool kInside>
  void write(uint32_t& count, int32_t bx, int32_t y, uint8_t mask) {
    if (mask == 0) return;
    // Unsigned compares also drop negative rows and columns.
    if (!kInside && (static_cast<uint32_t>(y) >= static_cast<uint32_t>(size.height) ||
                     static_cast<uint32_t>(bx) >= static_cast<uint32_t>(size.width + 7) / 8))
      return;
    // Inside the 64 KB window of the planes, whatever the page offset (at
    // most FFF0h + FFFFh x 600 + 100: no wrap in 32 bits).
    const uint32_t offset = page + columns * static_cast<uint32_t>(y) + static_cast<uint32_t>(bx);
    if (!kInside && offset > 0xFFFF) return;
    put<false>(count, 0xA0000u + offset, mask);
  }

  // A byte at its window address; kInside as for write().
  template <bool kInside>
  void put(uint32_t& count, uint32_t address, uint8_t mask) {
    if (mask == 0) return;
    pending[count++] = {address, mask};
    if (!kInside && count == pending.size()) count = flush(count);
  }

  // The window address of row y's first byte; the loops inside follow it
  // from row to row instead of multiplying for every byte.
  uint32_t row_address(int32_t y) const { return 0xA0000u + page + columns * static_cast<uint32_t>(y); }

  // write() for the shallow loop's bytes, which it hands over only when
  // `take`: inside, without a branch on it (the stepping's turns are hard
  // to predict), the byte stored always and counted only when taken.
  template <bool kInside>
  void write_if(uint32_t& count, bool take, int32_t bx, int32_t y, uint32_t row, uint8_t mask) {
    if constexpr (kInside) {
      pending[count] = {row + static_cast<uint32_t>(bx), mask};
      count += static_cast<uint32_t>(take) & static_cast<uint32_t>(mask != 0);
    } else if (take) {
      write<false>(count, bx, y, mask);
    }
  }

  // True when every pixel from (x0, y0) to (x1, y1), x0 <= x1, is on the
  // screen and every byte of theirs in the planes' window (the offsets grow
  // with the row and the column, so the far corner decides), and the line's
  // bytes (at most one per pixel, and the last one) fit in pending.
  bool holds(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    const int32_t top = std::min(y0, y1), bottom = std::max(y0, y1);
    constexpr auto kRoom = static_cast<int32_t>(std::tuple_size_v<decltype(pending)>) - 2;
    return x0 >= 0 && x1 < size.width && top >= 0 && bottom < size.height && x1 - x0 <= kRoom &&
           bottom - top <= kRoom &&
           page + columns * static_cast<uint32_t>(bottom) + static_cast<uint32_t>(x1 >> 3) <= 0xFFFF;
  }

  // The first `count` gathered bytes, each a read (loading the latches) and
  // a write; none are left.
  [[gnu::noinline]] uint32_t flush(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      const Byte b = pending[i];
      if (b.mask != bit_mask) {  // steep lines keep their bit for several rows
        machine.out8(kGcData, b.mask);  // the bit mask register stays selected
        bit_mask = b.mask;
      }
      if (!(b.mask == 0xFF && plain_store)) (void)memory.read8(b.address);
      memory.write8(b.address, 0xFF);  // set/reset gives the colour to all four planes
    }
    return 0;
  }
};

Planar start_planar(const BiosVideo& v, uint8_t colour, uint8_t draw_mask) {
  pc::Machine& m = machine();
  const bool xor_mode = (colour & 0x80) != 0;
  gc(m, kGcFunction, xor_mode ? 0x18 : 0x00);
  gc(m, kGcSetReset, static_cast<uint8_t>(colour & 0x7F));
  gc(m, kGcEnableSetReset, 0x0F);
  m.out8(kSeqIndex, kSeqMapMask);
  m.out8(kSeqData, 0x0F);
  m.out8(kGcIndex, kGcBitMask);  // the writes below set only its data
  return Planar(m, screen_size(v.mode), (v.page_offset / 16u) * 16u, v.columns, !xor_mode && draw_mask == 0xFF);
}

uint8_t bit_of(int32_t x) {
  return static_cast<uint8_t>(0x80u >> (x & 7));
}

// The bit of the pixel right of the one in `bit`: the next byte's bit 7
// after bit 0.
uint8_t next_bit(uint8_t bit) {
  return static_cast<uint8_t>((bit >> 1) | (bit << 7));
}

// The stepping of a planar line from its left end; kInside as for
// Planar::write, when the whole line holds.
template <bool kInside>
void step_planar_line(Planar& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t draw_mask) {
  const int32_t dx = x1 - x0, dy = std::abs(y1 - y0), row_step = y1 < y0 ? -1 : 1;
  int32_t x = x0, y = y0;
  uint8_t bit = bit_of(x);  // follows x
  uint32_t gathered = 0;
  // Used inside only (unsigned: wraps harmlessly for rows off the screen).
  uint32_t row = p.row_address(y0);
  const uint32_t row_advance = row_step > 0 ? p.columns : 0u - p.columns;
  // The turns (e >= 0, ties included) are taken without branches.
  if (dx == 0 || dy >= dx) {
    // Vertical and steep: one pixel per row, the pattern as a sequence. A
    // vertical line keeps e = -dy < 0 and never turns.
    const int32_t straight = 2 * dx, turn = 2 * dx - 2 * dy;
    int32_t e = 2 * dx - dy;
    for (int32_t i = 0; i <= dy; ++i) {
      if constexpr (kInside) {
        if (next_pattern_bit(draw_mask)) p.put<true>(gathered, row + static_cast<uint32_t>(x >> 3), bit);
      } else if (next_pattern_bit(draw_mask) && x >= 0) {
        p.write<false>(gathered, x >> 3, y, bit);
      }
      y += row_step;
      row += row_advance;
      // As arithmetic: the compiler would branch on the selections.
      const int32_t right = static_cast<int32_t>(e >= 0);
      x += right;
      bit = static_cast<uint8_t>((bit >> right) | (bit << (8 - right)));
      e += straight + ((turn - straight) & -right);
    }
  } else {
    // Shallow and horizontal: the pixels of one byte written together,
    // the pattern by column position.
    const int32_t straight = 2 * dy, turn = 2 * dy - 2 * dx;
    int32_t e = 2 * dy - dx;
    uint8_t collected = 0;
    for (int32_t i = 0; i <= dx; ++i) {
      if (kInside || (x >= 0 && x < p.size.width)) collected = static_cast<uint8_t>(collected | bit);
      // A turn, or the next pixel in the next byte (bit 0 here), ends the
      // byte. As arithmetic: the compiler would branch on the selections.
      const int32_t down = static_cast<int32_t>(e >= 0);
      const int32_t ends_byte = down | (bit & 1);
      p.write_if<kInside>(gathered, ends_byte != 0 && (kInside || x >= 0), x >> 3, y, row,
                          static_cast<uint8_t>(collected & draw_mask));
      collected = static_cast<uint8_t>(collected & (ends_byte - 1));
      ++x;
      y += row_step & -down;
      row += row_advance & (0u - static_cast<uint32_t>(down));
      e += straight + ((turn - straight) & -down);
      bit = next_bit(bit);
    }
    --x;  // what is still collected belongs to the last pixel's byte
    p.write_if<kInside>(gathered, kInside || x >= 0, x >> 3, y, row, static_cast<uint8_t>(collected & draw_mask));
  }
  p.flush(gathered);
}

void planar_line(const BiosVideo& v, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour,
                 uint8_t draw_mask) {
  if (x1 < x0) {  // always from left to right
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  Planar p = start_planar(v, colour, draw_mask);
  if (p.holds(x0, y0, x1, y1))
    step_planar_line<true>(p, x0, y0, x1, y1, draw_mask);
  else
    step_planar_line<false>(p, x0, y0, x1, y1, draw_mask);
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
  pen() = Pen{};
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
  pen() = {x, y};
}

void rt_line_to(Int x, Int y, uint16_t colour) {
  const BiosVideo v = read_bios_video();
  const auto colour_byte = static_cast<uint8_t>(colour);
  const auto draw_mask = static_cast<uint8_t>(~(colour >> 8));
  const int32_t x0 = pen().x, y0 = pen().y, x1 = x, y1 = y;
  if (planar_mode(v.mode)) {
    planar_line(v, x0, y0, x1, y1, colour_byte, draw_mask);
  } else if (v.mode == 0x13) {
    byte_line(x0, y0, x1, y1, colour_byte, draw_mask);
  } else if (v.mode >= 4 && v.mode <= 6) {
    bresenham(x0, y0, x1, y1, draw_mask, [&](int32_t px, int32_t py) { cga_pixel(v, px, py, colour_byte); });
  } else {
    bresenham(x0, y0, x1, y1, draw_mask, [&](int32_t px, int32_t py) { bios_write_dot(v, px, py, colour_byte); });
  }
  pen() = {x, y};
}

void rt_set_pixel(Int x, Int y, uint8_t colour) {
  const BiosVideo v = read_bios_video();
  if (planar_mode(v.mode)) {
    Planar p = start_planar(v, colour, 0xFF);
    uint32_t gathered = 0;
    if (x >= 0) p.write<false>(gathered, x >> 3, y, bit_of(x));
    p.flush(gathered);
    plain_controller();
  } else if (v.mode == 0x13) {
    byte_pixel(x, y, colour);
  } else {
    bios_write_dot(v, x, y, colour);
  }
  pen() = {x, y};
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
