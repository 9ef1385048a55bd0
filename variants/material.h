// torus_material: no texture; the torus in one of three materials. Two are
// lit through a grey ramp in palette entries 64..255, one is an unlit
// pattern of the display's default colours 1..63.
//
//   palette entry 64 + 3k + m   (k, k, k), (k + 1, k, k), (k + 1, k + 1, k)
//                               for m = 0, 1, 2: brightness s = 3k + m
//   material 1  corner colour 64 + round(ambient + (189 - ambient) d)
//   material 2  the same with d^4: the bright area narrows
//   material 0  face (i, j) all in ((i + 2 j) mod 63) + 1, drawn flat
//               (four equal corners interpolate to that one colour)
//
//   row  help text            counter
//   13   Material [M]         material
#pragma once

#include <array>
#include <cstdint>

#include "textured/fill/polygon.h"
#include "variants/coloured_faces.h"
#include "viewer/vec3.h"
#include "viewer/view.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace torus::material {

constexpr int32_t kKeyM = 77, kKeyLowerM = 109;
constexpr int32_t kRampFirst = 64;  // palette entry of brightness 0

// The ramp's entry at a rounded brightness: a 32-bit sum, wrapping where
// the rounding saturated at the end of the range.
constexpr int32_t ramp_colour(int32_t brightness) {
  return static_cast<int32_t>(static_cast<uint32_t>(kRampFirst) + static_cast<uint32_t>(brightness));
}
constexpr int32_t kStartMaterial = 2;

// A palette index per polygon corner: the colour filler's corner values.
using CornerColours = CornerShades;

// Writes the grey ramp to palette entries 64..255 through the DAC ports.
void set_material_palette();

// M cycles 2 -> 0 -> 1 -> 2.
int32_t next_material(int32_t material);

// The real a lit material rounds to its brightness for a unit view normal:
// d = normal . light (0 when below 0), raised to the fourth power in
// material 2, then ((189 - ambient) d) + ambient.
inline double lit_level(int32_t material, double ambient, const Vec3& light, const Vec3& normal) {
  double d = vec_dot(normal, light);
  if (d < 0.0) d = 0.0;
  if (material == 2) {
    d = d * d;
    d = d * d;
  }
  return ((kBrightestShade - ambient) * d) + ambient;
}

// True for the lit materials 1 and 2; every other value is the pattern.
constexpr bool is_lit(int32_t material) {
  return material == 1 || material == 2;
}

// The unlit pattern's colour of face (i, j): 1..63.
constexpr int32_t pattern_colour(int32_t i, int32_t j) {
  return (i + 2 * j) % 63 + 1;
}

// The pattern colour of each face of order, in drawing order.
void pattern_colours(const FaceOrder& order, FaceColours& out);

// The start view, material 2, then build_torus.
void reset_view(ViewerState& s);

// M or m: the next material. False for every other key.
bool handle_material_key(ViewerState& s, int32_t key);

void draw_torus(ViewerState& s, const Canvas& canvas);

const ViewerDescription& viewer();

}  // namespace torus::material
