// Channels, the same in both run-time builds: every character operation of
// a program goes through a table of nine device types, each with five
// operations, and the text and number writers and readers sit on top.
//
//   type  device            reset read      reset write        read                write
//   0     DOS console       drop line+ahead  -                 line buffer (0Ah)    DOS 02h, FF clears
//   1     keyboard/screen   drain BIOS keys  -                 DOS 08h              teletype 0Eh
//   2     DOS printer       -                -                 -                    DOS 05h
//   3     file              file_channel.h (reset read, reset write, read, write, flush)
//   4     serial (unit)     -                -                 int 14h 02h, waits   int 14h 01h
//   5     BIOS printer      -                -                 -                    int 17h 00h
//   6     screen window     -                whole screen      int 16h 00h + echo   window / graphics text
//   7     none              -                -                 -                    -
//   8     ring buffer       oldest kept      empty             next or 1Ah          append
//
// A device type above 8 raises error 3 for every operation. Reads that do
// nothing return 1Ah, so that the number readers end on them. Numbers have
// the width of the build's integer: decimal output of its whole range,
// hexadecimal output with one digit per four bits, input wrapping modulo
// the width.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/host_interface.h"
#include "platform/machine.h"
#include "rtio/file_channel.h"
#include "rtio/port.h"
#include "rtio/text.h"

namespace rtio {

template <Port P>
class Channels {
 public:
  using Int = typename P::Int;
  using UInt = std::make_unsigned_t<Int>;
  static constexpr int kHexDigits = static_cast<int>(sizeof(Int) * 2);

  Files<P>& files() { return files_; }

  // Start-up: console line, ring buffer and push-back empty, the window the
  // whole screen, the file channel's buffers empty.
  void reset() {
    console_ = {};
    ring_ = {};
    push_back_ = {};
    whole_screen_window();
    files_.reset();
  }

  // --- writers ---

  void write_char(Int character, Channel channel) { put(static_cast<uint8_t>(character), channel); }

  void write_newline(Channel channel) {
    put(0x0D, channel);
    put(0x0A, channel);
  }

  void write_text(RtText text, Channel channel) {
    for (uint32_t i = 0; i < text.length; ++i) {
      const uint8_t c = text.bytes[i];
      put(static_cast<uint8_t>(c & 0x7F), channel);
      if (c & 0x80) break;  // the marked last character
    }
  }

  void write_zero_text(std::string_view text, Channel channel) {
    for (char ch : text) {
      if (ch == '\0') break;
      put(static_cast<uint8_t>(ch), channel);
    }
  }

  void write_a0_text(std::span<const uint8_t> text, Channel channel) {
    for (uint8_t c : text) {
      if (c == 0xA0) break;
      put(c, channel);
    }
  }

  void write_int(Int value, Channel channel) {
    UInt magnitude = static_cast<UInt>(value);
    if (value < 0) {
      put('-', channel);
      magnitude = static_cast<UInt>(UInt{0} - magnitude);
    }
    bool started = false;
    for (UInt power = largest_power_of_ten(); power >= 10; power = static_cast<UInt>(power / 10)) {
      const UInt digit = static_cast<UInt>(magnitude / power);
      magnitude = static_cast<UInt>(magnitude % power);
      if (digit != 0) started = true;
      if (started) put(static_cast<uint8_t>('0' + digit), channel);
    }
    put(static_cast<uint8_t>('0' + magnitude), channel);
  }

  void write_hex(UInt value, Channel channel) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (kHexDigits - 1) * 4; shift >= 0; shift -= 4)
      put(static_cast<uint8_t>(kDigits[(value >> shift) & 0xF]), channel);
  }

  // --- readers ---

  Int read_byte(Channel channel) {
    if (push_back_.pending) {
      push_back_.pending = false;
      return push_back_.last;
    }
    const Device* d = device_of(channel);
    const uint8_t c = d ? (this->*(d->read))(unit_of(channel)) : kEndOfFile;
    push_back_.last = c;
    return c;
  }

  // As count calls of read_byte whose bytes are dropped; a buffered file
  // passes over them without reading them.
  void skip_input(Channel channel, uint32_t count) {
    if (count > 0 && push_back_.pending) {
      read_byte(channel);
      --count;
    }
    if (count == 0) return;
    if ((channel & 0xFF) != kFileDevice) {
      for (; count > 0; --count) read_byte(channel);
      return;
    }
    push_back_.last = files_.skip(count);
  }

  Int read_int(Channel channel) {
    bool negative = false;
    uint8_t c;
    for (;;) {
      c = static_cast<uint8_t>(read_byte(channel));
      if (is_digit(c)) break;
      if (c == kEndOfFile) return 0;
      if (c == '-') {
        negative = true;
      } else if (c != '_') {
        negative = false;  // the search starts again
      }
    }
    UInt value = 0;
    for (;;) {
      if (is_digit(c)) {
        value = static_cast<UInt>(value * 10u + static_cast<UInt>(c - '0'));
      } else if (c != '_') {
        break;  // the ending character is consumed
      }
      c = static_cast<uint8_t>(read_byte(channel));
      if (c == kEndOfFile) break;
    }
    return static_cast<Int>(negative ? static_cast<UInt>(UInt{0} - value) : value);
  }

  UInt read_hex(Channel channel) {
    int digit;
    for (;;) {
      const auto c = static_cast<uint8_t>(read_byte(channel));
      if (c == kEndOfFile) return 0;
      digit = hex_digit(c);
      if (digit >= 0) break;
    }
    UInt value = static_cast<UInt>(digit);
    for (int count = 1; count < kHexDigits;) {
      const auto c = static_cast<uint8_t>(read_byte(channel));
      if (c == '_') continue;
      digit = hex_digit(c);
      if (digit < 0) break;
      value = static_cast<UInt>((value << 4) | static_cast<UInt>(digit));
      ++count;
    }
    return value;
  }

  void push_back() { push_back_.pending = true; }

  // --- channel operations ---

  void reset_input(Channel channel) {
    if (const Device* d = device_of(channel)) (this->*(d->reset_read))(unit_of(channel));
  }
  void reset_output(Channel channel) {
    if (const Device* d = device_of(channel)) (this->*(d->reset_write))(unit_of(channel));
  }
  void flush(Channel channel) {
    if (const Device* d = device_of(channel)) (this->*(d->flush))(unit_of(channel));
  }

  // --- the text window ---

  void define_window(Int left, Int top, Int right, Int bottom, Int modes, bool clear) {
    window_.left = static_cast<uint8_t>(left);
    window_.top = static_cast<uint8_t>(top);
    window_.right = static_cast<uint8_t>(right);
    window_.bottom = static_cast<uint8_t>(bottom);
    window_.wrap_mode = static_cast<uint8_t>(modes);
    window_.cursor_by_data = static_cast<uint8_t>(static_cast<UInt>(modes) >> 8);
    if (clear) scroll_window(0);
    set_window_cursor(active_page(), {window_.top, window_.left});
  }

  const TextWindow& window() const { return window_; }

  void recolour(Int attribute, Int first_row, Int first_column, Int last_row, Int last_column) {
    const uint8_t page = active_page();
    const uint16_t mode = P::video_mode();
    const auto attr = static_cast<uint8_t>(attribute);
    pc::Regs saved = service_call(0x0300);
    saved.set_bh(page);
    P::bios(0x10, saved);
    pc::Regs hide = service_call(0x0100);
    hide.cx = 0x2000;  // cursor off
    P::bios(0x10, hide);

    // Rows and columns are 8-bit cursor positions.
    const int32_t row_end = last_row > 255 ? 255 : last_row;
    const int32_t column_end = last_column > 255 ? 255 : last_column;
    for (int32_t row = first_row < 0 ? 0 : first_row; row <= row_end; ++row) {
      for (int32_t column = first_column < 0 ? 0 : first_column; column <= column_end; ++column) {
        set_bios_cursor(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
        pc::Regs r = service_call(0x0800);
        r.set_bh(page);
        P::bios(0x10, r);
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
    P::bios(0x10, shape);
  }

  // The active page and the BIOS cursor on it (int 10h 02h).
  static uint8_t active_page() { return P::memory().read8(kBdaActivePage); }
  static void set_bios_cursor(uint8_t row, uint8_t column) {
    pc::Regs r = service_call(0x0200);
    r.set_bh(active_page());
    r.set_dh(row);
    r.set_dl(column);
    P::bios(0x10, r);
  }

 private:
  static constexpr uint32_t kLineCapacity = 128;  // characters including the CR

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
  struct Cursor {
    int32_t row, column;
  };
  struct Device {
    void (Channels::*reset_read)(uint8_t unit);
    void (Channels::*reset_write)(uint8_t unit);
    uint8_t (Channels::*read)(uint8_t unit);
    void (Channels::*write)(uint8_t unit, uint8_t c);
    void (Channels::*flush)(uint8_t unit);
  };

  static constexpr UInt largest_power_of_ten() {
    UInt power = 1;
    while (power <= std::numeric_limits<UInt>::max() / 10) power = static_cast<UInt>(power * 10);
    return power;
  }
  static bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
  static int hex_digit(uint8_t c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  static void teletype(uint8_t character, uint8_t page, uint8_t colour) {
    pc::Regs r = service_call(static_cast<uint16_t>(0x0E00 | character));
    r.set_bh(page);
    r.set_bl(colour);
    P::bios(0x10, r);
  }

  static void dos_request(uint8_t function, uint8_t al, uint16_t dx) {
    pc::Regs r;
    r.ax = static_cast<uint16_t>((function << 8) | al);
    r.dx = dx;
    r.ds = P::kData.segment;
    P::dos(r);
  }

  // --- operations shared by several devices ---

  void do_nothing(uint8_t) {}
  void write_nothing(uint8_t, uint8_t) {}
  uint8_t read_nothing(uint8_t) { return kEndOfFile; }

  // --- 0: DOS console ---

  void console_reset_read(uint8_t) {
    console_.held = false;
    dos_request(0x0C, 0x00, 0);  // flush the type-ahead, no read
  }

  uint8_t console_read(uint8_t) {
    const uint32_t line = pc::linear(P::kData.segment, P::kData.console_line);
    pc::Memory& mem = P::memory();
    if (!console_.held) {
      mem.write8(line, kLineCapacity);
      dos_request(0x0A, 0, P::kData.console_line);
      teletype(0x0A, active_page(), 7);  // DOS echoed only the CR
      console_.held = true;
      console_.position = 0;
    }
    const uint8_t c = mem.read8(line + 2 + console_.position);
    ++console_.position;
    // A line always ends with its CR; the capacity guards a service that
    // left none.
    if (c == 0x0D || console_.position >= kLineCapacity) console_.held = false;
    return c;
  }

  void console_write(uint8_t, uint8_t c) {
    if (c == 0x0C) {
      P::clear_for_form_feed();
      c = 0x0D;
    }
    dos_request(0x02, 0, c);
  }

  // --- 1: keyboard and BIOS screen ---

  static bool bios_key_waiting() {
    pc::Regs r = service_call(0x0100);
    P::bios(0x16, r);
    return !r.zero();
  }

  static uint8_t bios_read_key() {
    pc::Regs r = service_call(0x0000);
    P::bios(0x16, r);
    return r.al();
  }

  void keyboard_reset_read(uint8_t) {
    while (bios_key_waiting()) bios_read_key();
  }

  uint8_t keyboard_read(uint8_t) {
    pc::Regs r = service_call(0x0800);
    P::dos(r);
    return r.al();
  }

  void keyboard_write(uint8_t, uint8_t c) { teletype(c, 0, 7); }

  // --- 2: DOS printer ---

  void dos_printer_write(uint8_t, uint8_t c) { dos_request(0x05, 0, c); }

  // --- 3: file ---

  void file_reset_read(uint8_t) { files_.reset_read(); }
  void file_reset_write(uint8_t) { files_.reset_write(); }
  uint8_t file_read(uint8_t) { return files_.read(); }
  void file_write(uint8_t, uint8_t c) { files_.write(c); }
  void file_flush(uint8_t) { files_.flush(); }

  // --- 4: serial port ---

  uint8_t serial_read(uint8_t unit) {
    for (;;) {
      pc::Regs r = service_call(0x0200);
      r.dx = unit;
      P::bios(0x14, r);
      if ((r.ah() & 0x80) == 0) return r.al();
      // The port timed out: the read waits without limit, so let the host
      // deliver input (a headless run ends here when its script is used up).
      P::machine().host().wait_for_input(P::machine());
    }
  }

  void serial_write(uint8_t unit, uint8_t c) {
    pc::Regs r = service_call(static_cast<uint16_t>(0x0100 | c));
    r.dx = unit;
    P::bios(0x14, r);
  }

  // --- 5: BIOS printer ---

  void bios_printer_write(uint8_t unit, uint8_t c) {
    pc::Regs r = service_call(c);
    r.dx = unit;
    P::bios(0x17, r);
  }

  // --- 6: screen window ---

  static Cursor bios_cursor(uint8_t page) {
    pc::Regs r = service_call(0x0300);
    r.set_bh(page);
    P::bios(0x10, r);
    return {r.dh(), r.dl()};
  }

  void set_window_cursor(uint8_t page, Cursor c) {
    const auto row = static_cast<uint8_t>(c.row);
    const auto column = static_cast<uint8_t>(c.column);
    if (window_.cursor_by_data) {
      const uint32_t slot = kBdaCursors + 2u * (page & 7u);
      P::memory().write8(slot, column);
      P::memory().write8(slot + 1, row);
      return;
    }
    pc::Regs r = service_call(0x0200);
    r.set_bh(page);
    r.set_dh(row);
    r.set_dl(column);
    P::bios(0x10, r);
  }

  static uint8_t blank_attribute(uint16_t mode) {
    const uint32_t c = P::colour();
    if (is_text_mode(mode)) return static_cast<uint8_t>(c);
    if (mode == 0x13 || mode >= 0x100) return static_cast<uint8_t>(c >> 8);
    return static_cast<uint8_t>((c >> 4) & 0x0F);
  }

  void scroll_window(uint8_t lines) {
    pc::Regs r = service_call(static_cast<uint16_t>(0x0600 | lines));
    r.set_bh(blank_attribute(P::video_mode()));
    r.set_ch(window_.top);
    r.set_cl(window_.left);
    r.set_dh(window_.bottom);
    r.set_dl(window_.right);
    P::bios(0x10, r);
  }

  static void bios_write_character(uint8_t page, uint8_t c, uint8_t colour_byte) {
    pc::Regs r = service_call(static_cast<uint16_t>(0x0900 | c));
    r.set_bh(page);
    r.set_bl(colour_byte);
    r.cx = 1;
    P::bios(0x10, r);
  }

  // BIOS graphics modes: a full block in the background first, then the
  // character exclusive-or so that it shows in the foreground.
  static void bios_graphics_character(uint8_t page, uint8_t c, uint8_t foreground, uint8_t background) {
    if (background != 0 && background != foreground) {
      bios_write_character(page, 0xDB, background);
      bios_write_character(page, c, static_cast<uint8_t>(0x80 | (background ^ foreground)));
    } else {
      bios_write_character(page, c, foreground);
    }
  }

  static void put_window_character(uint8_t page, Cursor at, uint8_t c) {
    const uint16_t mode = P::video_mode();
    const uint32_t col = P::colour();
    pc::Memory& mem = P::memory();
    if (is_text_mode(mode)) {
      const uint32_t base = mode == 7 ? 0xB0000u : 0xB8000u;
      const uint32_t columns = mem.read16(kBdaColumns);
      const uint64_t cell = static_cast<uint64_t>(mem.read16(kBdaPageOffset)) +
                            (static_cast<uint64_t>(at.row) * columns + static_cast<uint32_t>(at.column)) * 2;
      if (cell + 1 >= 0x8000) return;  // outside the text memory
      mem.write8(base + static_cast<uint32_t>(cell), c);
      mem.write8(base + static_cast<uint32_t>(cell) + 1, static_cast<uint8_t>(col));
    } else if (mode == 0x13) {
      P::draw_cell_8x8(at.column * 8, at.row * 8, c, col & 0xFF, (col >> 8) & 0xFF);
    } else {
      bios_graphics_character(page, c, static_cast<uint8_t>(col & 0x0F), static_cast<uint8_t>((col >> 4) & 0x0F));
    }
  }

  bool inside_window(Cursor c) const {
    return c.column >= window_.left && c.column <= window_.right && c.row >= window_.top &&
           c.row <= window_.bottom;
  }

  void window_line_feed(Cursor& c) {
    switch (window_.wrap_mode) {
      case 0:
        if (++c.row > window_.bottom) {
          c.row = window_.bottom;
          scroll_window(1);
        }
        break;
      case 1:
        if (++c.row > window_.bottom) c.row = window_.top;
        break;
      default:  // clip
        if (c.row < window_.bottom) ++c.row;
        break;
    }
  }

  void window_character(uint8_t page, Cursor& c, uint8_t character) {
    switch (window_.wrap_mode) {
      case 0:
        put_window_character(page, c, character);
        if (++c.column > window_.right) {
          c.column = window_.left;
          window_line_feed(c);
        }
        break;
      case 1:
        put_window_character(page, c, character);
        if (++c.column > window_.right) c.column = window_.left;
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
    if (P::graphics_text(character, unit)) return;
    const uint8_t page = active_page();
    Cursor c = bios_cursor(page);
    if (character == 0x0D) {
      c.column = window_.left;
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
    const uint8_t rows_minus_one = P::memory().read8(kBdaRowsMinusOne);
    const uint16_t columns = P::memory().read16(kBdaColumns);
    window_.left = 0;
    window_.top = 0;
    window_.bottom = (rows_minus_one >= 12 && rows_minus_one <= 127) ? rows_minus_one : 24;
    window_.right = (columns >= 21 && columns <= 160) ? static_cast<uint8_t>(columns - 1) : 79;
    window_.wrap_mode = 0;
    window_.cursor_by_data = 0;
  }

  void window_reset_write(uint8_t) {
    whole_screen_window();
    P::set_colour(7);
    set_window_cursor(active_page(), {window_.top, window_.left});
  }

  // --- 8: ring buffer ---

  void ring_reset_read(uint8_t) { ring_.read = ring_.oldest; }
  void ring_reset_write(uint8_t) { ring_.read = ring_.write = ring_.oldest = 0; }

  uint8_t ring_read(uint8_t) {
    if (ring_.read == ring_.write) return kEndOfFile;
    return ring_.bytes[ring_.read++];
  }

  void ring_write(uint8_t, uint8_t c) {
    ring_.bytes[ring_.write++] = c;
    if (ring_.write == ring_.oldest) ++ring_.oldest;  // at most 255 bytes are kept
    if (ring_.write == ring_.read) ++ring_.read;
  }

  // --- the table ---

  static constexpr std::array<Device, 9> kDevices{{
      {&Channels::console_reset_read, &Channels::do_nothing, &Channels::console_read, &Channels::console_write,
       &Channels::do_nothing},
      {&Channels::keyboard_reset_read, &Channels::do_nothing, &Channels::keyboard_read, &Channels::keyboard_write,
       &Channels::do_nothing},
      {&Channels::do_nothing, &Channels::do_nothing, &Channels::read_nothing, &Channels::dos_printer_write,
       &Channels::do_nothing},
      {&Channels::file_reset_read, &Channels::file_reset_write, &Channels::file_read, &Channels::file_write,
       &Channels::file_flush},
      {&Channels::do_nothing, &Channels::do_nothing, &Channels::serial_read, &Channels::serial_write,
       &Channels::do_nothing},
      {&Channels::do_nothing, &Channels::do_nothing, &Channels::read_nothing, &Channels::bios_printer_write,
       &Channels::do_nothing},
      {&Channels::do_nothing, &Channels::window_reset_write, &Channels::window_read, &Channels::window_write,
       &Channels::do_nothing},
      {&Channels::do_nothing, &Channels::do_nothing, &Channels::read_nothing, &Channels::write_nothing,
       &Channels::do_nothing},
      {&Channels::ring_reset_read, &Channels::ring_reset_write, &Channels::ring_read, &Channels::ring_write,
       &Channels::do_nothing},
  }};

  static constexpr uint8_t kFileDevice = 3;

  static const Device* device_of(Channel channel) {
    const uint8_t type = static_cast<uint8_t>(channel & 0xFF);
    if (type >= kDevices.size()) {
      P::raise_error(kErrorIo);
      return nullptr;
    }
    return &kDevices[type];
  }

  static uint8_t unit_of(Channel channel) { return static_cast<uint8_t>(channel >> 8); }

  void put(uint8_t c, Channel channel) {
    if (const Device* d = device_of(channel)) (this->*(d->write))(unit_of(channel), c);
  }

  ConsoleLine console_;
  RingBuffer ring_;
  PushBack push_back_;
  TextWindow window_{0, 0, 79, 24, 0, 0};
  Files<P> files_;
};

}  // namespace rtio
