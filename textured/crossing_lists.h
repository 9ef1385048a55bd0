// Per-row crossing lists of the polygon fillers: the working storage that one
// fill takes from the procedure stack, and the edge walk that fills it.
//
//   row heads   4 bytes per row the polygon can fill (its rows clipped to
//               0..479): index of the row's first record, or 80000000h
//   pool        the filler's pool bytes, records used from the start:
//               next, x (pixel column), N carried 16.16 values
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
#include "viewer/globals.h"

namespace torus {

constexpr int32_t kEmptyRow = INT32_MIN;  // 80000000h
constexpr int64_t kLastRow = kPictureSize - 1;

// Corner coordinates are clamped to +-2^40 pixels: nothing that far out can
// be seen, and their 16.16 values and differences fit 64 bits with room.
constexpr int64_t kCoordinateLimit = int64_t{1} << 40;

constexpr int64_t clamp_coordinate(int64_t v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// A corner coordinate plus the filler's offset.
constexpr int64_t offset_coordinate(int64_t point, int64_t offset) {
  return clamp_coordinate(clamp_coordinate(point) + clamp_coordinate(offset));
}

template <int N>
struct Crossing {
  int32_t next;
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
  // Rows ymin..ymax of a polygon that is not rejected (ymin <= 479,
  // ymax >= 0). pool_bytes / record_bytes is the program's pool capacity.
  CrossingLists(int64_t ymin, int64_t ymax, int32_t pool_bytes, int32_t record_bytes)
      : first_row_(std::max<int64_t>(ymin, 0)),
        last_row_(std::min(ymax, kLastRow)),
        capacity_(std::min<int32_t>(pool_bytes / record_bytes,
                                    pool_bytes / static_cast<int32_t>(sizeof(Crossing<N>)))) {
    const auto rows = static_cast<int32_t>(last_row_ - first_row_ + 1);
    const Address head_block = rt_alloc_bytes(4 * rows);
    const Address pool_block = rt_alloc_bytes(pool_bytes);
    // A refused block (error 2 made non-fatal) leaves nothing to draw with.
    if (head_block == 0 || pool_block == 0) return;
    heads_ = rt_host_bytes(head_block, static_cast<uint32_t>(4 * rows));
    pool_ = rt_host_bytes(pool_block, static_cast<uint32_t>(pool_bytes));
    if (heads_ == nullptr || pool_ == nullptr) return;
    for (int32_t r = 0; r < rows; ++r) store_link(heads_ + 4 * r, kEmptyRow);
    usable_ = true;
  }

  // False when the procedure stack could not give the storage.
  bool usable() const { return usable_; }

  int64_t first_row() const { return first_row_; }
  int64_t last_row() const { return last_row_; }
  int32_t used() const { return used_; }

  int32_t head(int64_t y) const { return load_link(heads_ + 4 * (y - first_row_)); }

  Crossing<N> record(int32_t index) const {
    Crossing<N> c;
    std::memcpy(&c, pool_ + record_offset(index), sizeof c);
    return c;
  }

  // Records a crossing in every row from the upper end (included) to the
  // lower end (excluded); horizontal edges record nothing.
  void add_edge(EdgeEnd<N> a, EdgeEnd<N> b) {
    if (a.y > b.y) std::swap(a, b);
    const int64_t dy = b.y - a.y;
    if (dy == 0) return;
    const int64_t first = std::max(a.y, first_row_);
    const int64_t last = std::min(b.y - 1, last_row_);
    if (first > last) return;
    const int64_t skipped = first - a.y;
    const Fixed x_step = to_fixed(b.x - a.x) / dy;
    Fixed x = to_fixed(a.x) + skipped * x_step;
    std::array<Fixed, N> value{};
    std::array<Fixed, N> step{};
    for (int i = 0; i < N; ++i) {
      step[i] = (to_fixed(b.value[i]) - to_fixed(a.value[i])) / dy;
      value[i] = to_fixed(a.value[i]) + skipped * step[i];
    }
    for (int64_t y = first; y <= last; ++y) {
      insert(y, fixed_position(x), value);
      x += x_step;
      for (int i = 0; i < N; ++i) value[i] += step[i];
    }
  }

 private:
  static size_t record_offset(int32_t index) { return static_cast<size_t>(index) * sizeof(Crossing<N>); }
  static int32_t load_link(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  static void store_link(uint8_t* at, int32_t v) { std::memcpy(at, &v, sizeof v); }
  uint8_t* next_link(int32_t index) const { return pool_ + record_offset(index) + offsetof(Crossing<N>, next); }
  int64_t x_of(int32_t index) const {
    int64_t x;
    std::memcpy(&x, pool_ + record_offset(index) + offsetof(Crossing<N>, x), sizeof x);
    return x;
  }

  // Keeps the row sorted by x: after every record with an equal x.
  void insert(int64_t y, int64_t x, const std::array<Fixed, N>& value) {
    assert(used_ < capacity_);
    if (used_ >= capacity_) return;  // unreachable: at most 4 edges x 480 rows
    uint8_t* link = heads_ + 4 * (y - first_row_);
    int32_t cur = load_link(link);
    while (cur != kEmptyRow && x_of(cur) <= x) {
      link = next_link(cur);
      cur = load_link(link);
    }
    const int32_t index = used_++;
    const Crossing<N> c{cur, x, value};
    std::memcpy(pool_ + record_offset(index), &c, sizeof c);
    store_link(link, index);
  }

  RtFrame frame_;  // first member: the storage is given back after everything else
  int64_t first_row_;
  int64_t last_row_;
  int32_t capacity_;
  int32_t used_ = 0;
  bool usable_ = false;
  uint8_t* heads_ = nullptr;
  uint8_t* pool_ = nullptr;
};

}  // namespace torus
