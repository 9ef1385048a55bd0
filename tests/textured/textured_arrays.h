// The arrays of a textured program and a test body run as its main block,
// with the arrays created first; helpers for the fillers and the loader on
// them, and test patterns to fill them with.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rtlib/rt.h"
#include "textured/fill/canvas.h"
#include "textured/stack_storage.h"
#include "textured/texture.h"

namespace torus::testing {

// The arrays of a textured program, made on its procedure stack as the
// program makes them: picture, texture, palette and shade table, in this
// order.
struct TexturedArrays {
  Address render_buffer_address = 0;
  uint8_t* render_buffer = nullptr;
  uint8_t* texture = nullptr;
  uint8_t* palette = nullptr;
  ShadeTable shade_table;

  // What the fillers draw into and read from, their storage on the stack.
  Canvas canvas() const {
    return Canvas{render_buffer, texture, shade_table.rows.data(), &stack_storage(), shade_table.block};
  }
};

// Named as the viewer names its own (viewer/globals.h).
using Globals = TexturedArrays;
inline TexturedArrays& globals() {
  static TexturedArrays arrays;
  return arrays;
}

inline void create_textured_arrays() {
  TexturedArrays& a = globals();
  a = TexturedArrays{};
  a.render_buffer_address = rt_alloc_array(1, {kPictureSize * kPictureSize});
  a.render_buffer = rt_host_bytes(a.render_buffer_address, kPictureSize * kPictureSize);
  a.texture = rt_host_bytes(rt_alloc_array(1, {kTextureBytes}), kTextureBytes);
  a.palette = rt_host_bytes(rt_alloc_array(1, {3 * kColours}), 3 * kColours);
  a.shade_table.address = rt_alloc_array(1, {kShadeRows, kColours});
  for (int32_t s = 0; s < kShadeRows; ++s) {
    const Address row = rt_load_ref(a.shade_table.address + 4u * static_cast<uint32_t>(s));
    a.shade_table.rows[static_cast<size_t>(s)] = rt_host_bytes(row, kColours);
  }
  a.shade_table.block = packed_shade_rows(a.shade_table.rows.data());
}

// The body as a textured program's main block: the arrays first. They stay
// readable after the run while its PC lives.
inline std::function<void()> textured_program(std::function<void()> body) {
  return [body = std::move(body)] {
    create_textured_arrays();
    body();
  };
}

// The fillers and the loader on the arrays, as a viewer calls them.
inline Canvas canvas() {
  return globals().canvas();
}
// Opens and reads TEXTURE.BMP into the globals, whether it was found or not.
inline void load_texture() {
  read_texture(open_texture_file(), globals().texture, globals().palette);
}
inline int32_t nearest_colour(int32_t red, int32_t green, int32_t blue,
                              ColourDistance distance = ColourDistance::kAbsolute) {
  return torus::nearest_colour(globals().palette, red, green, blue, distance);
}
inline void build_shade_table(ColourDistance distance = ColourDistance::kAbsolute) {
  torus::build_shade_table(globals().palette, globals().shade_table, distance);
}

// The textured arrays as host copies, for comparing pictures.
inline std::vector<uint8_t> picture_copy() {
  const TexturedArrays& g = globals();
  return {g.render_buffer, g.render_buffer + kPictureSize * kPictureSize};
}

// Test-pattern texture and shade table: every texel and every row differs
// from its neighbours, so a misplaced lookup shows.
inline uint8_t pattern_texel(int32_t u, int32_t v) {
  return static_cast<uint8_t>(u * 37 + v * 101 + ((u * v) >> 3));
}
inline uint8_t pattern_shade(int32_t s, int32_t c) {
  return static_cast<uint8_t>(s * 53 + c * 11 + (s ^ c));
}

inline void fill_pattern_texture() {
  uint8_t* t = globals().texture;
  for (int32_t v = 0; v < kTextureBytes / kTextureWidth; ++v)
    for (int32_t u = 0; u < kTextureWidth; ++u) t[v * kTextureWidth + u] = pattern_texel(u, v);
}

inline void fill_shade_table(const std::function<uint8_t(int32_t row, int32_t colour)>& f) {
  for (int32_t s = 0; s < kShadeRows; ++s)
    for (int32_t c = 0; c < kColours; ++c) globals().shade_table.rows[s][c] = f(s, c);
}

inline void clear_picture(uint8_t value = 0) {
  std::fill(globals().render_buffer, globals().render_buffer + kPictureSize * kPictureSize, value);
}

}  // namespace torus::testing
