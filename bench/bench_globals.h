// What the benchmarks share: a body run as a program's main block on the
// test rig's PC with the textured globals made, and the floor that the
// frame times are compared with.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "rtlib/rt.h"
#include "tests/support/rig.h"
#include "textured/fill/fill_polygon.h"
#include "viewer/globals.h"

namespace torus::bench {

// Runs body inside the run-time library with the textured globals created,
// a patterned texture and a shade table of distinct rows.
inline void run_with_globals(const std::function<void()>& body) {
  test_support::Rig rig;
  rig.host.clock_step_us = 1000;
  rig.run(rt_run, [&] {
    create_globals(true);
    Globals& g = globals();
    for (int32_t i = 0; i < kTextureBytes; ++i) g.texture[i] = static_cast<uint8_t>(i * 37 + (i >> 9) * 101);
    for (int32_t s = 0; s < kShadeRows; ++s)
      for (int32_t c = 0; c < kColours; ++c) g.shade_table.rows[s][c] = static_cast<uint8_t>(s * 53 + c * 11);
    body();
  });
}

// The textured filler on the globals, as the viewer calls it.
inline void fill_polygon(int64_t x_offset, int64_t y_offset, const PointList& points,
                         const CornerShades& shades, const TexCoordList* texcoords) {
  torus::fill_polygon(globals().canvas(), x_offset, y_offset, points, shades, texcoords);
}

// The least a frame must do: every pixel of the picture once through a
// texel and a shade-table row. Compiled on its own so that its code does not
// shift with the benchmarks around it.
void floor_pass(const Globals& g);

}  // namespace torus::bench
