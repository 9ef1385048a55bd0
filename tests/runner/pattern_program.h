// A small program of the test suite that uses the emulated PC the way the
// viewers do: VESA mode 101h (int 10h 4F02h), the DAC loaded through ports
// 3C8h/3C9h, a pattern copied through the 64 KB bank window at A0000h (with
// 4F05h bank switches) and text written through the video BIOS (0Eh). It
// presents one frame and waits for a key.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/pc.h"

namespace pattern {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint8_t kTextColour = 200;  // never a pattern value
constexpr const char* kText = "Hi";   // at the top-left, cells of 8 x 16

// Palette index of screen pixel (x, y) outside the text cells.
constexpr uint8_t pixel(int x, int y) {
  return static_cast<uint8_t>((x ^ y) & 0x7F);
}

// The 6-bit DAC colour loaded for index i.
constexpr pc::Rgb dac(int i) {
  return {static_cast<uint8_t>(i & 63), static_cast<uint8_t>((i >> 2) & 63),
          static_cast<uint8_t>((255 - i) >> 2)};
}

int run(pc::Machine& machine);

}  // namespace pattern
