// What a filler draws into and reads from, handed to it by its caller: the
// picture, the texture, the shade table and where its working storage comes
// from. Nothing else of a program reaches the fillers.
//
//   picture     480 x 480 palette indices, pixel (x, y) at y * 480 + x
//   texture     640 x 480 texels, texel (u, v) at v * 640 + u (textured viewers)
//   shade rows  192 rows of 256: row s, column c shows colour c at shade s
//   shade block the same rows when they lie one after another (row s at
//               256 * s), else null: the shaded spans then find a pixel's
//               row by a shift in place of a load
//   storage     the working storage of each fill (storage.h); null: plain
//               buffers, where every fill has room
#pragma once

#include <cstdint>

namespace torus {

constexpr int32_t kPictureSize = 480;
constexpr int32_t kTextureWidth = 640;
constexpr int32_t kTextureRows = 480;
constexpr int32_t kTextureBytes = kTextureWidth * kTextureRows;  // 307200
constexpr int32_t kShadeRows = 192;
constexpr int32_t kColours = 256;

class FillStorage;

struct Canvas {
  uint8_t* picture = nullptr;
  const uint8_t* texture = nullptr;            // null in the untextured viewers
  const uint8_t* const* shade_rows = nullptr;  // kShadeRows rows; null there too
  FillStorage* storage = nullptr;
  const uint8_t* shade_block = nullptr;        // packed_shade_rows(shade_rows)
};

// The first row when every row s starts at rows[0] + 256 * s, else null.
inline const uint8_t* packed_shade_rows(const uint8_t* const* rows) {
  if (rows == nullptr) return nullptr;
  for (int32_t s = 1; s < kShadeRows; ++s)
    if (reinterpret_cast<uintptr_t>(rows[s]) != reinterpret_cast<uintptr_t>(rows[0]) + uintptr_t{256} * static_cast<uint32_t>(s))
      return nullptr;
  return rows[0];
}

}  // namespace torus
