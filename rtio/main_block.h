// The main block's run in either run-time build. Kept apart from frame.h:
// the fillers include that one, and the browser build compiles them
// without exceptions.
#pragma once

#include <functional>

namespace rtio {

// The main block runs on a fresh procedure stack until it returns or
// unwinds; an unwind that asks for a restart runs it again.
template <class Unwind>
void run_main_block(const std::function<void()>& main_block, void (*reset_stack)(), bool& restarted) {
  for (;;) {
    reset_stack();
    try {
      main_block();
      return;
    } catch (const Unwind& unwind) {
      if (!unwind.restart) return;
      restarted = true;
    }
  }
}

}  // namespace rtio
