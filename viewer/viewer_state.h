// ViewerState: the live state of a viewer, shared by all its steps. The
// scalars are plain fields; the grid arrays live on the procedure stack
// (created by create_viewer_arrays inside run_viewer, uncleared) and are
// reached through small views whose cell pointers are resolved once, when
// the arrays are created. Cells are read and written byte-wise (memcpy):
// arrays on the procedure stack are only 4-byte aligned.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtlib/rt.h"
#include "viewer/vec3.h"

namespace torus {

constexpr int32_t kGridSize = 64;       // room for indices 0..63 in both directions
constexpr int32_t kMaxFaces = 64 * 64;  // depth_key / face_id entries
constexpr int32_t kMinCount = 3, kMaxCount = 63;

// The cells of one grid row: by address when they lie one after another
// (as the procedure stack lays out a row), else through their pointers.
class RowCells {
 public:
  RowCells(uint8_t* first, size_t stride, uint8_t* const* cells) : first_(first), stride_(stride), cells_(cells) {}
  uint8_t* operator[](int32_t j) const {
    return first_ != nullptr ? first_ + stride_ * static_cast<size_t>(j) : cells_[j];
  }

 private:
  uint8_t* first_;  // null: not one after another
  size_t stride_;
  uint8_t* const* cells_;
};

// A [64][64] grid of cells in emulated memory, cell (i, j) resolved once.
class GridCells {
 public:
  explicit GridCells(size_t cell_bytes = 0) : cells_(kGridSize * kGridSize, nullptr), cell_bytes_(cell_bytes) {}
  uint8_t* cell(int32_t i, int32_t j) const {
    assert(i >= 0 && i < kGridSize && j >= 0 && j < kGridSize);
    return cells_[static_cast<size_t>(i * kGridSize + j)];
  }
  void bind(int32_t i, int32_t j, uint8_t* bytes) {
    cells_[static_cast<size_t>(i * kGridSize + j)] = bytes;
    row_known_[static_cast<size_t>(i)] = false;
  }
  // The cells of row i, element j for cell (i, j): for loops along a row.
  RowCells row(int32_t i) const {
    assert(i >= 0 && i < kGridSize);
    const auto r = static_cast<size_t>(i);
    uint8_t* const* cells = cells_.data() + r * kGridSize;
    if (!row_known_[r]) {
      // Compared as numbers: cells bound elsewhere need not lie in one block.
      const auto first = reinterpret_cast<uintptr_t>(cells[0]);
      bool in_line = cell_bytes_ != 0 && cells[0] != nullptr;
      for (size_t j = 1; in_line && j < kGridSize; ++j)
        in_line = reinterpret_cast<uintptr_t>(cells[j]) == first + cell_bytes_ * j;
      row_first_[r] = in_line ? cells[0] : nullptr;
      row_known_[r] = true;
    }
    return RowCells(row_first_[r], cell_bytes_, cells);
  }

 private:
  std::vector<uint8_t*> cells_;
  size_t cell_bytes_;
  // Per row, found at its first use after binding: its first cell when
  // the cells lie one after another, else null.
  mutable std::array<uint8_t*, kGridSize> row_first_{};
  mutable std::array<bool, kGridSize> row_known_{};
};

// A Vec3 cell: three reals, x, y, z.
inline Vec3 read_vec3(const uint8_t* p) {
  Vec3 v;
  std::memcpy(&v.x, p, 8);
  std::memcpy(&v.y, p + 8, 8);
  std::memcpy(&v.z, p + 16, 8);
  return v;
}
inline void write_vec3(uint8_t* p, const Vec3& v) {
  std::memcpy(p, &v.x, 8);
  std::memcpy(p + 8, &v.y, 8);
  std::memcpy(p + 16, &v.z, 8);
}

// [64][64] Vec3, each cell three reals.
class Vec3Grid : public GridCells {
 public:
  Vec3Grid() : GridCells(24) {}
  Vec3 get(int32_t i, int32_t j) const { return read_vec3(cell(i, j)); }
  void set(int32_t i, int32_t j, const Vec3& v) { write_vec3(cell(i, j), v); }
};

struct ScreenPoint {
  int32_t x = 0, y = 0, z = 0;
};

// [64][64][3] 32-bit view coordinates.
class PointGrid : public GridCells {
 public:
  PointGrid() : GridCells(12) {}
  ScreenPoint get(int32_t i, int32_t j) const {
    ScreenPoint p;
    const uint8_t* c = cell(i, j);
    std::memcpy(&p.x, c, 4);
    std::memcpy(&p.y, c + 4, 4);
    std::memcpy(&p.z, c + 8, 4);
    return p;
  }
  void set(int32_t i, int32_t j, int32_t k, int32_t value) { std::memcpy(cell(i, j) + 4 * k, &value, 4); }
};

// A one-dimensional block of n integers of T (int32_t or int64_t).
template <typename T>
class IntCells {
 public:
  IntCells() = default;
  IntCells(uint8_t* bytes, int32_t count) : bytes_(bytes), count_(count) {}
  T get(int32_t index) const {
    assert(index >= 0 && index < count_);
    T value;
    std::memcpy(&value, bytes_ + sizeof(T) * static_cast<size_t>(index), sizeof(T));
    return value;
  }
  void set(int32_t index, T value) {
    assert(index >= 0 && index < count_);
    std::memcpy(bytes_ + sizeof(T) * static_cast<size_t>(index), &value, sizeof(T));
  }
  int32_t count() const { return count_; }
  uint8_t* bytes() const { return bytes_; }

 private:
  uint8_t* bytes_ = nullptr;
  int32_t count_ = 0;
};

// Fields in the order of the record; offset is (x, y, z).
struct ViewerState {
  int32_t sectors = 0;
  int32_t sections = 0;
  int32_t face_count = 0;
  int32_t material = 0;  // the untextured viewers' material (0, 1 or 2)
  int32_t frame_count = 0;
  int32_t clock_second = 0;
  int32_t last_second = -1;  // matches no clock reading: the first frame prints
  double ambient = 0.0;
  Vec3 light;
  double zoom = 0.0;
  Vec3Grid vertex;
  Vec3Grid face_normal;
  Vec3Grid face_normal_view;
  Vec3Grid vertex_normal;
  Vec3Grid vertex_normal_view;
  Vec3 axis_x, axis_y, axis_z;
  std::array<int32_t, 3> offset{};
  PointGrid screen_point;
  // Sums of four 32-bit depths: 64-bit keys (8-byte slots) so they never wrap.
  IntCells<int64_t> depth_key;
  IntCells<int32_t> face_id;
};

// Creates the grid arrays on the procedure stack, in field order, through
// rt_alloc_array, and resolves the views. The caller's RtFrame releases them.
// Without vertex_normals the two vertex-normal arrays are not created.
void create_viewer_arrays(ViewerState& s, bool vertex_normals = true);

}  // namespace torus
