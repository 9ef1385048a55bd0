/*
 * Carries out the text, dot and character-set functions of int 10h in the current mode.
 * int10_text_service picks a helper from AH; characters end in write_cells, which stores cells in
 * text modes and draws glyphs dot by dot through put_dot in graphics modes. Teletype output and
 * strings pass through teletype, which also moves the cursor and scrolls at the bottom. Cursor,
 * row count and character height are asked from hw at each call, while the font and cursor
 * functions store new values in the BIOS data area and the interrupt vectors.
 */
#include "platform/int10_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "platform/host_interface.h"
#include "platform/video_hardware.h"
#include "platform/video_rom.h"

namespace pc {

namespace {

// Here bit 7 belongs to the pixel value, so put_dot and draw_glyph must not take it as the
// exclusive-or flag. The test also holds for the 16- and 32-bit modes, which are Packed too.
bool is_256_colour(const VideoMode& m) {
  return m.scan_out == ScanOut::Packed;
}

// ---- Dots -----------------------------------------------------------------

uint32_t cga_byte(int x, int y, int bits) {
  // Two neighbouring rows share one 80-byte index, the odd one lying 2000h higher. For x = 5, y =
  // 3 at 2 bits per pixel: 2000h + 1 * 80 + 5 * 2 / 8 = 2051h.
  const uint32_t row = static_cast<uint32_t>(y & 1) * 0x2000u + static_cast<uint32_t>(y >> 1) * 80u;
  return row + static_cast<uint32_t>(x) * static_cast<uint32_t>(bits) / 8u;
}

// The page matters only in Planar modes; the other layouts address a single screen.
void put_dot(VideoHardware& hw, uint8_t page, int x, int y, uint8_t colour) {
  const VideoMode& m = *hw.mode;
  // Callers pass coordinates unchecked, so this test has to come before an address is worked out.
  if (m.is_text() || x < 0 || y < 0 || x >= m.width || y >= m.height) return;
  const bool xor_mode = (colour & 0x80) != 0 && !is_256_colour(m);
  switch (m.scan_out) {
    case ScanOut::Cga: {
      const int bits = m.bits_per_pixel;
      const uint32_t at = m.memory_base + cga_byte(x, y, bits);
      // The leftmost pixel sits in the highest bits: at 2 bits per pixel, x = 5 gives shift 4 and
      // mask 30h.
      const int shift = bits == 2 ? (3 - (x & 3)) * 2 : 7 - (x & 7);
      const auto mask = static_cast<uint8_t>(((1 << bits) - 1) << shift);
      // The mask cuts the colour to the pixel's own bits, which also drops the exclusive-or flag.
      const auto value = static_cast<uint8_t>((colour << shift) & mask);
      const uint8_t old = hw.ram().read8(at);
      hw.ram().write8(
          at, xor_mode ? static_cast<uint8_t>(old ^ value) : static_cast<uint8_t>((old & ~mask) | value));
      break;
    }
    case ScanOut::Planar: {
      const uint32_t at =
          hw.page_offset(page) + static_cast<uint32_t>(y) * m.bytes_per_line + static_cast<uint32_t>(x) / 8;
      // The page offset is part of the sum, so even a dot inside the screen can fall past the end
      // of a plane.
      if (at >= kPlaneBytes) return;
      const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
      // Bit k of the colour goes to plane k. Colour 5 sets the dot in planes 0 and 2 and, without
      // exclusive-or, clears it in planes 1 and 3.
      for (size_t k = 0; k < 4; ++k) {
        uint8_t& b = hw.memory.planes()[k][at];
        const bool on = (colour >> k & 1) != 0;
        if (xor_mode)
          b = on ? static_cast<uint8_t>(b ^ bit) : b;
        else
          b = on ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
      }
      break;
    }
    case ScanOut::Packed: {
      const uint32_t bpp = m.bytes_per_pixel();
      const uint64_t at = static_cast<uint64_t>(y) * m.bytes_per_line + static_cast<uint64_t>(x) * bpp;
      if (at + bpp > kLinearBytes) return;
      uint8_t* p = hw.memory.linear() + at;
      // The low byte takes the colour and the others become 0, so get_dot, which reads just the
      // low byte, gives the same value back.
      p[0] = colour;
      for (uint32_t i = 1; i < bpp; ++i) p[i] = 0;
      break;
    }
    case ScanOut::Text:
      break;
  }
}

// Uses the same addressing as put_dot, so a change to a layout must be made in both. Text modes,
// dots off the screen and offsets past the end of a plane or of linear memory give 0.
uint8_t get_dot(const VideoHardware& hw, uint8_t page, int x, int y) {
  const VideoMode& m = *hw.mode;
  if (m.is_text() || x < 0 || y < 0 || x >= m.width || y >= m.height) return 0;
  switch (m.scan_out) {
    case ScanOut::Cga: {
      const int bits = m.bits_per_pixel;
      const uint8_t b = hw.ram().read8(m.memory_base + cga_byte(x, y, bits));
      const int shift = bits == 2 ? (3 - (x & 3)) * 2 : 7 - (x & 7);
      return static_cast<uint8_t>((b >> shift) & ((1 << bits) - 1));
    }
    case ScanOut::Planar: {
      const uint32_t at =
          hw.page_offset(page) + static_cast<uint32_t>(y) * m.bytes_per_line + static_cast<uint32_t>(x) / 8;
      if (at >= kPlaneBytes) return 0;
      uint8_t v = 0;
      for (size_t k = 0; k < 4; ++k)
        if (hw.memory.planes()[k][at] & (0x80u >> (x & 7))) v = static_cast<uint8_t>(v | (1u << k));
      return v;
    }
    case ScanOut::Packed: {
      const uint64_t at =
          static_cast<uint64_t>(y) * m.bytes_per_line + static_cast<uint64_t>(x) * m.bytes_per_pixel();
      return at < kLinearBytes ? hw.memory.linear()[at] : 0;
    }
    case ScanOut::Text:
      break;
  }
  return 0;
}

// ---- Text cells -----------------------------------------------------------

uint32_t cell_address(const VideoHardware& hw, uint8_t page, int row, int column) {
  // A cell is two bytes, character then attribute. With 80 columns, row 2, column 3 lies (2 * 80 +
  // 3) * 2 = 326 bytes into the page.
  return hw.mode->memory_base + hw.page_offset(page) +
         (static_cast<uint32_t>(row) * static_cast<uint32_t>(hw.columns()) + static_cast<uint32_t>(column)) *
             2u;
}

// Address of a glyph of the current graphics set (int 43h; codes 80h and
// above of an 8 x 8 set through int 1Fh).
uint32_t glyph_address(const VideoHardware& hw, uint8_t code, int height) {
  // The upper set begins with code 80h, so code 81h lies 8 bytes in. Other heights keep all 256
  // glyphs in one table.
  if (height == 8 && code >= 0x80)
    return VideoHardware::far_to_linear(hw.vector(kVectorUpperFont)) + (code - 0x80u) * 8u;
  return VideoHardware::far_to_linear(hw.vector(kVectorGraphicsFont)) +
         static_cast<uint32_t>(code) * static_cast<uint32_t>(height);
}

// Without exclusive-or the whole cell is painted, unset dots in colour 0, so the old character
// disappears.
void draw_glyph(VideoHardware& hw, uint8_t page, int row, int column, uint8_t code, uint8_t colour) {
  const int h = hw.char_height();
  const uint32_t glyph = glyph_address(hw, code, h);
  const bool xor_mode = (colour & 0x80) != 0 && !is_256_colour(*hw.mode);
  for (int r = 0; r < h; ++r) {
    const uint8_t bits = hw.ram().read8(glyph + static_cast<uint32_t>(r));
    for (int c = 0; c < 8; ++c) {
      const bool on = (bits & (0x80 >> c)) != 0;
      // Unset dots must be left alone: passed on as colour 0 they would lack the flag and erase
      // the background.
      if (xor_mode && !on) continue;
      put_dot(hw, page, column * 8 + c, row * h + r, on ? colour : 0);
    }
  }
}

// Starts at the stored cursor of the page and does not move it. A run wraps from the last column
// to the next row and stops after the last row without scrolling. keep_attr counts only in text
// modes, since glyphs need attr as their colour.
void write_cells(VideoHardware& hw, uint8_t page, uint8_t code, uint8_t attr, uint16_t count,
                 bool keep_attr) {
  const int cols = hw.columns(), rows = hw.rows();
  int row = hw.cursor_row(page), column = hw.cursor_column(page);
  for (uint32_t i = 0; i < count && row < rows; ++i) {
    if (hw.mode->is_text()) {
      const uint32_t at = cell_address(hw, page, row, column);
      hw.ram().write8(at, code);
      if (!keep_attr) hw.ram().write8(at + 1, attr);
    } else {
      draw_glyph(hw, page, row, column, code, attr);
    }
    if (++column >= cols) {
      column = 0;
      ++row;
    }
  }
}

// Text modes give the attribute in the high byte and the character in the low byte. In graphics
// modes any nonzero dot counts as set, and the pattern is compared with the glyphs from code 0
// upwards, so the lowest of several equal glyphs wins.
uint16_t read_cell(VideoHardware& hw, uint8_t page) {
  const int row = hw.cursor_row(page), column = hw.cursor_column(page);
  if (hw.mode->is_text()) return hw.ram().read16(cell_address(hw, page, row, column));
  const int h = hw.char_height();
  // One byte per glyph row with bit 7 leftmost, like the font data. The 32 rows match the greatest
  // height that character_sets accepts.
  std::array<uint8_t, 32> cell{};
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < 8; ++c)
      if (get_dot(hw, page, column * 8 + c, row * h + r) != 0)
        cell[static_cast<size_t>(r)] |= static_cast<uint8_t>(0x80 >> c);
  for (int code = 0; code < 256; ++code) {
    const uint32_t glyph = glyph_address(hw, static_cast<uint8_t>(code), h);
    bool same = true;
    for (int r = 0; r < h && same; ++r)
      same = hw.ram().read8(glyph + static_cast<uint32_t>(r)) == cell[static_cast<size_t>(r)];
    if (same) return static_cast<uint16_t>(code);
  }
  return 0;
}

// ---- Scrolling ------------------------------------------------------------

struct Window {
  // In character cells, with all four edges included.
  int top, left, bottom, right;
};

// Rows are visited from the side the text moves towards, so each source row is read before it is
// overwritten. With 5 rows and lines = 2, i = 0..2 copy and i = 3 and 4 become spaces in attr.
void scroll_text(VideoHardware& hw, const Window& w, int lines, uint8_t attr, bool up) {
  const uint8_t page = hw.active_page();
  const int height = w.bottom - w.top + 1;
  for (int i = 0; i < height; ++i) {
    const int row = up ? w.top + i : w.bottom - i;
    const int from = up ? row + lines : row - lines;
    const bool blank = lines == 0 || i + lines >= height;
    for (int c = w.left; c <= w.right; ++c) {
      const uint16_t cell =
          blank ? static_cast<uint16_t>(attr << 8 | 0x20) : hw.ram().read16(cell_address(hw, page, from, c));
      hw.ram().write16(cell_address(hw, page, row, c), cell);
    }
  }
}

// Byte rows of a graphics screen, for moving and filling whole scan lines.
struct ScanRows {
  int planes = 1;
  uint32_t cell_bytes = 1;                       // bytes of one character column in one scan line
  std::array<std::array<uint8_t, 4>, 4> fill{};  // per plane, repeated every fill_period bytes
  uint32_t fill_period = 1;
};

// Returns the start of the screen line, not of the window, if length bytes from there fit, and
// otherwise null. A caller with a window further right therefore passes x0 + length.
uint8_t* scan_line(VideoHardware& hw, int plane, int y, uint32_t length) {
  const VideoMode& m = *hw.mode;
  if (y < 0 || y >= m.height) return nullptr;
  switch (m.scan_out) {
    case ScanOut::Planar: {
      const uint32_t at = hw.page_offset(hw.active_page()) + static_cast<uint32_t>(y) * m.bytes_per_line;
      if (at + length > kPlaneBytes) return nullptr;
      return hw.memory.planes()[static_cast<size_t>(plane)].data() + at;
    }
    case ScanOut::Cga: {
      // Both 8 KB halves are asked for together, since even and odd rows lie in different ones.
      uint8_t* base = hw.ram().span(m.memory_base, 0x4000);
      const uint32_t at = cga_byte(0, y, m.bits_per_pixel);
      if (!base || at + length > 0x4000) return nullptr;
      return base + at;
    }
    case ScanOut::Packed: {
      const uint64_t at = static_cast<uint64_t>(y) * m.bytes_per_line;
      if (at + length > kLinearBytes) return nullptr;
      return hw.memory.linear() + at;
    }
    case ScanOut::Text:
      break;
  }
  return nullptr;
}

ScanRows scan_rows(const VideoMode& m, uint8_t colour) {
  ScanRows s;
  switch (m.scan_out) {
    case ScanOut::Planar:
      s.planes = 4;
      // Eight pixels share a plane byte, so each colour bit spreads to FFh or 00h.
      for (size_t k = 0; k < 4; ++k) s.fill[k][0] = (colour >> k & 1) ? 0xFF : 0x00;
      break;
    case ScanOut::Cga:
      s.cell_bytes = m.bits_per_pixel;  // 8 pixels of 2 or 1 bits
      // Repeats the pixel through the byte: colour 2 gives 2 * 55h = AAh, four pixels of value 2.
      s.fill[0][0] =
          m.bits_per_pixel == 2 ? static_cast<uint8_t>((colour & 3) * 0x55) : ((colour & 1) ? 0xFF : 0x00);
      break;
    default:
      s.cell_bytes = 8 * m.bytes_per_pixel();
      s.fill_period = m.bytes_per_pixel();
      s.fill[0][0] = colour;  // the pixel value colour, higher bytes 0
      break;
  }
  return s;
}

// A clear of whole scan lines that lie one after the other in memory (not
// the interleaved CGA rows) is one fill of the block, as the row-by-row loop
// would leave it. False when the loop must do it.
bool fill_in_one_piece(VideoHardware& hw, const ScanRows& s, int plane, int first_row, int rows, uint32_t x0,
                       uint32_t length) {
  const VideoMode& m = *hw.mode;
  // One memset can repeat only a single byte, and in a window narrower than the line it would
  // overwrite the neighbouring columns.
  if (m.scan_out == ScanOut::Cga || s.fill_period != 1 || x0 != 0 || length != m.bytes_per_line) return false;
  uint8_t* first = scan_line(hw, plane, first_row, length);
  uint8_t* last = scan_line(hw, plane, first_row + rows - 1, length);
  // If the first and last line are rows - 1 line lengths apart, the block between them has no gaps
  // and lies within the bounds already tested.
  if (!first || !last || last - first != static_cast<ptrdiff_t>(rows - 1) * static_cast<ptrdiff_t>(length))
    return false;
  std::memset(first, s.fill[static_cast<size_t>(plane)][0], static_cast<size_t>(rows) * length);
  return true;
}

// Works like scroll_text but in scan lines, once per plane, so that a planar pixel moves with all
// four of its bits.
void scroll_graphics(VideoHardware& hw, const Window& w, int lines, uint8_t colour, bool up) {
  const int h = hw.char_height();
  const ScanRows s = scan_rows(*hw.mode, colour);
  const uint32_t x0 = static_cast<uint32_t>(w.left) * s.cell_bytes;
  const uint32_t length = static_cast<uint32_t>(w.right - w.left + 1) * s.cell_bytes;
  const int height = (w.bottom - w.top + 1) * h;
  const int shift = lines * h;
  for (int plane = 0; plane < s.planes; ++plane) {
    if (lines == 0 && fill_in_one_piece(hw, s, plane, w.top * h, height, x0, length)) continue;
    for (int i = 0; i < height; ++i) {
      // For rows 2..4 with 8 lines each, y runs 16..39 when scrolling up and 39..16 when scrolling
      // down, which keeps source lines intact until they are read.
      const int y = up ? w.top * h + i : (w.bottom + 1) * h - 1 - i;
      uint8_t* dst = scan_line(hw, plane, y, x0 + length);
      // A line that does not fit in video memory is skipped, and the rest of the window is still
      // handled.
      if (!dst) continue;
      dst += x0;
      const bool blank = lines == 0 || i + shift >= height;
      // A source line that cannot be reached leaves src null, so the target is filled like a blank
      // one.
      const uint8_t* src = blank ? nullptr : scan_line(hw, plane, up ? y + shift : y - shift, x0 + length);
      if (src) {
        std::memmove(dst, src + x0, length);
      } else if (s.fill_period == 1) {
        std::memset(dst, s.fill[static_cast<size_t>(plane)][0], length);
      } else {
        // Pixels of several bytes need the pattern written out: at 2 bytes per pixel, colour 7
        // becomes 07h 00h 07h 00h.
        for (uint32_t b = 0; b < length; ++b)
          dst[b] = s.fill[static_cast<size_t>(plane)][(x0 + b) % s.fill_period];
      }
    }
  }
}

// Bottom and right are cut to the screen. A top or left edge beyond it then makes the window
// empty, and nothing happens.
void scroll(VideoHardware& hw, Regs& regs, bool up) {
  Window w{regs.ch(), regs.cl(), std::min<int>(regs.dh(), hw.rows() - 1),
           std::min<int>(regs.dl(), hw.columns() - 1)};
  if (w.top > w.bottom || w.left > w.right) return;
  int lines = regs.al();
  if (lines > w.bottom - w.top) lines = 0;  // as many lines as the window has: cleared
  if (hw.mode->is_text())
    scroll_text(hw, w, lines, regs.bh(), up);
  else
    scroll_graphics(hw, w, lines, regs.bh(), up);
}

// ---- Teletype -------------------------------------------------------------

void new_line(VideoHardware& hw, uint8_t page, int& row) {
  // Scrolls only when the step leaves the last row; row then stays on that row. The caller stores
  // the cursor afterwards, so the column read from hw below is still the old one.
  if (++row < hw.rows()) return;
  row = hw.rows() - 1;
  // A register set of its own drives the scroll, so the registers of the int 10h caller stay as
  // they are.
  Regs s;
  s.set_al(1);
  s.cx = 0;
  s.set_dh(static_cast<uint8_t>(hw.rows() - 1));
  s.set_dl(static_cast<uint8_t>(hw.columns() - 1));
  // Text: the new line takes the attribute under the cursor; graphics: colour 0.
  s.set_bh(hw.mode->is_text() ? static_cast<uint8_t>(
                                    hw.ram().read16(cell_address(hw, page, row, hw.cursor_column(page))) >> 8)
                              : 0);
  scroll(hw, s, true);
}

// One character of teletype output. With use_attr the character takes
// attribute attr also in text modes (write string).
void teletype(VideoHardware& hw, uint8_t page, uint8_t ch, uint8_t attr, bool use_attr) {
  // Changes go into these copies and reach the stored cursor at the end, so write_cells still
  // draws at the old position.
  int row = hw.cursor_row(page), column = hw.cursor_column(page);
  switch (ch) {
    case 0x07:
      hw.machine.host().beep();
      return;
    case 0x08:
      // Backspace only moves the cursor: it erases nothing and stops at column 0.
      if (column > 0) --column;
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x0A:
      new_line(hw, page, row);
      break;
    default:
      write_cells(hw, page, ch, attr, 1, hw.mode->is_text() && !use_attr);
      if (++column >= hw.columns()) {
        column = 0;
        new_line(hw, page, row);
      }
      break;
  }
  hw.set_cursor(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

uint8_t teletype_page(const VideoHardware& hw, uint8_t page) {
  // A page number the mode does not have is replaced by the active page.
  return page < hw.mode->pages ? page : hw.active_page();
}

void write_string(VideoHardware& hw, Regs& regs) {
  const uint8_t page = teletype_page(hw, regs.bh());
  // teletype moves the stored cursor with each character, so the old word is kept here to be put
  // back when AL bit 0 is clear.
  const uint16_t saved = hw.bda16(kBdaCursors + 2u * page);
  hw.set_cursor(page, regs.dh(), regs.dl());
  const bool with_attrs = (regs.al() & 2) != 0;
  uint32_t at = linear(regs.es, regs.bp);
  // CX counts characters, not bytes: with attributes in the string, 3 characters take 6 bytes.
  for (uint32_t i = 0; i < regs.cx; ++i) {
    const uint8_t ch = hw.ram().read8(at++);
    const uint8_t attr = with_attrs ? hw.ram().read8(at++) : regs.bl();
    teletype(hw, page, ch, attr, true);
  }
  if ((regs.al() & 1) == 0) hw.set_bda16(kBdaCursors + 2u * page, saved);
}

// ---- Character sets -------------------------------------------------------

int rows_for(uint8_t row_code, uint8_t dl) {
  switch (row_code) {
    case 0x01:
      return 14;
    case 0x02:
      return 25;
    case 0x03:
      return 43;
    default:
      // A DL of 0 becomes 1 row, because the callers store rows - 1 in a byte and would otherwise
      // keep 255.
      return dl == 0 ? 1 : dl;
  }
}

// glyph_address reads the vector for each glyph, so the new set applies from the next character
// drawn, and dots already on the screen stay.
void set_graphics_font(VideoHardware& hw, uint16_t segment, uint16_t offset, int height, int rows) {
  hw.set_vector(kVectorGraphicsFont, segment, offset);
  hw.set_bda16(kBdaCharHeight, static_cast<uint16_t>(height));
  hw.set_bda8(kBdaRowsMinus1, static_cast<uint8_t>(rows - 1));
}

// Text modes: the screen takes as many rows of this height as 400 lines hold.
void set_text_font(VideoHardware& hw, int height) {
  if (!hw.mode->is_text()) return;
  // Gives 25 rows at height 16, 28 at 14 and 50 at 8.
  const int rows = 400 / height;
  hw.set_bda16(kBdaCharHeight, static_cast<uint16_t>(height));
  hw.set_bda8(kBdaRowsMinus1, static_cast<uint8_t>(rows - 1));
  // The page size has to follow the row count: 50 rows of 80 columns take 8000 bytes.
  hw.set_bda16(kBdaPageBytes, static_cast<uint16_t>(rows * hw.columns() * 2));
  hw.set_bda16(kBdaCursorShape, static_cast<uint16_t>((height - 3) << 8 | (height - 2)));
}

void font_info(VideoHardware& hw, Regs& regs) {
  uint32_t far = 0;
  // Stays the answer for the two vectors and the alternates; the fixed sets put in their own
  // height.
  int height = hw.char_height();
  switch (regs.bh()) {
    case 0x00:
      far = hw.vector(kVectorUpperFont);
      break;
    case 0x01:
      far = hw.vector(kVectorGraphicsFont);
      break;
    case 0x02:
      far = uint32_t{kRomSegment} << 16 | kFont8x14Offset;
      height = 14;
      break;
    case 0x03:
      far = uint32_t{kRomSegment} << 16 | kFont8x8Offset;
      height = 8;
      break;
    case 0x04:
      far = uint32_t{kRomSegment} << 16 | kFont8x8UpperOffset;
      height = 8;
      break;
    case 0x06:
      far = uint32_t{kRomSegment} << 16 | kFont8x16Offset;
      height = 16;
      break;
    case 0x05:
    case 0x07:
      far = uint32_t{kRomSegment} << 16 | kAlternateGlyphsOffset;
      break;
    default:
      // An unknown BH leaves the registers untouched.
      return;
  }
  regs.es = static_cast<uint16_t>(far >> 16);
  regs.bp = static_cast<uint16_t>(far);
  regs.cx = static_cast<uint16_t>(height);
  regs.set_dl(hw.bda8(kBdaRowsMinus1));
}

// The text loads do nothing in graphics modes, as set_text_font returns at once there. An unknown
// AL changes nothing, yet int10_text_service still reports the call as served.
void character_sets(VideoHardware& hw, Regs& regs) {
  switch (regs.al()) {
    case 0x01:
    case 0x11:
      set_text_font(hw, 14);
      break;
    case 0x02:
    case 0x12:
      set_text_font(hw, 8);
      break;
    case 0x04:
    case 0x14:
      set_text_font(hw, 16);
      break;
    case 0x20:
      hw.set_vector(kVectorUpperFont, regs.es, regs.bp);
      break;
    case 0x21: {
      // Keeps CX = 0 from giving a height of zero, and holds the height to the rows that read_cell
      // can compare.
      const int height = std::clamp<int>(regs.cx, 1, 32);
      set_graphics_font(hw, regs.es, regs.bp, height, rows_for(regs.bl(), regs.dl()));
      break;
    }
    case 0x22:
      set_graphics_font(hw, kRomSegment, kFont8x14Offset, 14, rows_for(regs.bl(), regs.dl()));
      break;
    case 0x23:
      set_graphics_font(hw, kRomSegment, kFont8x8Offset, 8, rows_for(regs.bl(), regs.dl()));
      break;
    case 0x24:
      set_graphics_font(hw, kRomSegment, kFont8x16Offset, 16, rows_for(regs.bl(), regs.dl()));
      break;
    case 0x30:
      font_info(hw, regs);
      break;
    default:
      break;
  }
}

}  // namespace

// True means that the function number is handled here, not that anything was drawn: a dot off the
// screen also returns true.
bool int10_text_service(VideoHardware& hw, Regs& regs) {
  switch (regs.ah()) {
    case 0x01:
      hw.set_bda16(kBdaCursorShape, regs.cx);
      return true;
    case 0x02:
      hw.set_cursor(regs.bh(), regs.dh(), regs.dl());
      return true;
    case 0x03:
      regs.set_dh(hw.cursor_row(regs.bh()));
      regs.set_dl(hw.cursor_column(regs.bh()));
      regs.cx = hw.bda16(kBdaCursorShape);
      return true;
    case 0x06:
      scroll(hw, regs, true);
      return true;
    case 0x07:
      scroll(hw, regs, false);
      return true;
    case 0x08:
      regs.ax = read_cell(hw, teletype_page(hw, regs.bh()));
      return true;
    case 0x09:
      write_cells(hw, teletype_page(hw, regs.bh()), regs.al(), regs.bl(), regs.cx, false);
      return true;
    case 0x0A:
      write_cells(hw, teletype_page(hw, regs.bh()), regs.al(), regs.bl(), regs.cx, hw.mode->is_text());
      return true;
    case 0x0C:
      // CX and DX widen as unsigned values, so FFFFh is column 65535, off the screen, and not -1.
      put_dot(hw, teletype_page(hw, regs.bh()), regs.cx, regs.dx, regs.al());
      return true;
    case 0x0D:
      regs.set_al(get_dot(hw, teletype_page(hw, regs.bh()), regs.cx, regs.dx));
      return true;
    case 0x0E:
      teletype(hw, teletype_page(hw, regs.bh()), regs.al(), regs.bl(), false);
      return true;
    case 0x11:
      character_sets(hw, regs);
      return true;
    case 0x13:
      write_string(hw, regs);
      return true;
    default:
      return false;
  }
}

}  // namespace pc
