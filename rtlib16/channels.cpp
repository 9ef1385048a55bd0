// Channels and files of the 16-bit build: the shared channel and device
// model (rtio/channels.h) bound to this build's services. The screen
// window's text colour is the build's own word, 7 at start.
#include <cstdint>

#include "platform/machine.h"
#include "rtio/channels.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"

namespace rt16::internal {
namespace {

uint32_t text_colour = 7;

// Vector 43h: the 8 x 8 graphics character set.
uint32_t glyph_address(uint8_t character) {
  const uint16_t offset = memory().read16(0x43 * 4);
  const uint16_t segment = memory().read16(0x43 * 4 + 2);
  return pc::linear(segment, offset) + character * 8u;
}

}  // namespace

uint32_t Port16::colour() {
  return text_colour;
}

void Port16::set_colour(uint32_t value) {
  text_colour = value;
}

// Mode 13h: one byte per pixel at A000h, opaque, nothing past the frame buffer.
void Port16::draw_cell_8x8(int32_t x, int32_t y, uint8_t character, uint32_t foreground, uint32_t background) {
  const uint32_t glyph = glyph_address(character);
  for (int32_t row = 0; row < 8; ++row) {
    const uint8_t line = memory().read8(glyph + static_cast<uint32_t>(row));
    for (int32_t bit = 0; bit < 8; ++bit) {
      const int32_t px = x + bit, py = y + row;
      if (px < 0 || px >= 320 || py < 0 || py >= 200) continue;
      memory().write8(0xA0000u + static_cast<uint32_t>(py * 320 + px),
                      static_cast<uint8_t>((line & (0x80 >> bit)) ? foreground : background));
    }
  }
}

rtio::Channels<Port16>& channels() {
  static rtio::Channels<Port16> instance;
  return instance;
}

}  // namespace rt16::internal

namespace rt16 {

using internal::channels;

void rt_write_char(Int character, Channel channel) {
  channels().write_char(character, channel);
}
void rt_write_newline(Channel channel) {
  channels().write_newline(channel);
}
void rt_write_text(RtText text, Channel channel) {
  channels().write_text(text, channel);
}
void rt_write_zero_text(std::string_view text, Channel channel) {
  channels().write_zero_text(text, channel);
}
void rt_write_a0_text(std::span<const uint8_t> text, Channel channel) {
  channels().write_a0_text(text, channel);
}
void rt_write_int(Int value, Channel channel) {
  channels().write_int(value, channel);
}
void rt_write_hex(uint16_t value, Channel channel) {
  channels().write_hex(value, channel);
}
Int rt_read_byte(Channel channel) {
  return channels().read_byte(channel);
}
Int rt_read_int(Channel channel) {
  return channels().read_int(channel);
}
uint16_t rt_read_hex(Channel channel) {
  return channels().read_hex(channel);
}
void rt_push_back() {
  channels().push_back();
}
void rt_reset_input(Channel channel) {
  channels().reset_input(channel);
}
void rt_reset_output(Channel channel) {
  channels().reset_output(channel);
}
void rt_flush(Channel channel) {
  channels().flush(channel);
}
void rt_define_window(Int left, Int top, Int right, Int bottom, Int modes, bool clear) {
  channels().define_window(left, top, right, bottom, modes, clear);
}
const TextWindow& rt_text_window() {
  return channels().window();
}
void rt_recolour(Int attribute, Int first_row, Int first_column, Int last_row, Int last_column) {
  channels().recolour(attribute, first_row, first_column, last_row, last_column);
}
void rt_set_text_colour(uint16_t colour) {
  internal::Port16::set_colour(colour);
}

uint16_t rt_open_file(RtText name, Int mode) {
  return channels().files().open(name, mode);
}
void rt_set_open_mode(Int letter, Int handle) {
  channels().files().set_open_mode(letter, handle);
}
void rt_close_file(Int handle) {
  channels().files().close(handle);
}

}  // namespace rt16
