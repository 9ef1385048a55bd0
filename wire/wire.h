// torus_wire: a 14 x 14 grid of torus points, drawn as a wireframe in the
// 640 x 480 16-colour mode and turned by integer incremental rotation, two
// display refreshes per frame, until a key is pressed.
#pragma once

#include "rtlib16/rt16.h"

namespace wire {

constexpr rt16::Int kGridSize = 14;  // indices 0..13; 13 repeats 0

// The three global coordinate arrays: variable slots of 14 x 14 words.
struct Grid {
  rt16::Offset x = 0, y = 0, z = 0;
};
extern Grid grid;

void wire_main();
void init_grid();
void draw_grid();
void rotate_grid();
void wait_retrace();

// Point (i, j) of one coordinate array.
rt16::Int grid_value(rt16::Offset array, rt16::Int i, rt16::Int j);

}  // namespace wire
