// Channels of the 32-bit build: the shared channel and device model
// (rtio/channels.h) bound to this build's services, and the rt_ operations
// over it.
#include <cstdint>

#include "platform/machine.h"
#include "rtio/channels.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"

namespace rt_internal {

void Port32::clear_for_form_feed() {
  clear_text_screen();
}

uint16_t Port32::video_mode() {
  return current_mode();
}

// VESA modes draw device 6 as graphics text.
bool Port32::graphics_text(uint8_t character, uint8_t unit) {
  if (current_mode() < 0x100) return false;
  graphics_text_char(character, unit);
  return true;
}

void Port32::draw_cell_8x8(int32_t x, int32_t y, uint8_t character, uint32_t foreground, uint32_t background) {
  draw_cell(x, y, rt_video_state().font_8x8 + character * 8u, 8, foreground, background);
}

rtio::Channels<Port32>& channels() {
  static rtio::Channels<Port32> instance;
  return instance;
}

void reset_channels() {
  channels().reset();
}

}  // namespace rt_internal

using rt_internal::channels;

void rt_write_char(int32_t character, Channel channel) {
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

void rt_write_int(int32_t value, Channel channel) {
  channels().write_int(value, channel);
}

void rt_write_hex(uint32_t value, Channel channel) {
  channels().write_hex(value, channel);
}

int32_t rt_read_byte(Channel channel) {
  return channels().read_byte(channel);
}

void rt_skip_input(Channel channel, uint32_t count) {
  channels().skip_input(channel, count);
}

int32_t rt_read_int(Channel channel) {
  return channels().read_int(channel);
}

uint32_t rt_read_hex(Channel channel) {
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

void rt_define_window(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t modes, bool clear) {
  channels().define_window(left, top, right, bottom, modes, clear);
}

const TextWindow& rt_text_window() {
  return channels().window();
}

void rt_recolour(int32_t attribute, int32_t first_row, int32_t first_column, int32_t last_row,
                 int32_t last_column) {
  channels().recolour(attribute, first_row, first_column, last_row, last_column);
}
