// The working storage of one fill: its row heads (4 bytes per row it can
// fill, its rows clipped to 0..479) and its pool. The fillers keep their
// crossings in registers and small arrays; the blocks are taken, and given
// back when the fill ends, so that a caller whose storage runs short fails
// where the fill would. The caller says where they come from.
#pragma once

#include <cstdint>

#include "textured/fill/canvas.h"

namespace torus {

// The two blocks of one fill, in the order they are taken.
struct FillBlocks {
  int64_t row_head_bytes, pool_bytes;
};

constexpr FillBlocks fill_blocks(int64_t rows, int64_t pool_bytes) {
  return {4 * rows, pool_bytes};
}

class FillStorage {
 public:
  // True when the blocks surely fit: taking them would leave no trace once
  // given back, so a fill need not take them.
  virtual bool surely_fits(const FillBlocks& blocks) const = 0;
  // Takes the blocks in turn; false when one was refused (the caller's
  // failure, which may also end the fill here). give_back follows either way.
  virtual bool take(const FillBlocks& blocks) = 0;
  // Gives back what the last take took.
  virtual void give_back() = 0;

 protected:
  ~FillStorage() = default;
};

// True when the canvas's storage surely has room for the blocks of a fill
// of rows rows with this pool.
inline bool storage_surely_fits(const Canvas& canvas, int64_t rows, int64_t pool_bytes) {
  return canvas.storage == nullptr || canvas.storage->surely_fits(fill_blocks(rows, pool_bytes));
}

// The blocks of one fill, held while it draws.
class WorkingStorage {
 public:
  // Rows first..last (clipped) of a polygon that is not rejected.
  WorkingStorage(const Canvas& canvas, int64_t first, int64_t last, int64_t pool_bytes) {
    const FillBlocks blocks = fill_blocks(last - first + 1, pool_bytes);
    if (canvas.storage == nullptr || canvas.storage->surely_fits(blocks)) {
      usable_ = true;
      return;
    }
    held_ = canvas.storage;
    usable_ = held_->take(blocks);
  }
  ~WorkingStorage() {
    if (held_ != nullptr) held_->give_back();
  }
  WorkingStorage(const WorkingStorage&) = delete;
  WorkingStorage& operator=(const WorkingStorage&) = delete;
  // False: a block was refused, which leaves nothing to draw with.
  bool usable() const { return usable_; }

 private:
  FillStorage* held_ = nullptr;
  bool usable_ = false;
};

}  // namespace torus
