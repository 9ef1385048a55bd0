// A program run for the 16-bit run-time library tests: a main block runs
// through rt16::rt_run on the test rig's PC, which records the console,
// and has no input beyond the keys pushed before the run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine.h"
#include "platform/pc.h"
#include "rtlib16/rt16.h"
#include "tests/support/test_rig.h"

namespace rt16_test {

class Program16Test : public ::testing::Test {
 protected:
  // The main block must end normally; run_any when the test expects
  // another ending and checks the exit code itself.
  int run(const std::function<void()>& main_block, const char* file = __builtin_FILE(),
          int line = __builtin_LINE()) {
    return rig_.run(rt16::rt_run, main_block, 0, file, line);
  }
  int run_any(const std::function<void()>& main_block) {
    return rig_.run(rt16::rt_run, main_block, test_support::kAnyExit);
  }

  pc::Machine& machine() { return rig_.machine(); }
  pc::Memory& memory() { return rig_.memory(); }
  pc::PC& pc() { return rig_.pc(); }
  void press(uint8_t scan_code, uint8_t character) { rig_.press(scan_code, character); }
  pc::Screen screen() { return rig_.screen(); }

  test_support::TestRig rig_;
  test_support::TestHost& host_ = rig_.host;
};

// The 16-bit run-time error report as the console shows it.
inline std::string report16(int number, const std::string& text) {
  return "\x07\r\nERROR " + std::to_string(number) + text + " \r\n";
}

}  // namespace rt16_test
