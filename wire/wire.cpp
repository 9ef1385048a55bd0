// torus_wire's program logic. All per-frame work is 16-bit integer
// arithmetic; reals (the library's software reals) are used only while the
// grid is built.
#include "wire/wire.h"

#include <cstdint>

#include "rtlib16/rt16.h"

namespace wire {

using namespace rt16;

Grid grid;

namespace {

constexpr Real kTwoPi{0x401921FB54442D19};  // one unit above the double nearest to 2 pi
constexpr Real kThirteen = rt_real(13.0);
constexpr Real kMajorRadius = rt_real(10000.0);
constexpr Real kTubeRadius = rt_real(6000.0);
constexpr Int kScale = 80;  // model units per pixel
constexpr Int kCentreX = 320, kCentreY = 240;
constexpr uint16_t kLineColour = 0x0003;  // colour 3, solid, replacing
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint16_t kVerticalRetrace = 0x08;

Int add(Int a, Int b) {
  return static_cast<Int>(static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)));
}
Int sub(Int a, Int b) {
  return static_cast<Int>(static_cast<uint16_t>(static_cast<uint16_t>(a) - static_cast<uint16_t>(b)));
}

void set(Offset array, Int i, Int j, Int value) {
  rt_poke_int(rt_element_2d(array, i, j), value);
}

// (real(k) / 13.0) x TWO_PI: the division first.
Real angle(Int k) {
  return rt_real_mul(rt_real_div(rt_int_to_real(k), kThirteen), kTwoPi);
}

Int screen_x(Int i, Int j) {
  return add(rt_div(grid_value(grid.x, i, j), kScale), kCentreX);
}
Int screen_y(Int i, Int j) {
  return add(rt_div(grid_value(grid.y, i, j), kScale), kCentreY);
}

}  // namespace

Int grid_value(Offset array, Int i, Int j) {
  return rt_peek_int(rt_element_2d(array, i, j));
}

void init_grid() {
  for (Int i = 0; i < kGridSize; ++i) {
    const Real u = angle(i);
    const Real sin_u = rt_sin(u);
    const Real cos_u = rt_cos(u);
    for (Int j = 0; j < kGridSize; ++j) {
      const Real v = angle(j);
      const Real sin_v = rt_sin(v);
      const Real cos_v = rt_cos(v);
      const Real ring = rt_real_add(kMajorRadius, rt_real_mul(kTubeRadius, cos_v));
      set(grid.x, i, j, rt_real_to_int(rt_real_mul(ring, cos_u)));
      set(grid.y, i, j, rt_real_to_int(rt_real_mul(ring, sin_u)));
      set(grid.z, i, j, rt_real_to_int(rt_real_mul(kTubeRadius, sin_v)));
    }
  }
}

// The 13 rings around the main axis, then the 13 circles around the tube;
// each polyline ends on its duplicate point 13.
void draw_grid() {
  for (Int j = 0; j < kGridSize - 1; ++j) {
    rt_move_to(screen_x(0, j), screen_y(0, j));
    for (Int i = 1; i < kGridSize; ++i) rt_line_to(screen_x(i, j), screen_y(i, j), kLineColour);
  }
  for (Int i = 0; i < kGridSize - 1; ++i) {
    rt_move_to(screen_x(i, 0), screen_y(i, 0));
    for (Int j = 1; j < kGridSize; ++j) rt_line_to(screen_x(i, j), screen_y(i, j), kLineColour);
  }
}

// Two shears per plane (Minsky's circle method), each using the value just
// stored: about 1/130 radian about z, then 1/80 radian about x.
void rotate_grid() {
  for (Int i = 0; i < kGridSize; ++i) {
    for (Int j = 0; j < kGridSize; ++j) {
      const Offset px = rt_element_2d(grid.x, i, j);
      const Offset py = rt_element_2d(grid.y, i, j);
      const Offset pz = rt_element_2d(grid.z, i, j);
      Int x = rt_peek_int(px), y = rt_peek_int(py), z = rt_peek_int(pz);
      x = add(x, rt_div(y, 130));
      y = sub(y, rt_div(x, 130));
      y = add(y, rt_div(z, 80));
      z = sub(z, rt_div(y, 80));
      rt_poke_int(px, x);
      rt_poke_int(py, y);
      rt_poke_int(pz, z);
    }
  }
}

// Returns as the next vertical retrace begins.
void wait_retrace() {
  while ((rt_port_in(0, kInputStatus1) & kVerticalRetrace) != 0) {
  }
  while ((rt_port_in(0, kInputStatus1) & kVerticalRetrace) == 0) {
  }
}

void wire_main() {
  grid.x = rt_alloc_array(2, {kGridSize, kGridSize});
  grid.y = rt_alloc_array(2, {kGridSize, kGridSize});
  grid.z = rt_alloc_array(2, {kGridSize, kGridSize});
  rt_set_video_mode(0x12);
  init_grid();
  for (;;) {
    rt_clear_screen();
    draw_grid();
    rotate_grid();
    if (rt_key_waiting() == -1) break;  // the key is left for rt_reset_input
    wait_retrace();
    wait_retrace();
  }
  rt_reset_input(0);
  rt_set_video_mode(3);
}

}  // namespace wire
