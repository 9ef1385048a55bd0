// The integer lists that describe one polygon to the fillers: corner
// positions, corner shades and texture coordinates; and the rows of the
// picture a filler draws.
#pragma once

#include <array>
#include <cstdint>

#include "viewer/globals.h"

namespace torus {

constexpr int kMaxCorners = 4;

// Element 0 = n (corners); corner k has x at 2k + 1 and y at 2k + 2. Corner
// coordinates are 64-bit so that a shadow corner far off the picture stays
// exact; the filler clips.
using PointList = std::array<int64_t, 2 * kMaxCorners + 1>;
// Shade row of each corner; elements 0..2 also select the filler's mode.
using CornerShades = std::array<int32_t, kMaxCorners>;
// Same layout as PointList (element 0 unused): u at 2k + 1, v at 2k + 2.
using TexCoordList = std::array<int32_t, 2 * kMaxCorners + 1>;

// Rows first..end - 1 of the picture.
struct RowRange {
  int32_t first, end;
};
constexpr RowRange kAllRows{0, kPictureSize};

}  // namespace torus
