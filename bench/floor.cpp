/*
 * Copies the texture's top-left square into the render buffer through one shade row per line,
 * cycling after 190 rows.
 */
#include "bench/bench_globals.h"

namespace torus::bench {

void floor_pass(const Globals& g) {
  for (int32_t y = 0; y < kPictureSize; ++y) {
    const uint8_t* texels = g.texture + y * kTextureWidth;
    const uint8_t* shade = g.shade_table.rows[y % 190];
    uint8_t* dst = g.render_buffer + y * kPictureSize;
    for (int32_t x = 0; x < kPictureSize; ++x) dst[x] = shade[texels[x]];
  }
}

}  // namespace torus::bench
