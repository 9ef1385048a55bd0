// Per-row crossing lists of the polygon fillers: the working storage that one
// fill takes from the procedure stack, and the edge walk that fills it.
//
//   row heads   4 bytes per row the polygon can fill (its rows clipped to
//               0..479): the number of crossings the row holds
//   pool        the filler's pool bytes; row r's crossings from
//               (r - first row) * kMaxCorners records on, sorted by x:
//               x (pixel column), N carried 16.16 values
//
// Each edge adds at most one crossing to a row, so a polygon of at most
// kMaxCorners corners needs that many records per row; a row's list is kept
// as a small sorted array in place of linked records, with the same order
// (a new crossing goes after every one with an equal x).
//
// Each edge is walked only over the rows 0..479, starting with the values
// that repeated addition from its upper corner gives there, so the picture
// is that of walking it whole while a quad needs at most 4 x 480 records.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <utility>

#include "rtlib/rt.h"
#include "textured/fixed.h"
#include "textured/polygon.h"
#include "viewer/globals.h"

namespace torus {

constexpr int64_t kLastRow = kPictureSize - 1;

// Corner coordinates are clamped to +-2^40 pixels: nothing that far out can
// be seen, and their 16.16 values and differences fit 64 bits with room.
constexpr int64_t kCoordinateLimit = int64_t{1} << 40;

constexpr int64_t clamp_coordinate(int64_t v) {
  return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// A corner coordinate plus the filler's offset.
constexpr int64_t offset_coordinate(int64_t point, int64_t offset) {
  return clamp_coordinate(clamp_coordinate(point) + clamp_coordinate(offset));
}

template <int N>
struct Crossing {
  int64_t x;
  std::array<Fixed, N> value;
};

// One end of an edge: pixel position and the corner's integer values.
template <int N>
struct EdgeEnd {
  int64_t x, y;
  std::array<int64_t, N> value;
};

template <int N>
class CrossingLists {
 public:
  static constexpr size_t kRecordBytes = sizeof(Crossing<N>);
  static constexpr size_t kRowBytes = kMaxCorners * kRecordBytes;
  static_assert((kLastRow + 1) * kRowBytes <= 100000, "every filler's pool holds the rows of the picture");

  // Rows ymin..ymax of a polygon that is not rejected (ymin <= 479,
  // ymax >= 0); the pool is the program's pool_bytes.
  CrossingLists(int64_t ymin, int64_t ymax, int32_t pool_bytes)
      : first_row_(std::max<int64_t>(ymin, 0)), last_row_(std::min(ymax, kLastRow)) {
    const auto rows = static_cast<int32_t>(last_row_ - first_row_ + 1);
    assert(static_cast<size_t>(rows) * kRowBytes <= static_cast<size_t>(pool_bytes));
    const Address head_block = rt_alloc_bytes(4 * rows);
    const Address pool_block = rt_alloc_bytes(pool_bytes);
    // A refused block (error 2 made non-fatal) leaves nothing to draw with.
    if (head_block == 0 || pool_block == 0) return;
    heads_ = rt_host_bytes(head_block, static_cast<uint32_t>(4 * rows));
    pool_ = rt_host_bytes(pool_block, static_cast<uint32_t>(pool_bytes));
    if (heads_ == nullptr || pool_ == nullptr ||
        static_cast<size_t>(rows) * kRowBytes > static_cast<size_t>(pool_bytes))
      return;
    clear_counts(rows);
    usable_ = true;
  }

  // False when the procedure stack could not give the storage.
  bool usable() const { return usable_; }
  int64_t first_row() const { return first_row_; }
  int64_t last_row() const { return last_row_; }

  int32_t count(int64_t y) const {
    int32_t n;
    std::memcpy(&n, heads_ + 4 * (y - first_row_), sizeof n);
    return n;
  }

  // Crossing k (0 = leftmost) of row y.
  Crossing<N> crossing(int64_t y, int32_t k) const {
    Crossing<N> c;
    const uint8_t* at = slot(y, k);
    std::memcpy(&c.x, at, sizeof c.x);
    if constexpr (N > 0) std::memcpy(c.value.data(), at + sizeof(int64_t), sizeof(Fixed) * N);
    return c;
  }

  // Records a crossing in every row from the upper end (included) to the
  // lower end (excluded); horizontal edges record nothing.
  void add_edge(const EdgeEnd<N>& end1, const EdgeEnd<N>& end2) {
    const bool downward = end1.y <= end2.y;
    const EdgeEnd<N>& a = downward ? end1 : end2;
    const EdgeEnd<N>& b = downward ? end2 : end1;
    const int64_t dy = b.y - a.y;
    if (dy == 0) return;
    const int64_t first = std::max(a.y, first_row_);
    const int64_t last = std::min(b.y - 1, last_row_);
    if (first > last) return;
    const int64_t skipped = first - a.y;
    const Fixed x_step = step_divide(to_fixed(b.x - a.x), dy);
    Fixed x = to_fixed(a.x) + skipped * x_step;
    std::array<Fixed, N> value{};
    std::array<Fixed, N> step{};
    for (int i = 0; i < N; ++i) {
      step[i] = step_divide(to_fixed(b.value[i]) - to_fixed(a.value[i]), dy);
      value[i] = to_fixed(a.value[i]) + skipped * step[i];
    }
    uint8_t* count_at = heads_ + 4 * (first - first_row_);
    uint8_t* row = pool_ + static_cast<size_t>(first - first_row_) * kRowBytes;
    for (int64_t y = first; y <= last; ++y, count_at += 4, row += kRowBytes) {
      insert(count_at, row, fixed_position(x), value);
      x += x_step;
      for (int i = 0; i < N; ++i) value[i] += step[i];
    }
  }

 private:
  // Eight bytes at a time: for the few rows of a small polygon this beats a
  // string instruction's start-up.
  void clear_counts(int32_t rows) {
    constexpr uint64_t kZero = 0;
    int32_t r = 0;
    for (; r + 2 <= rows; r += 2) std::memcpy(heads_ + 4 * r, &kZero, sizeof kZero);
    if (r < rows) std::memcpy(heads_ + 4 * r, &kZero, 4);
  }

  uint8_t* slot(int64_t y, int32_t k) const {
    return pool_ + static_cast<size_t>(y - first_row_) * kRowBytes + static_cast<size_t>(k) * kRecordBytes;
  }

  // Keeps the row sorted by x: after every crossing with an equal x.
  static void insert(uint8_t* count_at, uint8_t* row, int64_t x, std::array<Fixed, N> value) {
    int32_t n;
    std::memcpy(&n, count_at, sizeof n);
    assert(n < kMaxCorners);
    if (n >= kMaxCorners) return;  // unreachable: one crossing per edge and row
    int32_t k = n;
    for (; k > 0; --k) {
      int64_t left;
      std::memcpy(&left, row + static_cast<size_t>(k - 1) * kRecordBytes, sizeof left);
      if (left <= x) break;
      // At most three records move up; whole-record copies of a fixed size.
      std::memcpy(row + static_cast<size_t>(k) * kRecordBytes,
                  row + static_cast<size_t>(k - 1) * kRecordBytes, kRecordBytes);
    }
    uint8_t* at = row + static_cast<size_t>(k) * kRecordBytes;
    std::memcpy(at, &x, sizeof x);
    // Value by value, so that the running values can stay in registers.
    for (int i = 0; i < N; ++i) {
      const Fixed v = value[i];
      std::memcpy(at + sizeof(int64_t) * (1 + i), &v, sizeof v);
    }
    const int32_t grown = n + 1;
    std::memcpy(count_at, &grown, sizeof grown);
  }

  RtFrame frame_;  // first member: the storage is given back after everything else
  int64_t first_row_;
  int64_t last_row_;
  bool usable_ = false;
  uint8_t* heads_ = nullptr;
  uint8_t* pool_ = nullptr;
};

}  // namespace torus
