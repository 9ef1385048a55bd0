// Channels and files of the 16-bit build: the shared channel and device
// model (rtio/channels.h) bound to this build's services. The screen
// window's text colour is the build's own word, 7 at start.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine.h"
#include "rtio/channels.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"
#include "rtlib16/state.h"

namespace rt16::internal {
namespace {

// Vector 43h: the 8 x 8 graphics character set.
uint32_t glyph_address(uint8_t character) {
  const uint16_t offset = memory().read16(0x43 * 4);
  const uint16_t segment = memory().read16(0x43 * 4 + 2);
  return pc::linear(segment, offset) + character * 8u;
}

}  // namespace

uint32_t Port16::colour() {
  return state().text_colour;
}

void Port16::set_colour(uint32_t value) {
  state().text_colour = value;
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
  return state().channels;
}

}  // namespace rt16::internal

namespace rt16 {

// The 16-bit widths of the shared rt_ channel and file operations.
struct ChannelLib {
  using Int = rt16::Int;
  using Word = uint16_t;
  using Handle = uint16_t;
  static rtio::Channels<internal::Port16>& channels() { return internal::channels(); }
  static constexpr uint16_t kPspSegment = internal::kPspSegment;
};

#include "rtio/channel_calls.h"

void rt_set_text_colour(uint16_t colour) {
  internal::Port16::set_colour(colour);
}

}  // namespace rt16
