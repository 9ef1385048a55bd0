/*
 * Turns the emulated display's current mode into an indexed Screen, reading the hardware state and
 * changing only the output. render_screen loads the palette first, then the mode's scan-out kind
 * picks one renderer, which sizes the picture and fills in its pixels. The order matters because
 * direct-colour packed modes replace the palette just loaded. picture_mark draws nothing: it
 * condenses the state behind planar and packed pictures into a value that can be compared between
 * calls.
 */
#include "platform/video_render.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/video_hardware.h"
#include "platform/video_rom.h"

namespace pc {

namespace {

Rgb to_rgb(const Rgb6& c) {
  return {dac_to_8bit(c.r), dac_to_8bit(c.g), dac_to_8bit(c.b)};
}

void load_palette(const VideoHardware& hw, Screen& out) {
  for (int i = 0; i < 256; ++i)
    out.palette[static_cast<size_t>(i)] = to_rgb(hw.dac.entry(static_cast<uint8_t>(i)));
  // Packed pixels index the DAC directly, so their first 16 entries must not be remapped through
  // the attribute controller.
  if (hw.mode->scan_out == ScanOut::Packed) return;
  for (unsigned v = 0; v < 16; ++v) out.palette[v] = to_rgb(hw.dac.entry(hw.attr.palette(v)));
}

// Every renderer writes each pixel, so the old ones need no clearing.
void resize(Screen& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
}

// The glyphs come from the built-in arrays, not from the copy in the machine's memory; heights
// other than 8 and 14 get the 16-line set.
const uint8_t* rom_font(int height) {
  if (height == 8) return kFont8x8;
  if (height == 14) return kFont8x14;
  return kFont8x16;
}

// Cursor lines within a cell; the BIOS keeps them in 8-line units unless a
// program set lines beyond 7.
bool cursor_lines(uint16_t shape, int h, int& first, int& last) {
  int start = shape >> 8, end = shape & 0xFF;
  // Bit 5 of the start line hides the cursor.
  if (start & 0x20) return false;
  start &= 0x1F;
  end &= 0x1F;
  if (h > 8 && start <= 7 && end <= 7) {
    if (start == 6 && end == 7) {
      start = h - 3;
      end = h - 2;
    } else {
      start = start * h / 8;
      end = (end + 1) * h / 8 - 1;
    }
  }
  // A start below the end line or outside the cell shows no cursor; an end past the cell is cut to
  // its last line.
  if (start > end || start >= h) return false;
  first = start;
  last = std::min(end, h - 1);
  return true;
}

void render_text(const VideoHardware& hw, Screen& out, bool cursor_visible) {
  const VideoMode& m = *hw.mode;
  const int cols = m.columns;
  int h = hw.bda16(kBdaCharHeight);
  // Only heights with a font of their own are kept, so font indexing and row spacing agree;
  // anything else is drawn as 16.
  if (h != 8 && h != 14) h = 16;
  // Keeps the picture within 400 lines: at most 25 rows of 16, 28 of 14 or 50 of 8.
  const int rows = std::clamp(hw.rows(), 1, 400 / h);
  resize(out, cols * 8, rows * h);
  const uint8_t* font = rom_font(h);
  const uint32_t base = m.memory_base + hw.bda16(kBdaPageOffset);
  const bool mono = m.attr_palette == AttrPalette::Mono;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const uint32_t at = base + (static_cast<uint32_t>(r * cols + c)) * 2u;
      const uint8_t code = hw.ram().read8(at), attr = hw.ram().read8(at + 1);
      const auto fg = static_cast<uint8_t>(attr & 15), bg = static_cast<uint8_t>(attr >> 4);
      // The mask ignores the intensity bit and bit 7, so 09h, 81h and 89h are underlined as well
      // as 01h.
      const bool underline = mono && (attr & 0x77) == 0x01;
      for (int y = 0; y < h; ++y) {
        uint8_t bits = font[code * h + y];
        if (underline && y == h - 1) bits = 0xFF;
        uint8_t* p = &out.pixels[static_cast<size_t>((r * h + y) * out.width + c * 8)];
        for (int x = 0; x < 8; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  }
  if (!cursor_visible) return;
  const uint8_t page = hw.active_page();
  const int row = hw.cursor_row(page), col = hw.cursor_column(page);
  int first = 0, last = 0;
  // The position is that of the active page, while the cells come from the page offset. A cursor
  // outside the visible rows or columns is skipped, which also keeps the fill below inside the
  // pixel buffer.
  if (row >= rows || col >= cols || !cursor_lines(hw.bda16(kBdaCursorShape), h, first, last)) return;
  // The cursor takes the foreground colour of the cell it covers.
  const uint8_t fg = hw.ram().read8(base + static_cast<uint32_t>(row * cols + col) * 2u + 1) & 15;
  for (int y = first; y <= last; ++y)
    std::fill_n(&out.pixels[static_cast<size_t>((row * h + y) * out.width + col * 8)], 8, fg);
}

void render_cga(const VideoHardware& hw, Screen& out) {
  const VideoMode& m = *hw.mode;
  resize(out, m.width, m.height);
  const int bits = m.bits_per_pixel;
  for (int y = 0; y < m.height; ++y) {
    const uint32_t row =
        m.memory_base + static_cast<uint32_t>(y & 1) * 0x2000u + static_cast<uint32_t>(y >> 1) * 80u;
    for (int x = 0; x < m.width; ++x) {
      const uint8_t b = hw.ram().read8(row + static_cast<uint32_t>(x * bits / 8));
      // The leftmost pixel is in the highest bits: at 2 bits per pixel, x = 5 is in byte 1 with
      // shift 4.
      const int shift = bits == 2 ? (3 - (x & 3)) * 2 : 7 - (x & 7);
      out.pixels[static_cast<size_t>(y * m.width + x)] =
          static_cast<uint8_t>((b >> shift) & ((1 << bits) - 1));
    }
  }
}

// Extracts one colour component and fits it to the wanted number of bits: a 5-bit 31 becomes 7 in
// 3 bits by dropping the low bits, and a narrower component is shifted up. An absent component
// gives 0.
uint8_t field(uint32_t pixel, uint8_t size, uint8_t pos, int bits) {
  if (size == 0) return 0;
  const uint32_t v = (pixel >> pos) & ((1u << size) - 1u);
  return static_cast<uint8_t>(size >= bits ? v >> (size - bits) : v << (bits - size));
}

void render_packed(const VideoHardware& hw, Screen& out) {
  const VideoMode& m = *hw.mode;
  resize(out, m.width, m.height);
  const uint8_t* mem = hw.memory.linear();
  const uint32_t bpp = m.bytes_per_pixel();
  if (bpp == 1) {
    // Copied line by line because the line pitch may differ from the visible width.
    for (int y = 0; y < m.height; ++y)
      std::copy_n(mem + static_cast<size_t>(y) * m.bytes_per_line, m.width,
                  &out.pixels[static_cast<size_t>(y * m.width)]);
    return;
  }
  // This fixed palette decodes the index built below, red in bits 7..5, green in 4..2, blue in
  // 1..0: E3h is red 7, green 0, blue 3, shown as 255, 0, 255.
  for (int i = 0; i < 256; ++i) {
    const auto r = static_cast<uint8_t>(i >> 5), g = static_cast<uint8_t>((i >> 2) & 7),
               b = static_cast<uint8_t>(i & 3);
    out.palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(r * 255 / 7),
                                           static_cast<uint8_t>(g * 255 / 7),
                                           static_cast<uint8_t>(b * 255 / 3)};
  }
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      const uint8_t* p = mem + static_cast<size_t>(y) * m.bytes_per_line + static_cast<size_t>(x) * bpp;
      uint32_t pixel = 0;
      // Assembled low byte first, whatever the host's byte order.
      for (uint32_t i = 0; i < bpp; ++i) pixel |= static_cast<uint32_t>(p[i]) << (8 * i);
      const uint8_t r = field(pixel, m.red_size, m.red_pos, 3),
                    g = field(pixel, m.green_size, m.green_pos, 3),
                    b = field(pixel, m.blue_size, m.blue_pos, 2);
      out.pixels[static_cast<size_t>(y * m.width + x)] = static_cast<uint8_t>(r << 5 | g << 2 | b);
    }
  }
}

// The eight pixels of a plane byte, most significant bit first, as eight
// bytes of 0 or 1 in memory order: a plane's bits go to their place in
// eight pixels at once with one shift and an or.
constexpr std::array<uint64_t, 256> spread_plane_bytes() {
  std::array<uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned x = 0; x < 8; ++x) {
      // The leftmost pixel must land at the lowest address: 80h gives a 1 in the low byte on a
      // little-endian host and in the high byte on a big-endian one.
      const unsigned byte = std::endian::native == std::endian::little ? x : 7 - x;
      if ((b >> (7 - x)) & 1u) table[b] |= uint64_t{1} << (8 * byte);
    }
  return table;
}
constexpr std::array<uint64_t, 256> kPlaneSpread = spread_plane_bytes();

}  // namespace

void render_planar_plain(const VideoHardware& hw, Screen& out) {
  const VideoMode& m = *hw.mode;
  resize(out, m.width, m.height);
  const Planes& planes = hw.memory.planes();
  const int plane_count = m.attr_palette == AttrPalette::TwoColour ? 1 : 4;
  const uint32_t start = hw.bda16(kBdaPageOffset);
  for (int y = 0; y < m.height; ++y) {
    uint8_t* p = &out.pixels[static_cast<size_t>(y * m.width)];
    for (int xb = 0; xb < m.width / 8; ++xb) {
      // The address wraps per byte, so a line that runs past the end of a plane continues at its
      // start.
      const uint32_t at =
          (start + static_cast<uint32_t>(y) * m.bytes_per_line + static_cast<uint32_t>(xb)) % kPlaneBytes;
      for (int bit = 0; bit < 8; ++bit) {
        uint8_t v = 0;
        for (int k = 0; k < plane_count; ++k)
          if (planes[static_cast<size_t>(k)][at] & (0x80 >> bit)) v = static_cast<uint8_t>(v | (1 << k));
        p[xb * 8 + bit] = v;
      }
    }
  }
}

void render_planar(const VideoHardware& hw, Screen& out) {
  const VideoMode& m = *hw.mode;
  resize(out, m.width, m.height);
  const Planes& planes = hw.memory.planes();
  const bool one_plane = m.attr_palette == AttrPalette::TwoColour;
  const uint32_t start = hw.bda16(kBdaPageOffset);
  const int row_bytes = m.width / 8;
  for (int y = 0; y < m.height; ++y) {
    uint8_t* p = &out.pixels[static_cast<size_t>(y * m.width)];
    const uint32_t row = start + static_cast<uint32_t>(y) * m.bytes_per_line;
    for (int xb = 0; xb < row_bytes; ++xb) {
      const uint32_t at = (row + static_cast<uint32_t>(xb)) % kPlaneBytes;
      uint64_t v = kPlaneSpread[planes[0][at]];
      // Each table byte is 0 or 1, so shifts of up to 3 stay inside their byte and the planes
      // combine without carrying into neighbouring pixels.
      if (!one_plane)
        v |= kPlaneSpread[planes[1][at]] << 1 | kPlaneSpread[planes[2][at]] << 2 |
             kPlaneSpread[planes[3][at]] << 3;
      std::memcpy(p + static_cast<size_t>(xb) * 8, &v, sizeof v);
    }
  }
}

std::optional<PictureMark> picture_mark(const VideoHardware& hw) {
  const ScanOut scan_out = hw.mode->scan_out;
  if (scan_out == ScanOut::Text || scan_out == ScanOut::Cga) return std::nullopt;
  // Each count only grows, so their sum moves whenever any of them does.
  PictureMark mark;
  mark.writes = hw.memory.writes() + hw.dac.writes() + hw.attr.writes();
  mark.mode = hw.mode;
  // Only the planar renderer reads the page offset, so a changed offset matters to the mark in no
  // other mode counted here.
  if (scan_out == ScanOut::Planar) mark.start = hw.bda16(kBdaPageOffset);
  return mark;
}

void render_screen(const VideoHardware& hw, Screen& out, bool cursor_visible) {
  load_palette(hw, out);
  switch (hw.mode->scan_out) {
    case ScanOut::Text:
      render_text(hw, out, cursor_visible);
      break;
    case ScanOut::Cga:
      render_cga(hw, out);
      break;
    case ScanOut::Planar:
      render_planar(hw, out);
      break;
    case ScanOut::Packed:
      render_packed(hw, out);
      break;
  }
}

}  // namespace pc
