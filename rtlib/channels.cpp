// Channels and files of the 32-bit build: the shared channel and device
// model (rtio/channels.h) bound to this build's services, and the shared rt_
// operations over it (rtio/channel_calls.h).
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine.h"
#include "rtio/channels.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"
#include "rtlib/state.h"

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
  return state().channels;
}

void reset_channels() {
  channels().reset();
}

// The 32-bit widths of the shared rt_ channel and file operations.
struct ChannelLib {
  using Int = int32_t;
  using Word = uint32_t;
  using Handle = int32_t;
  static rtio::Channels<Port32>& channels() { return rt_internal::channels(); }
  static constexpr uint16_t kPspSegment = rt_internal::kPspSegment;
};

}  // namespace rt_internal

using rt_internal::ChannelLib;

#include "rtio/channel_calls.h"

// Only the 32-bit build's texture loader passes over bytes it does not keep.
void rt_skip_input(Channel channel, uint32_t count) {
  rt_internal::channels().skip_input(channel, count);
}
