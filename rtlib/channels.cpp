// Channels: every character operation of a program goes through a table of
// nine device types, each with five operations.
//
//   type  device            reset read      reset write        read                write
//   0     DOS console       drop line+ahead  -                 line buffer (0Ah)    DOS 02h, FF clears
//   1     keyboard/screen   drain BIOS keys  -                 DOS 08h              teletype 0Eh
//   2     DOS printer       -                -                 -                    DOS 05h
//   3     file              files.cpp (reset read, reset write, read, write, flush)
//   4     serial (unit)     -                -                 int 14h 02h, waits   int 14h 01h
//   5     BIOS printer      -                -                 -                    int 17h 00h
//   6     screen window     -                whole screen      int 16h 00h + echo   window / graphics text
//   7     none              -                -                 -                    -
//   8     ring buffer       oldest kept      empty             next or 1Ah          append
//
// A device type above 8 raises error 3 for every operation. Reads that do
// nothing return 1Ah, so that the number readers end on them.
#include <array>
#include <cstdint>

#include "platform/host.h"
#include "platform/machine.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"

namespace rt_internal {
namespace {

constexpr int32_t kErrorIo = 3;
constexpr uint32_t kLineCapacity = 128;  // characters including the CR

struct ConsoleLine {
  bool held = false;      // a line is in the buffer and its CR not yet read
  uint32_t position = 0;  // next character of the line
};

struct RingBuffer {
  std::array<uint8_t, 256> bytes{};
  uint8_t read = 0, write = 0, oldest = 0;  // wrap at 256 by their width
};

struct PushBack {
  uint8_t last = 0;
  bool pending = false;
};

ConsoleLine console;
RingBuffer ring;
PushBack push_back;
TextWindow window{0, 0, 79, 24, 0, 0};

void teletype(uint8_t character, uint8_t page, uint8_t colour) {
  pc::Regs r = service_call(static_cast<uint16_t>(0x0E00 | character));
  r.set_bh(page);
  r.set_bl(colour);
  real_interrupt(0x10, r);
}

void dos_request(uint8_t function, uint8_t al, uint16_t dx) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>((function << 8) | al);
  r.dx = dx;
  r.ds = kDataSegment;
  dos_call(r);
}

// --- operations shared by several devices ---

void do_nothing(uint8_t) {}
void write_nothing(uint8_t, uint8_t) {}
uint8_t read_nothing(uint8_t) {
  return kEndOfFile;
}

// --- 0: DOS console ---

uint32_t console_line_address() {
  return linear(kDataSegment, kConsoleLineOffset);
}

void console_reset_read(uint8_t) {
  console.held = false;
  dos_request(0x0C, 0x00, 0);  // flush the type-ahead, no read
}

uint8_t console_read(uint8_t) {
  const uint32_t line = console_line_address();
  if (!console.held) {
    memory().write8(line, kLineCapacity);
    dos_request(0x0A, 0, kConsoleLineOffset);
    teletype(0x0A, active_page(), 7);  // DOS echoed only the CR
    console.held = true;
    console.position = 0;
  }
  const uint8_t c = memory().read8(line + 2 + console.position);
  ++console.position;
  // A line always ends with its CR; the capacity guards a service that
  // left none.
  if (c == 0x0D || console.position >= kLineCapacity) console.held = false;
  return c;
}

void console_write(uint8_t, uint8_t c) {
  if (c == 0x0C) {
    clear_text_screen();
    c = 0x0D;
  }
  dos_request(0x02, 0, c);
}

// --- 1: keyboard and BIOS screen ---

bool bios_key_waiting() {
  pc::Regs r;
  r.ax = 0x0100;
  real_interrupt(0x16, r);
  return !r.zero();
}

uint8_t bios_read_key() {
  pc::Regs r;
  r.ax = 0x0000;
  real_interrupt(0x16, r);
  return r.al();
}

void keyboard_reset_read(uint8_t) {
  while (bios_key_waiting()) bios_read_key();
}

uint8_t keyboard_read(uint8_t) {
  pc::Regs r;
  r.ax = 0x0800;
  dos_call(r);
  return r.al();
}

void keyboard_write(uint8_t, uint8_t c) {
  teletype(c, 0, 7);
}

// --- 2: DOS printer ---

void dos_printer_write(uint8_t, uint8_t c) {
  dos_request(0x05, 0, c);
}

// --- 3: file ---

void file_device_reset_read(uint8_t) {
  file_reset_read();
}
void file_device_reset_write(uint8_t) {
  file_reset_write();
}
uint8_t file_device_read(uint8_t) {
  return file_read();
}
void file_device_write(uint8_t, uint8_t c) {
  file_write(c);
}
void file_device_flush(uint8_t) {
  file_flush();
}

// --- 4: serial port ---

uint8_t serial_read(uint8_t unit) {
  for (;;) {
    pc::Regs r;
    r.ax = 0x0200;
    r.dx = unit;
    real_interrupt(0x14, r);
    if ((r.ah() & 0x80) == 0) return r.al();
    // The port timed out: the read waits without limit, so let the host
    // deliver input (a headless run ends here when its script is used up).
    machine().host().wait_for_input(machine());
  }
}

void serial_write(uint8_t unit, uint8_t c) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(0x0100 | c);
  r.dx = unit;
  real_interrupt(0x14, r);
}

// --- 5: BIOS printer ---

void bios_printer_write(uint8_t unit, uint8_t c) {
  pc::Regs r;
  r.ax = c;
  r.dx = unit;
  real_interrupt(0x17, r);
}

// --- 6: screen window ---

struct Cursor {
  int32_t row, column;
};

Cursor bios_cursor(uint8_t page) {
  pc::Regs r = service_call(0x0300);
  r.set_bh(page);
  real_interrupt(0x10, r);
  return {r.dh(), r.dl()};
}

void set_window_cursor(uint8_t page, Cursor c) {
  const auto row = static_cast<uint8_t>(c.row);
  const auto column = static_cast<uint8_t>(c.column);
  if (window.cursor_by_data) {
    const uint32_t slot = kBdaCursors + 2u * (page & 7u);
    memory().write8(slot, column);
    memory().write8(slot + 1, row);
    return;
  }
  pc::Regs r = service_call(0x0200);
  r.set_bh(page);
  r.set_dh(row);
  r.set_dl(column);
  real_interrupt(0x10, r);
}

uint32_t colour() {
  return rt_video_state().colour;
}

uint8_t blank_attribute(uint16_t mode) {
  const uint32_t c = colour();
  if (is_text_mode(mode)) return static_cast<uint8_t>(c);
  if (mode == 0x13 || mode >= 0x100) return static_cast<uint8_t>(c >> 8);
  return static_cast<uint8_t>((c >> 4) & 0x0F);
}

void scroll_window(uint8_t lines) {
  pc::Regs r = service_call(static_cast<uint16_t>(0x0600 | lines));
  r.set_bh(blank_attribute(current_mode()));
  r.set_ch(window.top);
  r.set_cl(window.left);
  r.set_dh(window.bottom);
  r.set_dl(window.right);
  real_interrupt(0x10, r);
}

void bios_write_character(uint8_t page, uint8_t c, uint8_t colour_byte) {
  pc::Regs r = service_call(static_cast<uint16_t>(0x0900 | c));
  r.set_bh(page);
  r.set_bl(colour_byte);
  r.cx = 1;
  real_interrupt(0x10, r);
}

// BIOS graphics modes: a full block in the background first, then the
// character exclusive-or so that it shows in the foreground.
void bios_graphics_character(uint8_t page, uint8_t c, uint8_t foreground, uint8_t background) {
  if (background != 0 && background != foreground) {
    bios_write_character(page, 0xDB, background);
    bios_write_character(page, c, static_cast<uint8_t>(0x80 | (background ^ foreground)));
  } else {
    bios_write_character(page, c, foreground);
  }
}

void put_window_character(uint8_t page, Cursor at, uint8_t c) {
  const uint16_t mode = current_mode();
  const uint32_t col = colour();
  if (is_text_mode(mode)) {
    const uint32_t base = mode == 7 ? 0xB0000u : 0xB8000u;
    const uint32_t columns = memory().read16(kBdaColumns);
    const uint64_t cell = static_cast<uint64_t>(memory().read16(kBdaPageOffset)) +
                          (static_cast<uint64_t>(at.row) * columns + static_cast<uint32_t>(at.column)) * 2;
    if (cell + 1 >= 0x8000) return;  // outside the text memory
    memory().write8(base + static_cast<uint32_t>(cell), c);
    memory().write8(base + static_cast<uint32_t>(cell) + 1, static_cast<uint8_t>(col));
  } else if (mode == 0x13) {
    draw_cell(at.column * 8, at.row * 8, rt_video_state().font_8x8 + c * 8u, 8, col & 0xFF,
              (col >> 8) & 0xFF);
  } else {
    bios_graphics_character(page, c, static_cast<uint8_t>(col & 0x0F),
                            static_cast<uint8_t>((col >> 4) & 0x0F));
  }
}

bool inside_window(Cursor c) {
  return c.column >= window.left && c.column <= window.right && c.row >= window.top && c.row <= window.bottom;
}

void window_line_feed(Cursor& c) {
  switch (window.wrap_mode) {
    case 0:
      if (++c.row > window.bottom) {
        c.row = window.bottom;
        scroll_window(1);
      }
      break;
    case 1:
      if (++c.row > window.bottom) c.row = window.top;
      break;
    default:  // clip
      if (c.row < window.bottom) ++c.row;
      break;
  }
}

void window_character(uint8_t page, Cursor& c, uint8_t character) {
  switch (window.wrap_mode) {
    case 0:
      put_window_character(page, c, character);
      if (++c.column > window.right) {
        c.column = window.left;
        window_line_feed(c);
      }
      break;
    case 1:
      put_window_character(page, c, character);
      if (++c.column > window.right) c.column = window.left;
      break;
    default:  // clip: nothing outside the window, the cursor may stand past right
      if (inside_window(c)) {
        put_window_character(page, c, character);
        ++c.column;
      }
      break;
  }
}

void window_write(uint8_t unit, uint8_t character) {
  if (current_mode() >= 0x100) {
    graphics_text_char(character, unit);
    return;
  }
  const uint8_t page = active_page();
  Cursor c = bios_cursor(page);
  if (character == 0x0D) {
    c.column = window.left;
  } else if (character == 0x0A) {
    window_line_feed(c);
  } else {
    window_character(page, c, character);
  }
  set_window_cursor(page, c);
}

uint8_t window_read(uint8_t unit) {
  const uint8_t c = bios_read_key();
  window_write(unit, c);
  return c;
}

void whole_screen_window() {
  const uint8_t rows_minus_one = memory().read8(kBdaRowsMinusOne);
  const uint16_t columns = memory().read16(kBdaColumns);
  window.left = 0;
  window.top = 0;
  window.bottom = (rows_minus_one >= 12 && rows_minus_one <= 127) ? rows_minus_one : 24;
  window.right = (columns >= 21 && columns <= 160) ? static_cast<uint8_t>(columns - 1) : 79;
  window.wrap_mode = 0;
  window.cursor_by_data = 0;
}

void window_reset_write(uint8_t) {
  whole_screen_window();
  rt_set_colour(7);
  set_window_cursor(active_page(), {window.top, window.left});
}

// --- 8: ring buffer ---

void ring_reset_read(uint8_t) {
  ring.read = ring.oldest;
}
void ring_reset_write(uint8_t) {
  ring.read = ring.write = ring.oldest = 0;
}

uint8_t ring_read(uint8_t) {
  if (ring.read == ring.write) return kEndOfFile;
  return ring.bytes[ring.read++];
}

void ring_write(uint8_t, uint8_t c) {
  ring.bytes[ring.write++] = c;
  if (ring.write == ring.oldest) ++ring.oldest;  // at most 255 bytes are kept
  if (ring.write == ring.read) ++ring.read;
}

// --- the table ---

struct Device {
  void (*reset_read)(uint8_t unit);
  void (*reset_write)(uint8_t unit);
  uint8_t (*read)(uint8_t unit);
  void (*write)(uint8_t unit, uint8_t c);
  void (*flush)(uint8_t unit);
};

constexpr std::array<Device, 9> kDevices{{
    {console_reset_read, do_nothing, console_read, console_write, do_nothing},
    {keyboard_reset_read, do_nothing, keyboard_read, keyboard_write, do_nothing},
    {do_nothing, do_nothing, read_nothing, dos_printer_write, do_nothing},
    {file_device_reset_read, file_device_reset_write, file_device_read, file_device_write, file_device_flush},
    {do_nothing, do_nothing, serial_read, serial_write, do_nothing},
    {do_nothing, do_nothing, read_nothing, bios_printer_write, do_nothing},
    {do_nothing, window_reset_write, window_read, window_write, do_nothing},
    {do_nothing, do_nothing, read_nothing, write_nothing, do_nothing},
    {ring_reset_read, ring_reset_write, ring_read, ring_write, do_nothing},
}};

const Device* device_of(Channel channel) {
  const uint8_t type = static_cast<uint8_t>(channel & 0xFF);
  if (type >= kDevices.size()) {
    rt_raise_error(kErrorIo);
    return nullptr;
  }
  return &kDevices[type];
}

uint8_t unit_of(Channel channel) {
  return static_cast<uint8_t>(channel >> 8);
}

void put(uint8_t c, Channel channel) {
  if (const Device* d = device_of(channel)) d->write(unit_of(channel), c);
}

bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

int hex_digit(uint8_t c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void reset_channels() {
  console = {};
  ring = {};
  push_back = {};
  whole_screen_window();
}

}  // namespace rt_internal

using namespace rt_internal;

void rt_write_char(int32_t character, Channel channel) {
  put(static_cast<uint8_t>(character), channel);
}

void rt_write_newline(Channel channel) {
  put(0x0D, channel);
  put(0x0A, channel);
}

void rt_write_text(RtText text, Channel channel) {
  for (uint32_t i = 0; i < text.length; ++i) {
    const uint8_t c = text.bytes[i];
    put(static_cast<uint8_t>(c & 0x7F), channel);
    if (c & 0x80) break;  // the marked last character
  }
}

void rt_write_zero_text(std::string_view text, Channel channel) {
  for (char ch : text) {
    if (ch == '\0') break;
    put(static_cast<uint8_t>(ch), channel);
  }
}

void rt_write_a0_text(std::span<const uint8_t> text, Channel channel) {
  for (uint8_t c : text) {
    if (c == 0xA0) break;
    put(c, channel);
  }
}

void rt_write_int(int32_t value, Channel channel) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    put('-', channel);
    magnitude = 0u - magnitude;
  }
  bool started = false;
  for (uint32_t power = 1000000000u; power >= 10; power /= 10) {
    const uint32_t digit = magnitude / power;
    magnitude %= power;
    if (digit != 0) started = true;
    if (started) put(static_cast<uint8_t>('0' + digit), channel);
  }
  put(static_cast<uint8_t>('0' + magnitude), channel);
}

void rt_write_hex(uint32_t value, Channel channel) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4)
    put(static_cast<uint8_t>(kDigits[(value >> shift) & 0xF]), channel);
}

int32_t rt_read_byte(Channel channel) {
  if (push_back.pending) {
    push_back.pending = false;
    return push_back.last;
  }
  const Device* d = device_of(channel);
  const uint8_t c = d ? d->read(unit_of(channel)) : kEndOfFile;
  push_back.last = c;
  return c;
}

int32_t rt_read_int(Channel channel) {
  bool negative = false;
  uint8_t c;
  for (;;) {
    c = static_cast<uint8_t>(rt_read_byte(channel));
    if (is_digit(c)) break;
    if (c == kEndOfFile) return 0;
    if (c == '-') {
      negative = true;
    } else if (c != '_') {
      negative = false;  // the search starts again
    }
  }
  uint32_t value = 0;
  for (;;) {
    if (is_digit(c)) {
      value = value * 10u + static_cast<uint32_t>(c - '0');
    } else if (c != '_') {
      break;  // the ending character is consumed
    }
    c = static_cast<uint8_t>(rt_read_byte(channel));
    if (c == kEndOfFile) break;
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

uint32_t rt_read_hex(Channel channel) {
  int digit;
  for (;;) {
    const auto c = static_cast<uint8_t>(rt_read_byte(channel));
    if (c == kEndOfFile) return 0;
    digit = hex_digit(c);
    if (digit >= 0) break;
  }
  uint32_t value = static_cast<uint32_t>(digit);
  for (int count = 1; count < 8;) {
    const auto c = static_cast<uint8_t>(rt_read_byte(channel));
    if (c == '_') continue;
    digit = hex_digit(c);
    if (digit < 0) break;
    value = (value << 4) | static_cast<uint32_t>(digit);
    ++count;
  }
  return value;
}

void rt_push_back() {
  push_back.pending = true;
}

void rt_reset_input(Channel channel) {
  if (const Device* d = device_of(channel)) d->reset_read(unit_of(channel));
}

void rt_reset_output(Channel channel) {
  if (const Device* d = device_of(channel)) d->reset_write(unit_of(channel));
}

void rt_flush(Channel channel) {
  if (const Device* d = device_of(channel)) d->flush(unit_of(channel));
}

void rt_define_window(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t modes, bool clear) {
  window.left = static_cast<uint8_t>(left);
  window.top = static_cast<uint8_t>(top);
  window.right = static_cast<uint8_t>(right);
  window.bottom = static_cast<uint8_t>(bottom);
  window.wrap_mode = static_cast<uint8_t>(modes);
  window.cursor_by_data = static_cast<uint8_t>(modes >> 8);
  if (clear) scroll_window(0);
  set_window_cursor(active_page(), {window.top, window.left});
}

const TextWindow& rt_text_window() {
  return window;
}

void rt_recolour(int32_t attribute, int32_t first_row, int32_t first_column, int32_t last_row,
                 int32_t last_column) {
  const uint8_t page = active_page();
  const uint16_t mode = current_mode();
  const auto attr = static_cast<uint8_t>(attribute);
  pc::Regs saved = service_call(0x0300);
  saved.set_bh(page);
  real_interrupt(0x10, saved);
  pc::Regs hide = service_call(0x0100);
  hide.cx = 0x2000;  // cursor off
  real_interrupt(0x10, hide);

  // Rows and columns are 8-bit cursor positions.
  const int32_t row_end = last_row > 255 ? 255 : last_row;
  const int32_t column_end = last_column > 255 ? 255 : last_column;
  for (int32_t row = first_row < 0 ? 0 : first_row; row <= row_end; ++row) {
    for (int32_t column = first_column < 0 ? 0 : first_column; column <= column_end; ++column) {
      set_bios_cursor(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
      pc::Regs r = service_call(0x0800);
      r.set_bh(page);
      real_interrupt(0x10, r);
      const uint8_t c = r.al();
      if (is_text_mode(mode) || mode == 0x13 || mode >= 0x100) {
        bios_write_character(page, c, attr);
      } else {
        bios_graphics_character(page, c, attr & 0x0F, static_cast<uint8_t>(attr >> 4));
      }
    }
  }

  set_bios_cursor(saved.dh(), saved.dl());
  pc::Regs shape = service_call(0x0100);
  shape.cx = saved.cx;
  real_interrupt(0x10, shape);
}
