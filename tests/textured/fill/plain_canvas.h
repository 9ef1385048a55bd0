// The fillers on plain host buffers: a picture, a texture and a shade
// table, with helpers to fill them with patterns and read them back, and a
// working storage that records what the fills take.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "textured/fill/canvas.h"
#include "textured/fill/fill_polygon.h"
#include "textured/fill/fill_rows.h"
#include "textured/fill/polygon.h"
#include "textured/fill/storage.h"
#include "textured/fill/wall.h"

namespace torus::testing {

// A stack of capacity bytes: the blocks of a fill surely fit while the
// bytes left exceed them by the slack; beyond that a fill takes them, and a
// block past the capacity is refused.
class RecordingStorage final : public FillStorage {
 public:
  int64_t capacity = int64_t{1} << 40, used = 0;
  std::vector<FillBlocks> taken;  // every take, in order
  int given_back = 0;

  bool surely_fits(const FillBlocks& b) const override {
    return capacity - used > b.row_head_bytes + b.pool_bytes + 3;
  }
  bool take(const FillBlocks& b) override {
    taken.push_back(b);
    saved_ = used;
    for (const int64_t bytes : {b.row_head_bytes, b.pool_bytes}) {
      if (used + bytes > capacity) return false;
      used += bytes;
    }
    return true;
  }
  void give_back() override {
    used = saved_;
    ++given_back;
  }

 private:
  int64_t saved_ = 0;
};

// The buffers, laid out as a textured program's arrays: the shade table's
// rows one after another, or apart (place_shade_rows), where the fillers
// cannot take them as one block.
struct PlainPictures {
  static constexpr int32_t kApartPitch = kColours + 24;

  std::vector<uint8_t> picture = std::vector<uint8_t>(kPictureSize * kPictureSize, 0);
  std::vector<uint8_t> texels = std::vector<uint8_t>(kTextureBytes, 0);
  std::vector<uint8_t> shade_bytes = std::vector<uint8_t>(kShadeRows * kApartPitch, 0);
  std::array<uint8_t*, kShadeRows> shade{};  // row s
  std::array<const uint8_t*, kShadeRows> rows{};
  RecordingStorage storage;

  uint8_t* render_buffer = picture.data();
  uint8_t* texture = texels.data();

  PlainPictures() { place_shade_rows(false); }
  // Moves the rows (their contents are not kept).
  void place_shade_rows(bool apart) {
    for (int s = 0; s < kShadeRows; ++s) {
      shade[static_cast<size_t>(s)] = shade_bytes.data() + s * (apart ? kApartPitch : kColours);
      rows[static_cast<size_t>(s)] = shade[static_cast<size_t>(s)];
    }
  }
  PlainPictures(const PlainPictures&) = delete;
  PlainPictures& operator=(const PlainPictures&) = delete;
};

// The buffers of the running test, fresh for each (reset_pictures).
inline PlainPictures& pictures() {
  static PlainPictures p;
  return p;
}
inline void reset_pictures() {
  PlainPictures& p = pictures();
  std::fill(p.picture.begin(), p.picture.end(), uint8_t{0});
  std::fill(p.texels.begin(), p.texels.end(), uint8_t{0});
  p.place_shade_rows(false);
  std::fill(p.shade_bytes.begin(), p.shade_bytes.end(), uint8_t{0});
  p.storage = RecordingStorage{};
}

inline Canvas canvas() {
  PlainPictures& p = pictures();
  return Canvas{p.render_buffer, p.texture, p.rows.data(), &p.storage, packed_shade_rows(p.rows.data())};
}

// The textured filler's call on the buffers.
inline void fill_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                         const TexCoordList* texcoords, const TwoLevelTexels* prepared = nullptr) {
  fill_polygon_prepared(canvas(), textured_polygon(x_offset, y_offset, points, shades, texcoords), prepared);
}
inline void prepare_two_level_texels(TwoLevelTexels& block, const CornerShades& shades, int32_t u0, int32_t v0,
                                     int32_t width, int32_t height) {
  torus::prepare_two_level_texels(canvas(), block, shades, u0, v0, width, height);
}
// The tiles one fill per tile would draw (at once where they can be).
inline WallTiles wall_tiles(int32_t columns, int32_t rows, int32_t pitch, const PointList& points,
                            const CornerShades& shades, const TexCoordList* texcoords) {
  return WallTiles{columns, rows, pitch, textured_polygon(0, 0, points, shades, texcoords)};
}
inline void fill_tiled(int32_t columns, int32_t rows, int32_t pitch, const PointList& points,
                       const CornerShades& shades, const TexCoordList* texcoords, const TwoLevelTexels* prepared) {
  draw_wall(canvas(), wall_tiles(columns, rows, pitch, points, shades, texcoords), prepared);
}

inline std::vector<uint8_t> picture_copy() {
  return pictures().picture;
}
inline uint8_t& pixel(int32_t x, int32_t y) {
  return pictures().picture[static_cast<size_t>(y * kPictureSize + x)];
}
inline void clear_picture(uint8_t value = 0) {
  std::fill(pictures().picture.begin(), pictures().picture.end(), value);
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
  for (int32_t v = 0; v < kTextureRows; ++v)
    for (int32_t u = 0; u < kTextureWidth; ++u) pictures().texture[v * kTextureWidth + u] = pattern_texel(u, v);
}
inline void fill_shade_table(const std::function<uint8_t(int32_t row, int32_t colour)>& f) {
  for (int32_t s = 0; s < kShadeRows; ++s)
    for (int32_t c = 0; c < kColours; ++c) pictures().shade[static_cast<size_t>(s)][static_cast<size_t>(c)] = f(s, c);
}

}  // namespace torus::testing
