// A procedure's hold on the procedure stack, in either run-time build: the
// top when it began, given back when it returns; and the main block's run
// on that stack.
#pragma once

#include <functional>

namespace rtio {

template <class Address, Address (*get_top)(), void (*set_top)(Address)>
class ProcedureFrame {
 public:
  ProcedureFrame() : saved_(get_top()) {}
  ~ProcedureFrame() { set_top(saved_); }
  ProcedureFrame(const ProcedureFrame&) = delete;
  ProcedureFrame& operator=(const ProcedureFrame&) = delete;

 private:
  Address saved_;
};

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
