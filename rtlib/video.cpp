// Video modes, frame-buffer copy, pixels, lines and graphics text, through
// the video BIOS, its VESA extension and the 64 KB window at A0000h.
//
//   request  use
//   00h      set a BIOS mode (AL)
//   02h      BIOS cursor (rt_locate, clear)
//   06h      scroll blank (clearing a text screen)
//   0Ch/0Dh  write / read a dot (BIOS modes without byte pixels)
//   1124h    8 x 16 graphics characters with 30 rows (modes 13h and above)
//   1130h    addresses of the 8 x 8 (BH=3) and 8 x 14 (BH=2) sets
//   4F01h    VESA mode information block (geometry, window granularity)
//   4F02h    VESA set mode
//   4F05h    VESA window position: bank selection, only when the bank changes
//
// Planar 16-colour modes are drawn through the VGA graphics controller
// (3CEh/3CFh) and sequencer map mask (3C4h/3C5h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/machine.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"
#include "rtlib/state.h"

namespace rt_internal {
namespace {

constexpr int32_t kErrorVideo = 15;
constexpr uint32_t kWindowBase = 0xA0000;
constexpr uint32_t kBankBytes = 0x10000;
constexpr uint32_t kMaxCellHeight = 32;

VideoState& video() {
  return state().video;
}

// --- banks ---

void set_window_position(uint8_t window, uint32_t bank) {
  pc::Regs r = service_call(0x4F05);
  r.bx = window;  // BH = 0: set
  r.dx = static_cast<uint16_t>(bank << video().bank_shift);
  real_interrupt(0x10, r);
}

// A bank the window can be moved to: a 16-bit bank whose window position
// fits the 16-bit position register.
bool bank_reachable(uint64_t bank) {
  return (bank << video().bank_shift) <= 0xFFFFu;
}

bool select_write_bank(uint64_t bank) {
  if (!bank_reachable(bank)) return false;
  if (bank != video().write_bank) {
    set_window_position(0, static_cast<uint32_t>(bank));
    video().write_bank = static_cast<uint16_t>(bank);
  }
  return true;
}

bool select_read_bank(uint64_t bank) {
  if (video().read_window == 0) {  // window A serves reads too
    if (!select_write_bank(bank)) return false;
    video().read_bank = static_cast<uint16_t>(bank);
    return true;
  }
  if (!bank_reachable(bank)) return false;
  if (bank != video().read_bank) {
    set_window_position(1, static_cast<uint32_t>(bank));
    video().read_bank = static_cast<uint16_t>(bank);
  }
  return true;
}

void store_byte(uint64_t offset, uint8_t value) {
  if (select_write_bank(offset >> 16))
    memory().write8(kWindowBase + static_cast<uint32_t>(offset & 0xFFFF), value);
}

uint8_t fetch_byte(uint64_t offset) {
  if (!select_read_bank(offset >> 16)) return 0;
  return memory().read8(kWindowBase + static_cast<uint32_t>(offset & 0xFFFF));
}

// Stores runs of bytes into video memory through the bank window. Its plain
// reference is store_byte of each byte in turn, lowest offset first: the
// bank selected only when it changes, before the bytes that need it land.
// Here a run goes in one copy per stretch of one bank, into the window's
// host bytes when it holds them as memory, else by write_block (which
// equals those byte stores). The whole window is looked up once after each
// selection and serves every later stretch of that bank: only the selection
// (an interrupt, which may run any code) can move the window or change what
// backs it, and between two runs the callers only read memory. One Stores
// serves one call of the library.
class Stores {
 public:
  // A run inside the window's bank and bytes is one copy.
  void run(const uint8_t* src, uint64_t offset, uint64_t n) {
    if (window_ != nullptr && (offset >> 16) == bank_ && n <= kBankBytes - (offset & 0xFFFF)) {
      std::memcpy(window_ + (offset & 0xFFFF), src, static_cast<size_t>(n));  // src is never video memory
      return;
    }
    run_by_banks(src, offset, n);
  }

 private:
  void run_by_banks(const uint8_t* src, uint64_t offset, uint64_t n);

  pc::Memory& m_ = memory();
  uint64_t bank_ = ~uint64_t{0};  // selected by this Stores; none yet
  uint8_t* window_ = nullptr;     // host bytes of the whole window in bank_, if held so
};

void Stores::run_by_banks(const uint8_t* src, uint64_t offset, uint64_t n) {
  pc::Memory& m = m_;
  while (n > 0) {
    const uint64_t bank = offset >> 16;
    if (bank != bank_) {
      if (!select_write_bank(bank)) return;  // every later offset is higher
      bank_ = bank;
      window_ = m.window_bytes(kWindowBase, kBankBytes);
    }
    const uint64_t in_bank = kBankBytes - (offset & 0xFFFF);
    const uint32_t chunk = static_cast<uint32_t>(std::min(n, in_bank));
    const uint32_t at = kWindowBase + static_cast<uint32_t>(offset & 0xFFFF);
    // src is never video memory: a row of RAM or a copy of one
    if (window_ != nullptr)
      std::memcpy(window_ + (offset & 0xFFFF), src, chunk);
    else if (uint8_t* bytes = m.window_bytes(at, chunk))
      std::memcpy(bytes, src, chunk);
    else
      m.write_block(at, src, chunk);
    src += chunk;
    offset += chunk;
    n -= chunk;
  }
}

// --- pixels ---

bool is_planar(uint16_t mode) {
  return (mode >= 0x0D && mode <= 0x12) || mode == 0x6A;
}

struct Area {
  int64_t width, height;
};

// Where pixels of the current mode may go; everything else is dropped.
Area drawable_area() {
  if (video().bytes_per_pixel != 0 || video().mode >= 0x100) return {video().screen_width, video().screen_height};
  switch (video().mode) {
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13:
      return {320, 200};
    case 0x06:
    case 0x0E:
      return {640, 200};
    case 0x0F:
    case 0x10:
      return {640, 350};
    case 0x11:
    case 0x12:
      return {640, 480};
    case 0x6A:
      return {800, 600};
    default:
      return {0x10000, 0x10000};
  }
}

bool inside(Area area, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < area.width && y < area.height;
}

uint64_t pixel_offset(int64_t x, int64_t y) {
  return static_cast<uint64_t>(y) * static_cast<uint32_t>(video().bytes_per_line) +
         static_cast<uint64_t>(x) * static_cast<uint32_t>(video().bytes_per_pixel);
}

void store_pixel_bytes(uint64_t offset, uint32_t colour) {
  const int32_t b = video().bytes_per_pixel;
  if (b == 1) {
    store_byte(offset, static_cast<uint8_t>(colour));
  } else if (b == 2 && (offset & 1) == 0) {
    if (select_write_bank(offset >> 16))
      memory().write16(kWindowBase + static_cast<uint32_t>(offset & 0xFFFF), static_cast<uint16_t>(colour));
  } else if (b == 4 && (offset & 3) == 0) {
    if (select_write_bank(offset >> 16))
      memory().write32(kWindowBase + static_cast<uint32_t>(offset & 0xFFFF), colour);
  } else {
    for (int32_t i = 0; i < b; ++i)
      store_byte(offset + static_cast<uint32_t>(i), static_cast<uint8_t>(colour >> (8 * i)));
  }
}

void graphics_controller(uint8_t index, uint8_t value) {
  machine().out8(0x3CE, index);
  machine().out8(0x3CF, value);
}

void planar_pixel(int64_t x, int64_t y, uint32_t colour) {
  const Area area = drawable_area();
  const uint64_t offset =
      static_cast<uint64_t>(y) * static_cast<uint64_t>(area.width / 8) + static_cast<uint64_t>(x / 8);
  machine().out8(0x3C4, 2);
  machine().out8(0x3C5, 0x0F);                                  // all planes
  graphics_controller(0, static_cast<uint8_t>(colour & 0x0F));  // set/reset
  graphics_controller(1, 0x0F);                                 // enable set/reset
  graphics_controller(3, (colour & 0x80) ? 0x18 : 0x00);        // exclusive-or or replace
  graphics_controller(8, static_cast<uint8_t>(0x80u >> (x & 7)));
  const uint32_t address = kWindowBase + static_cast<uint32_t>(offset);
  memory().write8(address, memory().read8(address));  // the read loads the latches
  graphics_controller(8, 0xFF);
  graphics_controller(1, 0x00);
  graphics_controller(3, 0x00);
}

void bios_pixel(int64_t x, int64_t y, uint32_t colour) {
  pc::Regs r = service_call(static_cast<uint16_t>(0x0C00 | (colour & 0xFF)));
  r.set_bh(active_page());
  r.cx = static_cast<uint16_t>(x);
  r.dx = static_cast<uint16_t>(y);
  real_interrupt(0x10, r);
}

// One pixel in any mode, without moving the graphics cursor.
void put_pixel(int64_t x, int64_t y, uint32_t colour) {
  if (!inside(drawable_area(), x, y)) return;
  if (video().bytes_per_pixel != 0) {
    store_pixel_bytes(pixel_offset(x, y), colour);
  } else if (is_planar(video().mode)) {
    planar_pixel(x, y, colour);
  } else {
    bios_pixel(x, y, colour);
  }
}

// A cell in byte pixels: the visible part of each row is one run of video
// memory, stored as its single pixels would be, lowest offset first.
void draw_cell_rows(int32_t x, int32_t y, uint32_t glyph_address, uint32_t h, uint32_t foreground,
                    uint32_t background) {
  const Area area = drawable_area();
  const int64_t first = std::max<int64_t>(x, 0), end = std::min<int64_t>(int64_t{x} + 8, area.width);
  const auto b = static_cast<uint32_t>(video().bytes_per_pixel);
  const pc::Memory& m = memory();
  uint8_t run[8 * 4];
  Stores stores;
  for (uint32_t row = 0; row < h; ++row) {
    const uint8_t bits = m.read8(glyph_address + row);
    const int64_t py = int64_t{y} + row;
    if (first >= end || py < 0 || py >= area.height) continue;
    uint32_t k = 0;
    if (b == 1) {  // the common case, without the loop over a pixel's bytes
      for (int64_t px = first; px < end; ++px)
        run[k++] = static_cast<uint8_t>((bits & (0x80 >> (px - x))) ? foreground : background);
    } else {
      for (int64_t px = first; px < end; ++px) {
        const uint32_t colour = (bits & (0x80 >> (px - x))) ? foreground : background;
        for (uint32_t i = 0; i < b; ++i) run[k++] = static_cast<uint8_t>(colour >> (8 * i));
      }
    }
    stores.run(run, pixel_offset(first, py), k);
  }
}

struct Pair {
  uint32_t foreground, background;
};

Pair text_colours() {
  const uint32_t c = video().colour;
  switch (video().bytes_per_pixel) {
    case 0:
      return {c & 0x0F, (c >> 4) & 0x0F};
    case 1:
      return {c & 0xFF, (c >> 8) & 0xFF};
    case 2:
      return {c & 0xFFFF, c >> 16};
    default:
      return {c, 0};
  }
}

void bios_request(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  pc::Regs r = service_call(ax);
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  real_interrupt(0x10, r);
}

uint32_t font_address(uint8_t bh) {
  pc::Regs r = service_call(0x1130);
  r.set_bh(bh);
  real_interrupt(0x10, r);
  return linear(r.es, r.bp);
}

void read_vesa_geometry(uint16_t mode) {
  pc::Regs r = service_call(0x4F01);
  r.cx = mode;
  r.es = kDataSegment;
  r.di = kVesaInfoOffset;
  real_interrupt(0x10, r);  // the status is not checked
  const uint32_t block = linear(kDataSegment, kVesaInfoOffset);
  video().read_window = (memory().read8(block + 0x02) & 0x02) ? 0 : 1;
  const uint16_t granularity_kb = memory().read16(block + 0x04);
  video().bytes_per_line = memory().read16(block + 0x10);
  video().screen_width = memory().read16(block + 0x12);
  video().screen_height = memory().read16(block + 0x14);
  const uint32_t per_bank = granularity_kb == 0 ? 0 : 64u / granularity_kb;
  uint8_t shift = 0;
  while (per_bank >> (shift + 1)) ++shift;  // highest set bit; 0 when none
  video().bank_shift = shift;
  video().bytes_per_pixel = (memory().read8(block + 0x19) + 3) / 8;
}

// A copy to the screen is what the host shows as one frame.
void present() {
  machine().frame_presented();
}

}  // namespace

uint16_t current_mode() {
  return video().mode;
}

bool is_text_mode(uint16_t mode) {
  return mode <= 3 || mode == 7;
}

uint8_t active_page() {
  return machine().memory().read8(kBdaActivePage);
}

void set_bios_cursor(uint8_t row, uint8_t column) {
  pc::Regs r = service_call(0x0200);
  r.set_bh(active_page());
  r.set_dh(row);
  r.set_dl(column);
  real_interrupt(0x10, r);
}

void clear_text_screen() {
  uint8_t last_row = memory().read8(kBdaRowsMinusOne);
  if (last_row > 127) last_row = 127;
  if (last_row == 0) last_row = 24;
  if (last_row == 36 || last_row == 41) ++last_row;
  const uint16_t columns = memory().read16(kBdaColumns);
  const uint8_t last_column = static_cast<uint8_t>(columns == 0 ? 0 : columns - 1);
  pc::Regs r = service_call(0x0600);
  r.set_bh(is_text_mode(video().mode) ? 7 : 0);
  r.cx = 0;
  r.set_dh(last_row);
  r.set_dl(last_column);
  real_interrupt(0x10, r);
  set_bios_cursor(0, 0);
}

void draw_cell(int32_t x, int32_t y, uint32_t glyph_address, uint32_t h, uint32_t foreground,
               uint32_t background) {
  if (video().bytes_per_pixel > 0 && video().bytes_per_pixel <= 4)
    return draw_cell_rows(x, y, glyph_address, h, foreground, background);
  for (uint32_t row = 0; row < h; ++row) {
    const uint8_t bits = memory().read8(glyph_address + row);
    for (int32_t bit = 0; bit < 8; ++bit)
      put_pixel(int64_t{x} + bit, int64_t{y} + row, (bits & (0x80 >> bit)) ? foreground : background);
  }
}

void graphics_text_char(uint8_t character, uint8_t unit) {
  if (character == 0x0D) {
    video().cursor_x = 0;
    return;
  }
  uint32_t glyph, h;
  if (unit == 1) {
    h = 8;
    glyph = video().font_8x8 + character * h;
  } else if (unit == 2) {
    h = 14;
    glyph = video().font_8x14 + character * h;
  } else {
    h = std::min<uint32_t>(memory().read16(kBdaCharHeight), kMaxCellHeight);
    glyph = linear(memory().read16(kVector43 + 2), memory().read16(kVector43)) + character * h;
  }
  if (character == 0x0A) {
    video().cursor_y = static_cast<uint16_t>(video().cursor_y + h);
    return;
  }
  const Pair colours = text_colours();
  draw_cell(video().cursor_x, video().cursor_y, glyph, h, colours.foreground, colours.background);
  video().cursor_x = static_cast<uint16_t>(video().cursor_x + 8);
  if (int32_t{video().cursor_x} + 8 >= video().screen_width) {
    video().cursor_x = 0;
    video().cursor_y = static_cast<uint16_t>(video().cursor_y + h);
  }
}

void reset_video() {
  video() = VideoState{};
  video().mode = static_cast<uint16_t>(memory().read8(kBdaMode) & 0x7F);
  video().screen_width = 320;
  video().screen_height = 200;
  video().bytes_per_line = 320;
  video().bytes_per_pixel = video().mode == 0x13 ? 1 : 0;
  video().read_bank = 0xFFFF;
  video().colour = 7;
}

}  // namespace rt_internal

using namespace rt_internal;

void rt_set_video_mode(int32_t mode) {
  const auto word = static_cast<uint16_t>(mode);
  const bool bios_mode = (word & 0xFF00) == 0;
  if (bios_mode) {
    bios_request(static_cast<uint16_t>(word & 0xFF), 0, 0, 0);
    video().mode = static_cast<uint16_t>(word & 0x7F);
  } else {
    pc::Regs r = service_call(0x4F02);
    r.bx = word;
    real_interrupt(0x10, r);
    if (r.ax != 0x004F) rt_raise_error(kErrorVideo);  // trapped: carry on as if set
    video().mode = static_cast<uint16_t>(word & 0x7FFF);
  }

  set_window_position(0, 0);
  video().write_bank = 0;
  video().read_bank = 0xFFFF;

  video().screen_width = 320;
  video().screen_height = 200;
  video().bytes_per_line = 320;
  video().bank_shift = 0;
  video().bytes_per_pixel = video().mode == 0x13 ? 1 : 0;
  if (video().mode > 0x7F) read_vesa_geometry(video().mode);

  if (video().mode >= 0x13) {
    bios_request(0x1124, 0x0000, 0, 30);
    video().font_8x8 = font_address(0x03);
    video().font_8x14 = font_address(0x02);
  }

  switch (video().bytes_per_pixel) {
    case 0:
    case 1:
      video().colour = 7;
      break;
    case 2:
      video().colour = 0x0000AD55;
      break;
    default:
      video().colour = 0x00A0A0A0;
      break;
  }
}

void rt_put_image(Address source, int32_t rows, int32_t columns, int32_t y, int32_t x,
                  int32_t source_row_length) {
  if (!(video().mode == 0x13 || video().mode >= 0x100) || video().bytes_per_pixel == 0) {
    rt_raise_error(kErrorVideo);
    return;
  }
  const int64_t b = video().bytes_per_pixel;
  const int64_t s = b == 3 ? 4 : b;
  int64_t cols = columns, rws = rows, left = x, top = y;
  int64_t src = source;
  const int64_t source_line = int64_t{source_row_length} * s;
  if (cols * b <= 0 || rws <= 0) return present();

  // Clipped to the screen: nothing outside it is ever stored.
  if (left < 0) {
    src -= left * s;
    cols += left;
    left = 0;
  }
  if (top < 0) {
    src -= top * source_line;
    rws += top;
    top = 0;
  }
  cols = std::min<int64_t>(cols, int64_t{video().screen_width} - left);
  rws = std::min<int64_t>(rws, int64_t{video().screen_height} - top);
  if (cols <= 0 || rws <= 0) return present();

  const uint64_t row_bytes = static_cast<uint64_t>(cols * b);
  const uint64_t source_bytes = static_cast<uint64_t>(cols * s);
  std::vector<uint8_t>& gathered = state().gathered;
  pc::Memory& m = memory();
  Stores stores;
  // Rows in one stretch of plain RAM are taken from it without a look-up each.
  const uint8_t* all_rows = nullptr;
  if (b != 3 && source_line >= 0 && src >= 0) {
    const int64_t end = src + (rws - 1) * source_line + static_cast<int64_t>(source_bytes);
    if (end <= int64_t{0xFFFFFFFF})
      all_rows = m.span(static_cast<uint32_t>(src), static_cast<uint32_t>(end - src));
  }
  const uint64_t line = static_cast<uint32_t>(video().bytes_per_line);
  const uint64_t first_offset = pixel_offset(left, top);
  for (int64_t r = 0; r < rws; ++r) {
    if (all_rows != nullptr) {
      stores.run(all_rows + r * source_line, first_offset + static_cast<uint64_t>(r) * line, row_bytes);
      continue;
    }
    const int64_t from = src + r * source_line;
    const bool addressable =
        from >= 0 && from + static_cast<int64_t>(source_bytes) <= int64_t{0xFFFFFFFF} + 1;
    const uint8_t* row = nullptr;
    if (addressable) row = m.span(static_cast<uint32_t>(from), static_cast<uint32_t>(source_bytes));
    if (b == 3 || row == nullptr) {
      gathered.resize(row_bytes);
      if (b != 3 && addressable) {
        m.read_block(static_cast<uint32_t>(from), gathered.data(), static_cast<uint32_t>(source_bytes));
      } else {
        // Bounds-checked byte reads; 3-byte pixels drop the fourth source byte.
        uint64_t k = 0;
        for (uint64_t i = 0; i < source_bytes; ++i) {
          if (b == 3 && (i & 3) == 3) continue;
          const int64_t at = from + static_cast<int64_t>(i);
          if (row != nullptr)
            gathered[k++] = row[i];
          else
            gathered[k++] =
                (at >= 0 && at <= int64_t{0xFFFFFFFF}) ? m.read8(static_cast<uint32_t>(at)) : 0xFF;
        }
      }
      row = gathered.data();
    }
    stores.run(row, first_offset + static_cast<uint64_t>(r) * line, row_bytes);
  }
  present();
}

void rt_locate(int32_t row, int32_t column) {
  set_bios_cursor(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
  video().cursor_x = static_cast<uint16_t>(static_cast<uint32_t>(column) * 8u);
  video().cursor_y = static_cast<uint16_t>(static_cast<uint32_t>(row) * memory().read16(kBdaCharHeight));
}

void rt_set_pixel(int32_t x, int32_t y, uint32_t colour) {
  video().cursor_x = static_cast<uint16_t>(x);
  video().cursor_y = static_cast<uint16_t>(y);
  put_pixel(x, y, colour);
}

int32_t rt_read_pixel(int32_t x, int32_t y) {
  if (!inside(drawable_area(), x, y)) return 0;
  if (video().bytes_per_pixel == 0) {
    pc::Regs r = service_call(0x0D00);
    r.set_bh(active_page());
    r.cx = static_cast<uint16_t>(x);
    r.dx = static_cast<uint16_t>(y);
    real_interrupt(0x10, r);
    return r.al();
  }
  const uint64_t offset = pixel_offset(x, y);
  uint32_t value = 0;
  for (int32_t i = 0; i < video().bytes_per_pixel; ++i)
    value |= static_cast<uint32_t>(fetch_byte(offset + static_cast<uint32_t>(i))) << (8 * i);
  return static_cast<int32_t>(value);
}

void rt_clear_screen() {
  if (video().mode < 0x100) {
    clear_text_screen();
    return;
  }
  static const std::vector<uint8_t> zeros(kBankBytes, 0);
  const uint64_t total = static_cast<uint64_t>(static_cast<uint32_t>(video().bytes_per_line)) *
                         static_cast<uint32_t>(video().screen_height);
  Stores stores;
  for (uint64_t at = 0; at < total; at += kBankBytes)
    stores.run(zeros.data(), at, std::min<uint64_t>(kBankBytes, total - at));
  set_bios_cursor(0, 0);
  video().cursor_x = 0;
  video().cursor_y = 0;
}

void rt_move_to(int32_t x, int32_t y) {
  video().cursor_x = static_cast<uint16_t>(x);
  video().cursor_y = static_cast<uint16_t>(y);
}

void rt_line_to(int32_t x, int32_t y, uint32_t colour, uint8_t style) {
  int64_t cx = video().cursor_x, cy = video().cursor_y;
  const int64_t dx = std::abs(int64_t{x} - cx), dy = std::abs(int64_t{y} - cy);
  const int64_t sx = x >= cx ? 1 : -1, sy = y >= cy ? 1 : -1;
  const Area area = drawable_area();
  const bool x_major = dx >= dy;
  const int64_t steps = x_major ? dx : dy;
  const int64_t minor = x_major ? dy : dx;
  int64_t error = 2 * minor - steps;
  for (int64_t i = 0; i <= steps; ++i) {
    const bool skip = (style & 0x80) != 0;
    style = static_cast<uint8_t>((style << 1) | (style >> 7));
    if (!skip) put_pixel(cx, cy, colour);
    // Both coordinates only move one way: once past the area, nothing more shows.
    if ((sx > 0 && cx >= area.width) || (sx < 0 && cx < 0) || (sy > 0 && cy >= area.height) ||
        (sy < 0 && cy < 0))
      break;
    if (error > 0) {
      (x_major ? cy : cx) += x_major ? sy : sx;
      error -= 2 * steps;
    }
    error += 2 * minor;
    (x_major ? cx : cy) += x_major ? sx : sy;
  }
  video().cursor_x = static_cast<uint16_t>(x);
  video().cursor_y = static_cast<uint16_t>(y);
}

void rt_set_colour(uint32_t value) {
  video().colour = value;
}

const VideoState& rt_video_state() {
  return rt_internal::video();
}
