// The program's global picture arrays. They are created on the procedure
// stack once, before main's first step, and live until the process ends;
// the host pointers here point into the emulated memory that holds them.
#pragma once

#include <array>
#include <cstdint>

#include "rtlib/rt.h"

namespace torus {

constexpr int32_t kPictureSize = 480;                          // render_buffer is 480 x 480
constexpr int32_t kTextureWidth = 640;                         // texel rows of 640
constexpr int32_t kTextureBytes = 640 * 480;                   // 307200
constexpr int32_t kShadeRows = 192;
constexpr int32_t kColours = 256;

struct ShadeTable {
  Address address = 0;                    // outermost block of the 192 x 256 array
  std::array<uint8_t*, kShadeRows> rows{};  // row s resolved once through its reference
};

struct Globals {
  Address render_buffer_address = 0;
  uint8_t* render_buffer = nullptr;  // 230400 palette indices, pixel (x, y) at y * 480 + x
  Address texture_address = 0;
  uint8_t* texture = nullptr;        // 307200 texels, texel (u, v) at v * 640 + u
  Address palette_address = 0;
  uint8_t* palette = nullptr;        // 768 bytes: red, green, blue of entry i at 3i (0..63)
  ShadeTable shade_table;
};

Globals& globals();

// Creates render_buffer, then (textured viewers) texture, palette and
// shade_table, in this order, through rt_alloc_array.
void create_globals(bool textured);

}  // namespace torus
