/*
 * Colours the torus by the material number in the viewer state: lit materials get a grey-ramp
 * index per vertex, the pattern an index per face. The key handler changes only that number, and
 * material_colours reads it afresh whenever the shared face drawer calls it. The lit indices rely
 * on set_material_palette having loaded the ramp.
 */
#include "variants/material.h"

#include "variants/help_texts.h"
#include "viewer/mesh.h"
#include "viewer/view.h"

namespace torus::material {
namespace {

constexpr int32_t kDacWriteIndex = 0x3C8, kDacData = 0x3C9;

void print_material(const ViewerState& s) {
  print_counter(kSwitchRow, s.material);
}

// The lit materials per vertex, converted a row at a time where nothing in
// the row would raise an error (rt_reals_to_ints), else one by one in grid
// order as before; the pattern per face.
void material_colours(const ViewerState& s, const FaceOrder& order, FaceColours& out) {
  // This flag tells the face drawer which array to read, so it must match the one filled below.
  out.per_corner = is_lit(s.material);
  if (!out.per_corner) return pattern_colours(order, out);
  // Both loops run one past the section and sector counts, so that the faces of the last row and
  // column find colours at their far corners. The row arrays therefore need sections + 1 to be at
  // most kGridSize.
  const int32_t count = s.sections + 1;
  std::array<double, kGridSize> level;
  std::array<int32_t, kGridSize> brightness;
  for (int32_t i = 0; i <= s.sectors; ++i) {
    const RowCells normals = s.vertex_normal_view.row(i);
    for (int32_t j = 0; j < count; ++j)
      level[static_cast<size_t>(j)] = lit_level(s.material, s.ambient, s.light, read_vec3(normals[j]));
    int32_t* row = out.vertex.data() + cell_at(i, 0);
    if (rt_reals_to_ints(level.data(), brightness.data(), count)) {
      for (int32_t j = 0; j < count; ++j) row[j] = ramp_colour(brightness[static_cast<size_t>(j)]);
    } else {
      for (int32_t j = 0; j < count; ++j) row[j] = ramp_colour(rt_real_to_int(level[static_cast<size_t>(j)]));
    }
  }
}

}  // namespace

void set_material_palette() {
  int32_t red = 0, green = 0, blue = 0;
  // The start index is written once; the DAC moves on to the next entry after every three data
  // writes.
  rt_port_out(0, kDacWriteIndex, kRampFirst);
  auto write_entry = [&] {
    rt_port_out(0, kDacData, red);
    rt_port_out(0, kDacData, green);
    rt_port_out(0, kDacData, blue);
  };
  // Each round writes three entries, 192 in all, raising one component after each. Brightness 4 is
  // k = 1, m = 1, so entry 68 holds (2, 1, 1); the brightest lit level, 189, lands on entry 253
  // with (63, 63, 63).
  for (int32_t k = 0; k < 64; ++k) {
    write_entry();
    red = red + 1;
    write_entry();
    green = green + 1;
    write_entry();
    blue = blue + 1;
  }
}

int32_t next_material(int32_t material) {
  const int32_t next = material + 1;
  return next > 2 ? 0 : next;
}

void pattern_colours(const FaceOrder& order, FaceColours& out) {
  for (int32_t f = 0; f < order.count; ++f) {
    const int32_t face = order.cell[static_cast<size_t>(f)];
    // Face (10, 30) gives 70 mod 63 + 1 = 8.
    out.face[static_cast<size_t>(f)] = pattern_colour(cell_i(face), cell_j(face));
  }
}

void reset_view(ViewerState& s) {
  set_start_view(s, StartView{1.4, {0, 0, 0}, 39.0, Vec3{-0.5, -1.0, -1.0}});  // ambient 39, shown as 13
  s.material = kStartMaterial;
  build_torus(s);
}

bool handle_material_key(ViewerState& s, int32_t key) {
  if (key != kKeyM && key != kKeyLowerM) return false;
  s.material = next_material(s.material);
  return true;
}

void draw_torus(ViewerState& s, const Canvas& canvas) {
  draw_coloured_faces(s, canvas, kPoolBytes, material_colours);
}

const ViewerDescription& viewer() {
  static const ViewerDescription description = [] {
    ViewerDescription v;
    v.reset_view = reset_view;
    v.help_text = material_help_text();
    v.print_own_counters = print_material;
    v.background = Background::kClear;
    v.draw_torus = draw_torus;
    v.own_key = handle_material_key;
    v.textured = false;
    v.set_palette = set_material_palette;
    return v;
  }();
  return description;
}

}  // namespace torus::material
