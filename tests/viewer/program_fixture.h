// Runs a piece of program code through rt_run, as a program's main block,
// on a freshly switched-on PC of the test rig, whose clock moves on at
// every reading so that the frame rate counts.
#pragma once

#include <functional>
#include <string>

#include "rtlib/rt.h"
#include "tests/support/test_rig.h"

namespace torus::testing {

class ProgramRun {
 public:
  ProgramRun() { rig.host.clock_step_us = 1000; }

  // The exit code: the block must end normally; run_any when the test
  // expects a fatal error and checks its number itself.
  int run(const std::function<void()>& main_block, const char* file = __builtin_FILE(),
          int line = __builtin_LINE()) {
    rig.boot();
    return rig.run(rt_run, main_block, 0, file, line);
  }
  int run_any(const std::function<void()>& main_block) {
    rig.boot();
    return rig.run(rt_run, main_block, test_support::kAnyExit);
  }

  std::string text_row(int row, int columns) const { return rig.text_row(row, columns); }

  test_support::TestRig rig;
  test_support::TestHost& host = rig.host;
};

}  // namespace torus::testing
