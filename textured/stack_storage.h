// The fillers' working storage on the run-time's procedure stack, as the
// program takes it: each fill's two blocks through rt_alloc_bytes, given
// back when the fill ends. A stack too small for them raises error 2
// (": OUT OF MEMORY") in the block that does not fit.
#pragma once

#include "rtlib/rt.h"
#include "textured/fill/storage.h"

namespace torus {

class StackStorage final : public FillStorage {
 public:
  bool surely_fits(const FillBlocks& blocks) const override;
  bool take(const FillBlocks& blocks) override;
  void give_back() override;

 private:
  Address saved_top_ = 0;
};

// The one procedure stack of the running program.
StackStorage& stack_storage();

}  // namespace torus
