/*
 * Fills the video ROM area of the machine's memory with the font sets, the VESA strings and mode
 * list, and small return stubs, at the fixed offsets other code refers to.
 */
#include "platform/video_rom.h"

#include "platform/int10_modes.h"
#include "platform/machine.h"

namespace pc {

namespace {
void write_bytes(Memory& memory, uint16_t offset, const uint8_t* data, uint32_t n) {
  const uint32_t base = linear(kRomSegment, offset);
  for (uint32_t i = 0; i < n; ++i) memory.write8(base + i, data[i]);
}
}  // namespace

uint16_t font_offset(int height) {
  if (height == 8) return kFont8x8Offset;
  if (height == 14) return kFont8x14Offset;
  return kFont8x16Offset;
}

void install_video_rom(Memory& memory) {
  write_bytes(memory, kFont8x8Offset, kFont8x8, sizeof kFont8x8);
  write_bytes(memory, kFont8x14Offset, kFont8x14, sizeof kFont8x14);
  write_bytes(memory, kFont8x16Offset, kFont8x16, sizeof kFont8x16);
  static const char kOemName[] = "Torus PC VGA";
  // The size includes the terminating zero that ends the name.
  write_bytes(memory, kOemNameOffset, reinterpret_cast<const uint8_t*>(kOemName), sizeof kOemName);
  // The list has 40h bytes before the far return at 2780h: room for 31 modes and the terminator.
  // After the loop, the offset is just past the last mode.
  uint16_t at = kModeListOffset;
  for (const VideoMode* const* m = vesa_modes(); *m; ++m, at = static_cast<uint16_t>(at + 2))
    memory.write16(linear(kRomSegment, at), (*m)->number);
  memory.write16(linear(kRomSegment, at), 0xFFFF);
  memory.write8(linear(kRomSegment, kWindowFunctionOffset), 0xCB);
  memory.write8(linear(kRomSegment, kAlternateGlyphsOffset), 0x00);
  memory.write8(linear(kRomSegment, kInt10StubOffset), 0xCF);
}

}  // namespace pc
