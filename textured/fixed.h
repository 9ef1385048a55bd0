// 16.16 fixed point of the polygon fillers: a value a is held as a * 65536.
// The scale is that of the 32-bit program; the values are held in 64 bits so
// that corners far off the picture, and their differences, stay exact.
#pragma once

#include <cstdint>

namespace torus {

using Fixed = int64_t;

constexpr int kFixedShift = 16;
constexpr Fixed kFixedOne = Fixed{1} << kFixedShift;

// a is an integer well inside +-2^46 (the fillers clamp corner coordinates).
constexpr Fixed to_fixed(int64_t a) { return a * kFixedOne; }

// Pixel column of a position: division truncated toward zero (-1.5 gives -1).
constexpr int64_t fixed_position(Fixed x) { return x / kFixedOne; }

// Integer part for table lookups: a logical shift, so a negative value gives
// a huge index that the lookup's clamp catches.
constexpr uint64_t fixed_index(Fixed x) { return static_cast<uint64_t>(x) >> kFixedShift; }

static_assert(fixed_position(-3 * kFixedOne / 2) == -1);
static_assert(fixed_position(3 * kFixedOne / 2) == 1);
static_assert(fixed_index(to_fixed(5) + kFixedOne - 1) == 5);
static_assert(fixed_index(-1) > 0xFFFFFFFFu);

}  // namespace torus
