// A ViewerState whose grid arrays live in host memory (laid out like the
// procedure-stack arrays, without the reference blocks), and globals backed
// by host buffers, so that the core's steps can run without a program.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/globals.h"
#include "viewer/viewer_state.h"

namespace torus::testing {

class HostState {
 public:
  HostState() : bytes_(5 * kCells * 24 + kCells * 12 + kMaxFaces * 12 + 64) {
    uint8_t* p = bytes_.data() + 4;  // 4-byte aligned only, as on the procedure stack
    for (Vec3Grid* g :
         {&s.vertex, &s.face_normal, &s.face_normal_view, &s.vertex_normal, &s.vertex_normal_view}) {
      p = bind(*g, p, 24);
    }
    p = bind(s.screen_point, p, 12);
    s.depth_key = IntCells<int64_t>(p, kMaxFaces);
    s.face_id = IntCells<int32_t>(p + 8 * kMaxFaces, kMaxFaces);
  }
  ViewerState s;

 private:
  static constexpr int32_t kCells = kGridSize * kGridSize;
  static uint8_t* bind(GridCells& grid, uint8_t* p, uint32_t cell_bytes) {
    for (int32_t i = 0; i < kGridSize; ++i) {
      for (int32_t j = 0; j < kGridSize; ++j, p += cell_bytes) grid.bind(i, j, p);
    }
    return p;
  }
  std::vector<uint8_t> bytes_;
};

// render_buffer, texture and shade_table in host memory. Every texel is
// texel_value and shade_table[s][c] = s, so a drawn pixel shows its shade row.
class HostPicture {
 public:
  explicit HostPicture(uint8_t texel_value = 1)
      : picture_(kPictureSize * kPictureSize, 0),
        texture_(kTextureBytes, texel_value),
        palette_(3 * kColours, 0),
        shades_(kShadeRows * kColours) {
    for (int32_t s = 0; s < kShadeRows; ++s) {
      for (int32_t c = 0; c < kColours; ++c)
        shades_[static_cast<size_t>(s * kColours + c)] = static_cast<uint8_t>(s);
    }
    Globals& g = globals();
    g = Globals{};
    g.render_buffer = picture_.data();
    g.texture = texture_.data();
    g.palette = palette_.data();
    for (int32_t s = 0; s < kShadeRows; ++s)
      g.shade_table.rows[static_cast<size_t>(s)] = &shades_[static_cast<size_t>(s * kColours)];
  }
  ~HostPicture() { globals() = Globals{}; }
  HostPicture(const HostPicture&) = delete;
  HostPicture& operator=(const HostPicture&) = delete;

  uint8_t& at(int32_t x, int32_t y) { return picture_[static_cast<size_t>(y * kPictureSize + x)]; }
  std::vector<uint8_t>& pixels() { return picture_; }

 private:
  std::vector<uint8_t> picture_, texture_, palette_, shades_;
};

}  // namespace torus::testing
