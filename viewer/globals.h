// The program's global picture arrays. They are created on the procedure
// stack once, before main's first step, and live until the process ends;
// the host pointers here point into the emulated memory that holds them.
#pragma once

#include <array>
#include <cstdint>

#include "rtlib/rt.h"
#include "textured/fill/canvas.h"
#include "textured/stack_storage.h"
#include "textured/texture.h"

namespace torus {

struct Globals {
  Address render_buffer_address = 0;
  uint8_t* render_buffer = nullptr;  // 230400 palette indices, pixel (x, y) at y * 480 + x
  Address texture_address = 0;
  uint8_t* texture = nullptr;        // 307200 texels, texel (u, v) at v * 640 + u
  Address palette_address = 0;
  uint8_t* palette = nullptr;        // 768 bytes: red, green, blue of entry i at 3i (0..63)
  ShadeTable shade_table;

  // What the fillers draw into and read from.
  Canvas canvas() const {
    if (texture == nullptr) return Canvas{render_buffer, nullptr, nullptr, &stack_storage()};
    return Canvas{render_buffer, texture, shade_table.rows.data(), &stack_storage(), shade_table.block};
  }
};

Globals& globals();

// Creates render_buffer, then (textured viewers) texture, palette and
// shade_table, in this order, through rt_alloc_array.
void create_globals(bool textured);

}  // namespace torus
