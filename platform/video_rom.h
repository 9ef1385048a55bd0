// The video ROM in the first MiB (segment C000h): the character sets in
// code page 437 order, most significant bit leftmost, and the VESA strings.
//
//   C000:0100  8 x 8 set, 256 glyphs (codes 80h..FFh from C000:0500)
//   C000:0900  8 x 14 set, 256 glyphs
//   C000:1700  8 x 16 set, 256 glyphs
//   C000:2700  VESA OEM name, zero-terminated
//   C000:2740  VESA mode list, words, FFFFh-terminated
//   C000:2780  far return (the VESA window function: position with 4F05h)
//   C000:2781  empty alternate-glyph table (one 00h byte)
//   C000:2782  interrupt return (int 10h vector)
#pragma once

#include <cstdint>

namespace pc {

class Memory;

// Generated at build time from the console fonts (font_gen).
extern const uint8_t kFont8x8[256 * 8];
extern const uint8_t kFont8x14[256 * 14];
extern const uint8_t kFont8x16[256 * 16];

constexpr uint16_t kRomSegment = 0xC000;
constexpr uint16_t kFont8x8Offset = 0x0100;
constexpr uint16_t kFont8x8UpperOffset = 0x0500;
constexpr uint16_t kFont8x14Offset = 0x0900;
constexpr uint16_t kFont8x16Offset = 0x1700;
constexpr uint16_t kOemNameOffset = 0x2700;
constexpr uint16_t kModeListOffset = 0x2740;
constexpr uint16_t kWindowFunctionOffset = 0x2780;
constexpr uint16_t kAlternateGlyphsOffset = 0x2781;
constexpr uint16_t kInt10StubOffset = 0x2782;

// ROM offset of the set with this many rows per glyph (8, 14, 16; others 16).
uint16_t font_offset(int height);

// Writes the ROM contents into the machine's memory.
void install_video_rom(Memory& memory);

}  // namespace pc
