#include "textured/stack_storage.h"

namespace torus {

bool StackStorage::surely_fits(const FillBlocks& blocks) const {
  // The top is rounded up to 4 after a block: 3 bytes at most besides them.
  return rt_free_space() > blocks.row_head_bytes + blocks.pool_bytes + 3;
}

bool StackStorage::take(const FillBlocks& blocks) {
  saved_top_ = rt_get_top();
  // A refused block (error 2 made non-fatal) leaves nothing to draw with.
  return rt_alloc_bytes(static_cast<int32_t>(blocks.row_head_bytes)) != 0 &&
         rt_alloc_bytes(static_cast<int32_t>(blocks.pool_bytes)) != 0;
}

void StackStorage::give_back() {
  rt_set_top(saved_top_);
}

StackStorage& stack_storage() {
  static StackStorage storage;
  return storage;
}

}  // namespace torus
