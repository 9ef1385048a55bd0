/*
 * Allocates the picture arrays in emulated memory and keeps host pointers to them; until
 * create_globals has run, the pointers in globals() are null.
 */
#include "viewer/globals.h"

namespace torus {

namespace {

// Entry s of the table is a 4-byte reference to row s: row 3 is looked up 12 bytes past the
// table's address.
Address row_address(const Globals& g, int32_t s) {
  return rt_load_ref(g.shade_table.address + 4u * static_cast<uint32_t>(s));
}

}  // namespace

Globals& globals() {
  static Globals g;
  return g;
}

void create_globals(bool textured) {
  Globals& g = globals();
  // Without textures this reset leaves texture null, which canvas() tests.
  g = Globals{};
  g.render_buffer_address = rt_alloc_array(1, {kPictureSize * kPictureSize});
  g.render_buffer = rt_host_bytes(g.render_buffer_address, kPictureSize * kPictureSize);
  if (!textured) return;
  g.texture_address = rt_alloc_array(1, {kTextureBytes});
  g.texture = rt_host_bytes(g.texture_address, kTextureBytes);
  g.palette_address = rt_alloc_array(1, {3 * kColours});
  g.palette = rt_host_bytes(g.palette_address, 3 * kColours);
  g.shade_table.address = rt_alloc_array(1, {kShadeRows, kColours});
  for (int32_t s = 0; s < kShadeRows; ++s) {
    g.shade_table.rows[static_cast<size_t>(s)] = rt_host_bytes(row_address(g, s), kColours);
  }
  g.shade_table.block = packed_shade_rows(g.shade_table.rows.data());
}

}  // namespace torus
